#pragma once

// The main-window services without a main window: real sockets and a plain
// window, with what the forms did kept where a test can look. Forms under
// test reach it through formServer while it lives.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QLabel>
#include <QString>
#include <QWidget>

#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"

namespace testsupport {

class TestMainWindowServices : public viewer::link::MainWindowServices {
public:
    TestMainWindowServices()
    {
        viewingSocket.setLocalPort(0);
        alarmListener.setLocalPort(0);
        noSignal = new QLabel("No Signal", &window);
        viewer::link::formServer = this;
    }
    ~TestMainWindowServices() override
    {
        if (viewer::link::formServer == this)
            viewer::link::formServer = nullptr;
    }

    viewer::link::CameraSocket& ViewingSocket() override { return viewingSocket; }
    viewer::link::CameraSocket& AlarmListener() override { return alarmListener; }
    int ViewingPort() const override { return viewingSocket.localPort(); }
    void SendLogin(const QString& host, int port) override { logins.push_back({host, port}); }
    void SendLogout(const QString& host, int port) override { logouts.push_back({host, port}); }
    void RequestNextImage() override { ++nextImageRequests; }

    // Answers the prompt with the next scripted entry; none left cancels.
    // The entry belongs to the camera that asked, as the main window's
    // prompt makes it.
    std::optional<QString> ShowPasswordPrompt(const viewer::link::CameraEndpoint& camera) override
    {
        ++promptsShown;
        promptCameras.push_back(camera);
        if (passwordAnswers.empty())
            return std::nullopt;
        std::optional<QString> answer = passwordAnswers.front();
        passwordAnswers.pop_front();
        if (answer)
            viewer::link::CameraPasswords::Grant(camera, viewer::link::PasswordFromText(*answer));
        return answer;
    }
    bool PasswordPromptVisible() const override { return promptVisible; }
    void ClearListSelection() override { ++selectionClears; }

    QWidget* MainWindow() override { return &window; }
    QString GetLangString(int number) const override { return QString("T%1").arg(number); }
    void SetStatusText(const QString& text) override { statusText = text; }
    void RepaintStatusBar() override {}
    void HideNoSignal() override { noSignal->hide(); }
    void SelectVideoChannel(int index) override
    {
        channelSelections.push_back(index);
        if (onSelectVideoChannel)
            onSelectVideoChannel(index);
    }
    void NotifySlotDone() override { ++slotsDone; }

    struct Endpoint {
        QString host;
        int port = 0;
    };

    QWidget window;
    QLabel* noSignal = nullptr;
    viewer::link::CameraSocket viewingSocket;
    viewer::link::CameraSocket alarmListener;
    std::vector<Endpoint> logins;
    std::vector<Endpoint> logouts;
    int nextImageRequests = 0;
    std::deque<std::optional<QString>> passwordAnswers;
    int promptsShown = 0;
    std::vector<viewer::link::CameraEndpoint> promptCameras;
    bool promptVisible = false;
    int selectionClears = 0;
    QString statusText;
    int slotsDone = 0;
    std::vector<int> channelSelections;
    // A test that holds a channel selector lets it act on the choice.
    std::function<void(int)> onSelectVideoChannel;
};

}  // namespace testsupport
