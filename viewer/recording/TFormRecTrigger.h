#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include <QElapsedTimer>
#include <QString>

#include "platform/LockedFile.h"
#include "platform/SkinnedForm.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/recording/AlarmPictureCollector.h"
#include "viewer/recording/RecordFile.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace viewer::link {
class MainWindowServices;
}

namespace viewer::recording {

// The small window that records one camera after its alarm push: it pulls
// the camera's pictures through the main window's alarm listener, shows
// each one and appends it to the slot's recording file, asks for the
// camera's names on a socket of its own, and ends after the recording time,
// after two silent stretches, or when the camera says so. Closing finishes
// the file once; the main window destroys the window when it learns the
// slot is done.
class TFormRecTrigger : public platform::SkinnedForm {
    Q_OBJECT
    Q_DISABLE_COPY(TFormRecTrigger)
public:
    // The length of the timers' second. Tests shorten it so that the long
    // silences pass quickly; windows take it when they are made.
    static int SecondMs;
    // Silent seconds before "Time Out!", and again before the end.
    static constexpr int WatchDogLimit = 25;
    // A window asks its camera for a picture at most this often: a camera
    // that answers faster than any real one cannot take the viewer's time
    // from the camera the user watches.
    static int MinRequestIntervalMs;

    // `slotDone` marks the main window's slot done when the window closes.
    TFormRecTrigger(link::MainWindowServices& services, int slot, const QString& cameraAddress, int cameraPort,
                    std::unique_ptr<platform::LockedFile> file, std::function<void()> slotDone);
    ~TFormRecTrigger() override;

    // Every alarm-channel datagram of this window's camera.
    void HandlePacket(std::span<const uint8_t> datagram);

    void CollectImagePacket(std::span<const uint8_t> datagram);
    void ShowAndRecordImage();
    void WriteFrameRecord(std::span<const uint8_t> picture);
    void RequestImage();
    void SendStopTrigger();
    void RequestCameraNames();
    void HandleNameReply(std::span<const uint8_t> datagram);
    void HandleControlReply(std::span<const uint8_t> datagram);
    void FormShow();
    void FormClose();

    void TimerRecordTimer();
    void TimerGetImageTimer();
    void TimerClearFlagTimer();
    void TimerWatchDogTimer();
    void TimerGetNamesTimer();

    const int Slot;
    const QString CameraAddress;
    const int CameraPort;

    QLabel* Image;
    QLineEdit* EditMessage;
    QTimer* TimerRecord;
    QTimer* TimerGetImage;
    QTimer* TimerClearFlag;
    QTimer* TimerWatchDog;
    QTimer* TimerGetNames;
    // Sends a picture request that came too soon after the last one.
    QTimer* TimerPace;
    link::CameraSocket* NMUDP;

    // What the window has done so far, for the main window and tests.
    uint32_t PictureCount() const { return m_pictures; }
    bool Finished() const { return m_finished; }
    const QString& CameraName() const { return m_cameraName; }
    const QString& PublisherName() const { return m_publisherName; }
    const std::filesystem::path& FilePath() const { return m_path; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void NMUDPDataReceived(int byteCount, const QString& fromIp, int port);
    link::CameraEndpoint Camera() const;
    bool SendToCamera(const std::array<uint8_t, 32>& datagram);
    void ShowStatus();
    void ShowFailure(const QString& text);

    link::MainWindowServices& m_services;
    std::function<void()> m_slotDone;
    std::filesystem::path m_path;
    RecordFileWriter m_writer;
    AlarmPictureCollector m_collector;

    QString m_prefix;
    uint8_t m_channel = 0;  // of the last picture shown
    uint32_t m_pictures = 0;
    uint32_t m_seconds = 0;
    uint32_t m_watchDogTicks = 0;
    bool m_timeOut = false;
    bool m_inProgress = false;
    bool m_closing = false;
    bool m_shown = false;
    bool m_finished = false;
    QString m_cameraName = "Unknow";
    QString m_publisherName = "Unknow";
    bool m_cameraNameReceived = false;
    bool m_publisherNameReceived = false;
    QElapsedTimer m_sinceShow;
    QElapsedTimer m_sinceRequest;
    QElapsedTimer m_sinceFailureShown;
};

}  // namespace viewer::recording
