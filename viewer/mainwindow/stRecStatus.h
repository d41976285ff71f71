#pragma once

#include <array>
#include <chrono>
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
    // A slot whose recording ended rests until then before it takes another
    // camera, so cameras that end their recordings at once cannot make the
    // viewer open windows and files without pause.
    std::chrono::steady_clock::time_point RestUntil{};
};

using TriggerSlotArray = std::array<stRecStatus, 4>;

}  // namespace viewer::mainwindow
