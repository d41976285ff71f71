#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include <QString>

#include "viewer/link/CameraEndpoint.h"

class QWidget;

namespace viewer::link {

class CameraSocket;

// What the panels, the setup and video-server dialogs and the recording
// windows use of the main window. They are built below the main window and
// reach it only through this, so each can be built and tested without it.
// The fields are the main window's own state; the main window keeps them up
// to date and the forms read them (a few also write them) where the main
// window's own handlers would.
class MainWindowServices {
public:
    static constexpr size_t IoBufferSize = 992;

    MainWindowServices() = default;
    MainWindowServices(const MainWindowServices&) = delete;
    MainWindowServices& operator=(const MainWindowServices&) = delete;
    virtual ~MainWindowServices() = default;

    // ---- Shared fields ----
    // The main window's one datagram buffer: every datagram of its two
    // sockets is read into it, and the panels build their commands in it.
    std::array<uint8_t, IoBufferSize> IoBuffer{};
    // The camera the main window is logged in to, as its list row names
    // it; "0" when none.
    QString ConnectedHost = "0";
    int ConnectedPort = 0;
    // That camera as an endpoint; empty when none.
    CameraEndpoint ConnectedCamera() const
    {
        return ConnectedHost == QLatin1String("0") ? CameraEndpoint() : CameraEndpoint(ConnectedHost, ConnectedPort);
    }
    bool LoggedIn = false;
    // What the camera's device information told.
    bool RZ62Attached = false;
    bool MotionUponTriggerAvailable = false;
    bool FourChannelServer = false;
    bool DuskhareAC = false;
    bool DuskhareB = false;
    bool ExtraToolButtons = false;
    bool EarlyServerFirmware = true;
    QString FirmwareHexText;
    // Set while the video-server dialogs are open; live pictures then go
    // into their picture boxes.
    bool FourChannelSetupOpen = false;
    bool DuskhareSetupOpen = false;
    // The last pan/tilt/zoom command, sent again when the camera asks for
    // the supervisor password.
    std::array<uint8_t, 32> StoredCommand{};
    QString VersionText;
    // Where recordings go and how long an alarm recording lasts (seconds).
    std::filesystem::path RecordFolder;
    int RecordingTime = 30;
    // Recordings stop before the record folder's file system has less than
    // this many bytes free; 0 for no floor.
    uint64_t RecordingDiskFloor = uint64_t{1024} * 1024 * 1024;

    // ---- Sockets ----
    // The viewing socket (`udpServer`), through which the main window and
    // the panels talk to the connected camera.
    virtual CameraSocket& ViewingSocket() = 0;
    // The alarm listener (`udpServer1`).
    virtual CameraSocket& AlarmListener() = 0;
    // The viewing socket's local port.
    virtual int ViewingPort() const = 0;
    virtual void SendLogin(const QString& host, int port) = 0;
    virtual void SendLogout(const QString& host, int port) = 0;
    virtual void RequestNextImage() = 0;

    // ---- The one password prompt ----
    // Shows the prompt with the hint of `PasswordPromptReason` and returns
    // the entry, or nothing when the user cancelled. The entry is granted to
    // `camera`, the camera that asked for it: it travels to no other
    // (CameraSocket.h). An empty endpoint grants it to nobody.
    virtual std::optional<QString> ShowPasswordPrompt(const CameraEndpoint& camera) = 0;
    virtual bool PasswordPromptVisible() const = 0;
    // Clears the selection of the camera lists (the prompt's Cancel does).
    virtual void ClearListSelection() = 0;

    // ---- The window ----
    // The main window itself: the owner of dialogs and the place the panels
    // and recording windows are put beside.
    virtual QWidget* MainWindow() = 0;
    virtual QString GetLangString(int number) const = 0;
    // Status bar panel 1.
    virtual void SetStatusText(const QString& text) = 0;
    virtual void RepaintStatusBar() = 0;
    // Hides the "No Signal" label over the picture.
    virtual void HideNoSignal() = 0;
    // A video server's input 0 to 3 chosen from a setup dialog: the channel
    // selector's button of that input goes down, the other three up, and the
    // selector sends its channel command.
    virtual void SelectVideoChannel(int index) = 0;

    // ---- Recording ----
    // A recording window has closed: its slot can be freed (message 1035).
    virtual void NotifySlotDone() = 0;
};

}  // namespace viewer::link
