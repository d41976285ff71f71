#pragma once

#include <array>
#include <filesystem>

#include <QPointer>
#include <QString>
#include <QWidget>

namespace viewer::mainwindow {

// One of the main window's four alarm-recording slots. A freed slot is
// zeroed entirely.
struct stRecStatus {
    bool InUse = false;
    // The recording window has closed; message 1035 frees the slot.
    bool Done = false;
    QString CameraAddress;
    int Port = 0;
    // The slot's alarm recording file; its window holds it open until the
    // recording ends.
    std::filesystem::path FilePath;
    // The slot's recording window. Its own close finishes the recording
    // file with the end record and reports the slot done.
    QPointer<QWidget> Window;
};

using TriggerSlotArray = std::array<stRecStatus, 4>;

}  // namespace viewer::mainwindow
