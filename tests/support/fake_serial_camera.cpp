// The fake serial camera as a program of its own, so the setup utility can be
// tried by hand: it makes a pseudo-terminal, prints its path, and answers on
// it until it is stopped.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <pthread.h>
#include <signal.h>

#include "tests/support/FakeSerialCamera.h"
#include "tests/support/FakeSerialPictures.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: fake_serial_camera [--model 1-6] [--rate BAUD] [--link PATH]\n"
                 "  --model  identity answered to the utility (default 1)\n"
                 "  --rate   the camera's line rate (default 115200)\n"
                 "  --link   also make PATH a symbolic link to the device\n"
                 "  --pictures plain|marked|paced|marked-paced\n"
                 "           how picture requests in image mode are answered: with the\n"
                 "           'T' mark, at the line's pace (default plain)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    testsupport::FakeSerialCamera::Options options;
    std::string link;
    std::string pictureMode = "plain";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (arg == "--model")
            options.model = std::atoi(argv[++i]);
        else if (arg == "--rate")
            options.rate = std::atoi(argv[++i]);
        else if (arg == "--link")
            link = argv[++i];
        else if (arg == "--pictures")
            pictureMode = argv[++i];
        else
            return usage();
    }
    if (options.model < 1 || options.model > 6 || options.rate <= 0)
        return usage();
    testsupport::SerialPictureOptions pictureOptions;
    if (pictureMode == "marked" || pictureMode == "marked-paced")
        pictureOptions.markT = true;
    else if (pictureMode != "plain" && pictureMode != "paced")
        return usage();
    pictureOptions.paced = pictureMode.ends_with("paced");

    // The serving thread inherits the blocked signals; the main thread
    // takes them with sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    testsupport::FakeSerialCamera camera(options);
    testsupport::FakeSerialPictures pictures(camera, pictureOptions);
    camera.setLogger([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    if (!link.empty()) {
        std::error_code ec;
        std::filesystem::remove(link, ec);
        std::filesystem::create_symlink(camera.path(), link, ec);
        if (ec) {
            std::fprintf(stderr, "cannot link %s: %s\n", link.c_str(), ec.message().c_str());
            return 1;
        }
    }
    std::printf("%s\n", camera.path().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (!link.empty())
        std::filesystem::remove(link);
    return 0;
}
