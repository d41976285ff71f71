// A fake camera to try the viewer by hand without a camera:
//   fake_camera --bind 127.0.0.2:1500 --model a5 [--password PW]
//               [--name TEXT] [--publisher TEXT] [--push HOST:PORT]
//               [--size 0|1|2|@|A|B] [--video-server A|B|C|4]
// It answers status, name, device-information and login requests of one
// camera model, and every picture request with the next picture of a moving
// scene, until it is ended (Ctrl+C), and prints each request it gets.
// --video-server makes it a Duskhare camera of that letter (or a four-channel
// server for 4) that also answers the setup dialog's reads and writes; the
// other models answer their setup dialog's reads and writes too.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/support/CameraProfile.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/FakeSetupCamera.h"
#include "tests/support/FakeVideoServer.h"
#include "tests/support/LivePictureSource.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

bool splitEndpoint(const std::string& text, std::string& host, uint16_t& port)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    host = text.substr(0, colon);
    try {
        const int p = std::stoi(text.substr(colon + 1));
        if (p < 0 || p > 65535)
            return false;
        port = static_cast<uint16_t>(p);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

int usage()
{
    std::cerr << "usage: fake_camera --bind ADDRESS:PORT [--model a1|a2|a3|a4|a5|a6|aa] [--password PW]\n"
                 "                   [--name TEXT] [--publisher TEXT] [--push HOST:PORT]\n"
                 "                   [--size 0|1|2|@|A|B] [--video-server A|B|C|4]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string bindHost = "127.0.0.1";
    uint16_t bindPort = 0;
    std::string pushHost;
    uint16_t pushPort = 0;
    testsupport::CameraProfile profile;
    testsupport::LivePictureSource::Options pictures;
    char videoServer = 0;
    pictures.Frames = 24;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (arg == "--bind") {
            if (!splitEndpoint(value, bindHost, bindPort))
                return usage();
        } else if (arg == "--model") {
            const auto model = testsupport::ParseModel(value);
            if (!model)
                return usage();
            profile.model = *model;
        } else if (arg == "--password") {
            profile.publicPassword = value;
        } else if (arg == "--name") {
            profile.cameraName = value;
        } else if (arg == "--publisher") {
            profile.publisherName = value;
        } else if (arg == "--size") {
            if (value.size() != 1 || !testsupport::CameraPictureSize(value[0]).isValid())
                return usage();
            pictures.SizeCode = value[0];
        } else if (arg == "--video-server") {
            if (value != "A" && value != "B" && value != "C" && value != "4")
                return usage();
            videoServer = value[0];
            profile.model = 0xA6;
            profile.deviceInfo = std::array<uint8_t, 8>{0, 0, 0, 0, 5, uint8_t(videoServer == '4' ? 1 : videoServer), 1, 0};
        } else if (arg == "--push") {
            if (!splitEndpoint(value, pushHost, pushPort))
                return usage();
        } else {
            return usage();
        }
    }

    try {
        testsupport::FakeCamera camera(bindHost, bindPort);
        // The server's answers go in first, as the viewer tests set it up.
        std::unique_ptr<testsupport::FakeVideoServer> server;
        std::unique_ptr<testsupport::FakeSetupCamera> setup;
        if (videoServer) {
            server = std::make_unique<testsupport::FakeVideoServer>(camera);
        } else if (profile.model != 0xA6) {
            setup = std::make_unique<testsupport::FakeSetupCamera>(camera);
            auto settings = setup->settings();
            settings.network.port = camera.port();
            settings.network.cameraName = QString::fromStdString(profile.cameraName);
            settings.network.publisherName = QString::fromStdString(profile.publisherName);
            setup->setSettings(settings);
        }
        testsupport::ServeAsCamera(camera, profile);
        if (server) {
            // The settings name the port it really listens on, so that the
            // viewer reconnects there after the dialog.
            auto network = server->network();
            network[96] = uint8_t(camera.port() >> 8);
            network[97] = uint8_t(camera.port() & 0xFF);
            server->setNetwork(network);
        }
        // Models that stamp their pictures get a stamp with the name.
        pictures.Stamped = profile.model == 0xA5 || profile.model == 0xA6;
        pictures.Stamp.CameraName = profile.cameraName;
        testsupport::LivePictureSource source(pictures);
        source.Serve(camera);
        std::printf("listening %s:%u\n", camera.address().c_str(), camera.port());
        std::fflush(stdout);
        if (!pushHost.empty())
            camera.sendAlarmPush(pushHost, pushPort);

        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        size_t shown = 0;
        while (!stopRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const auto received = camera.received();
            for (; shown < received.size(); ++shown) {
                const auto& d = received[shown];
                std::printf("from %s:%u kind 0x%02X sub %u, %zu bytes\n", d.fromIp.c_str(), d.fromPort, d.kind(),
                            d.sub(), d.data.size());
            }
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fake_camera: %s\n", e.what());
        return 1;
    }
    return 0;
}
