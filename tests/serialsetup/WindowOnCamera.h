#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ComPort.h"
#include "platform/PumpedWait.h"
#include "serialsetup/TformMain.h"
#include "tests/support/FakeSerialCamera.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempDir.h"

// The main window, never shown, with its port open on a fake serial camera.
// Its pauses are recorded instead of slept, its PC clock is fixed, and a
// short port tick keeps the waits that must time out short. With `pluggable`
// the window opens the camera through a link that survives an unplug.
class WindowOnCamera : public ::testing::Test {
protected:
    explicit WindowOnCamera(int model = 1) { start(model); }
    ~WindowOnCamera() override
    {
        window.reset();
        serialsetup::ServiceMode = false;
        platform::ComPort::setTickMs(55);
        platform::clearTerminate();
    }

    void start(int model, bool pluggable = false)
    {
        window.reset();
        camera.reset();
        // Other tests of this process may have entered the service mode.
        serialsetup::ServiceMode = false;
        serialsetup::StatusBarDoubleClicks = 0;
        platform::ComPort::setTickMs(25);
        testsupport::FakeSerialCamera::Options o;
        o.model = model;
        o.rebootSilenceMs = 0;
        o.quietSwitchMs = 20;
        if (pluggable)
            o.link = (folder / "ttyCamera").string();
        camera = std::make_unique<testsupport::FakeSerialCamera>(o);
        window = std::make_unique<serialsetup::TformMain>();
        window->ApdComPort1.setDevice(QString::fromStdString(camera->path()));
        window->ApdComPort1.setBaud(115200);
        window->ApdComPort1.open();
        serialsetup::TformMain* w = window.get();
        w->ApdComPort1.setOnTriggerAvail([w](int n) { w->ApdComPort1TriggerAvail(n); });
        bytesPut = 0;
        QObject::connect(&w->ApdComPort1, &platform::ComPort::bytesSent, [this](int n) { bytesPut += size_t(n); });
        window->DrainMs = 0;
        window->FirstShowDone = true;
        window->Sleep = [this](int ms) {
            sleeps.push_back(ms);
            statusAtSleep.push_back(window->StatusText());
        };
        window->PcClock = [] { return QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)); };
    }

    // Codes of the requests of one kind ('R', 'W') the camera parsed, once
    // the last one sent has arrived.
    std::string codes(char kind)
    {
        settle();
        std::string out;
        for (const auto& r : camera->requests())
            if (r.kind() == kind)
                out += char(r.code());
        return out;
    }
    std::string allCodes()
    {
        settle();
        std::string out;
        for (const auto& r : camera->requests())
            out += char(r.code());
        return out;
    }
    // Lets the last request written reach the camera's log, however long the
    // camera's thread waits for a turn, and its answers go out.
    void settle()
    {
        platform::pumpUntil([&] { return camera->bytesHeard() >= bytesPut; }, 5000);
        size_t seen = SIZE_MAX;
        for (int i = 0; i < 40 && camera->requests().size() != seen; ++i) {
            seen = camera->requests().size();
            platform::pumpFor(15);
        }
    }
    // The data of every write of `code`, in order.
    std::vector<std::vector<uint8_t>> writes(uint8_t code)
    {
        settle();
        std::vector<std::vector<uint8_t>> out;
        for (const auto& r : camera->requests())
            if (r.kind() == 'W' && r.code() == code)
                out.emplace_back(r.bytes.begin() + 7, r.bytes.end() - 1);
        return out;
    }
    // The data of the last write of `code`; empty when none went out.
    std::vector<uint8_t> written(uint8_t code)
    {
        const auto all = writes(code);
        return all.empty() ? std::vector<uint8_t>{} : all.back();
    }

    testsupport::TempDir folder;
    std::unique_ptr<testsupport::FakeSerialCamera> camera;
    testsupport::ScriptedInteraction script;
    testsupport::ScopedInteraction guard{&script};
    std::unique_ptr<serialsetup::TformMain> window;
    std::vector<int> sleeps;
    QStringList statusAtSleep;
    size_t bytesPut = 0;  // by the window's port
};
