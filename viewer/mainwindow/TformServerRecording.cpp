// The main window's recording of the shown camera: camera-alarm recordings,
// the Record button, the recording time, the record folder, the two
// recording formats and the picture snapshot.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QSaveFile>
#include <QTimer>
#include <QToolButton>

#include "platform/Application.h"
#include "platform/AviCodecs.h"
#include "platform/Interaction.h"
#include "platform/PumpedWait.h"
#include "platform/Widgets.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/MainRecording.h"
#include "viewer/mainwindow/TdlgMotionWarn.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/recording/TdlgSelectDir.h"
#include "viewer/recording/TfrmWarnDivX.h"

namespace viewer::mainwindow {

using namespace viewer::link;

namespace {
// Does double duty: it is a value the alarm byte of a picture can carry and a value of
// CameraModel. RecordingFilterFragment turns the byte into 1 and keeps the distinction in
// CameraModel.
constexpr uint8_t kAlarmModel = 0xA5;
}

// Length of the wait in WaitForStop, in milliseconds.
int TformServer::StopWaitMs = 5000;
int TformServer::AlarmSilenceMs = 5000;

// The later methods use RecordFile_ and both timers without a null check, so this must run before
// them. It must run only once, since a second run would connect every button and menu entry twice.
// Neither timer is started here.
void TformServer::SetUpRecording()
{
    RecordFile_ = std::make_unique<MainRecordingFile>();
    timerRecord = new QTimer(this);
    // One tick is a tenth of a second; RecordCountdown and FrameDelayTicks both count in these
    // ticks.
    timerRecord->setInterval(100);
    connect(timerRecord, &QTimer::timeout, this, platform::guarded([this] { timerRecordTimer(); }));
    timerWaitTrigger = new QTimer(this);
    // Length of the pause after an alarm was stopped. The handler stops the timer itself, so each
    // start gives one shot.
    timerWaitTrigger->setInterval(5000);
    connect(timerWaitTrigger, &QTimer::timeout, this, platform::guarded([this] { timerWaitTriggerTimer(); }));
    // clicked, not toggled: the program sets the button too, and that must
    // not count as the user's press.
    connect(tbRecord, &QToolButton::clicked, this, platform::guarded([this] { tbRecordClick(); }));
    connect(tbJpeg, &QToolButton::clicked, this, platform::guarded([this] { tbJpegClick(); }));
    connect(mmSetRecTime, &QAction::triggered, this, platform::guarded([this] { mmSetRecTimeClick(); }));
    connect(mmSetDirectory, &QAction::triggered, this, platform::guarded([this] { mmSetDirectoryClick(); }));
    connect(mmKestroFormat, &QAction::triggered, this, platform::guarded([this] { mmKestroFormatClick(); }));
    connect(mmAVI, &QAction::triggered, this, platform::guarded([this] { mmAVIClick(); }));
}

// ------------------------------------------------------ fragment steps

bool TformServer::RecordingFilterFragment(uint8_t& alarmByte)
{
    // While an alarm is followed, pictures without an alarm mark are dropped, so that ordinary
    // pictures do not mix with those of the alarm. False tells the caller to drop the fragment;
    // otherwise the byte may come back changed.
    if (AlarmMode && alarmByte != 1 && alarmByte != kAlarmModel)
        return false;
    if (AlarmMode && CameraModel == kAlarmModel)
        alarmByte = kAlarmModel;
    // From here on the byte is only 0 or 1 for both alarm marks. An arriving 0xA5 sets CameraModel
    // and goes on as 1; without an active alarm listener it then becomes 0, while CameraModel
    // keeps 0xA5.
    if (alarmByte == kAlarmModel) {
        CameraModel = kAlarmModel;
        alarmByte = 1;
    }
    // Alarm pictures count only after traffic has reached the alarm
    // listener.
    if (alarmByte == 1 && !AlarmListenerActive)
        alarmByte = 0;
    // The sender and the time last heard are renewed with each alarm fragment, but the next image
    // is requested only on the first, when AlarmMode changes from false to true.
    if (alarmByte == 1 && !AlarmStopPause) {
        const bool first = !AlarmMode;
        AlarmMode = true;
        AlarmCamera = Sender();
        AlarmLastHeard.start();
        if (first)
            RequestNextImage();
        tbRecord->setChecked(CameraModel == kAlarmModel);
        tbRecord->setEnabled(true);
    }
    // During the pause after a stop, late alarm pictures count as ordinary ones and end the alarm
    // mode, so they cannot start the recording again.
    if (alarmByte == 1 && AlarmStopPause) {
        alarmByte = 0;
        AlarmMode = false;
        AlarmCamera = {};
    }
    return true;
}

// Decides on each call whether recording starts, goes on or ends. The buttons and the timer only
// set flags and count; their effect comes here, with the next picture. It must run before
// RecordingStorePicture, which relies on the RecordingAlarmByte_ and RecordCountdown left here.
void TformServer::RecordingStartStop(uint8_t alarmByte)
{
    // Loaded only while nothing is being recorded. During a recording the countdown must run on,
    // or a steady alarm would never let it end.
    if (alarmByte == 1 && !IsRecording)
        RecordCountdown = RecordCountdownFor(RecordingTime);
    if (alarmByte == 0) {
        // A manual recording is treated like an alarm. The countdown goes back to 100 ticks, ten
        // seconds, with each ordinary picture, so it does not run out while pictures keep coming.
        if (ManualRecordRequested) {
            alarmByte = 1;
            RecordCountdown = 100;
        } else {
            // A value below zero keeps RecordingStorePicture from storing anything.
            RecordCountdown = -10;
        }
    }
    RecordingAlarmByte_ = alarmByte;
    if (alarmByte == 1) {
        if (!IsRecording && RecordCountdown > 0)
            StartRecording();
        // At 0 pictures are no longer stored, but the recording ends only below 0: a countdown of
        // 1 still stores, 0 stores nothing, and -1 stops here.
        if ((IsRecording && RecordCountdown < 0) || StopRequested)
            StopRecordingWithCommand();
    }
    if (ManualStopRequested)
        EndManualRecording();
}

// Opens the file and starts the tick timer. For an alarm it also locks the menus and fills the
// warning window; the methods that end an alarm unlock them again.
void TformServer::StartRecording()
{
    if (AlarmListenerActive) {
        mmFunction->setEnabled(false);
        mmSettings->setEnabled(false);
        mmCamera->setEnabled(false);
    }
    if (AlarmListenerActive && dlgMotionWarn) {
        dlgMotionWarn->FormShow();
        dlgMotionWarn->show();
        if (CameraModel != kAlarmModel)
            dlgMotionWarn->hide();
        const CameraListItem* found = nullptr;
        const CameraEndpoint sender = Sender();
        // The search does not stop at a hit, so the last matching row wins, and a row in lvResult
        // goes before one in lvCam.
        for (const CameraListView* list : {lvCam, lvResult})
            for (int i = 0; i < list->RowCount(); ++i)
                if (list->Row(i)->Endpoint() == sender)
                    found = list->Row(i);
        if (found) {
            dlgMotionWarn->labCamName->setText(GetLangString(154) + found->text(CameraListItem::CameraNameColumn));
            dlgMotionWarn->labPubName->setText(GetLangString(155) + found->text(CameraListItem::PublisherNameColumn));
            dlgMotionWarn->labIP->setText(GetLangString(153) + found->Address());
        } else {
            dlgMotionWarn->labCamName->setText(GetLangString(153) + SenderHost);
        }
    }
    RecordFile_->SetDiskFloor(RecordingDiskFloor);
    RecordFile_->Open(RecordFolder, QDateTime::currentDateTime(), UseAviFormat, SizeCode);
    // A failed open is shown in the status bar but does not break off the start: the timer and
    // IsRecording are set all the same, and the recording ends in the usual ways.
    ShowRecordingFailure();
    timerRecord->start();
    // Replaces the 100 ticks RecordingStartStop may have set for a manual recording; the next
    // ordinary picture sets them again.
    RecordCountdown = RecordCountdownFor(RecordingTime);
    IsRecording = true;
    StartPcAlarm();
    // Only an alarm brings the window to the front; a manual recording was begun by the user at
    // this window.
    if (!ManualRecordRequested) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }
}

// Returns true if there was a failure to show, so that callers do not cover it with a message of
// success.
bool TformServer::ShowRecordingFailure()
{
    if (!RecordFile_->Failed())
        return false;
    SetStatusText(QString::fromStdString(RecordFile_->Error()));
    return true;
}

void TformServer::CloseRecording()
{
    // Closing twice does nothing: the file knows it is closed.
    RecordFile_->Close();
    IsRecording = false;
}

void TformServer::SendAlarmStop()
{
    // To the camera whose alarm pictures are followed now, not to whoever
    // sent last; with none, nobody is told anything. Not acknowledged and
    // not repeated: the camera's own time ends it otherwise.
    if (!AlarmCamera.IsEmpty())
        udpServer1->Send(AlarmCamera, BuildStopAlarmPicturesRequest(SupervisorPassword));
}

// Events may be handled during this wait, so state can have changed when it returns.
// WaitingForStop marks that time for other code.
void TformServer::WaitForStop()
{
    WaitingForStop = true;
    platform::pumpFor(StopWaitMs);
    WaitingForStop = false;
}

// Ends a recording and tells the alarm camera to stop. The recording state is cleared and the file
// closed before the wait, so that nothing handled during the wait still finds a recording open.
void TformServer::StopRecordingWithCommand()
{
    timerRecord->stop();
    // Remembered because IsRecording is cleared at once, while the file is closed further down.
    const bool wasRecording = IsRecording;
    IsRecording = false;
    StopRequested = false;
    if (ConnectedHost != "0" && CameraModel == kAlarmModel)
        ReplyOnAlarmListener = false;
    else
        Timer2->stop();
    if (wasRecording)
        CloseRecording();
    RecordCountdown = RecordCountdownFor(RecordingTime);
    if (!ShowRecordingFailure())
        SetStatusText(GetLangString(156));
    // Set before the wait so that alarm pictures arriving meanwhile start nothing; it is lifted at
    // the end of this method, not by timerWaitTrigger.
    AlarmStopPause = true;
    if (dlgMotionWarn)
        dlgMotionWarn->hide();
    // Must come before the wait and the clean-up: both can clear AlarmCamera, and then there would
    // be no address to send to.
    SendAlarmStop();
    WaitForStop();
    SetStatusText(" ");
    tbRecord->setChecked(false);
    Heartbeat = false;
    AlarmListenerActive = false;
    AlarmMode = false;
    AlarmCamera = {};
    mmFunction->setEnabled(true);
    mmSettings->setEnabled(true);
    mmCamera->setEnabled(true);
    AlarmStopPause = false;
    RepaintStatusBar();
    ResumeUserCamera();
}

// Gives up the followed alarm without waiting: unlike StopRecordingWithCommand it returns at once
// and leaves the end of the pause to timerWaitTrigger. The stop must be sent first, while
// AlarmCamera is still set.
void TformServer::EndAlarmFollowing(bool tellCamera)
{
    if (tellCamera)
        SendAlarmStop();
    timerRecord->stop();
    if (IsRecording)
        CloseRecording();
    StopRequested = false;
    RecordCountdown = RecordCountdownFor(RecordingTime);
    if (dlgMotionWarn)
        dlgMotionWarn->hide();
    tbRecord->setChecked(false);
    Heartbeat = false;
    AlarmListenerActive = false;
    AlarmMode = false;
    AlarmCamera = {};
    AlarmLastHeard.invalidate();
    ReplyOnAlarmListener = false;
    mmFunction->setEnabled(true);
    mmSettings->setEnabled(true);
    mmCamera->setEnabled(true);
    // Pictures that camera has on their way start nothing for a while.
    AlarmStopPause = true;
    timerWaitTrigger->start();
    SetStatusText(" ");
    RepaintStatusBar();
    ResumeUserCamera();
}

// An accepted login alone is not enough: it must belong to the camera the user chose, since the
// login may be that of another endpoint.
bool TformServer::UserCameraLoggedIn() const
{
    const CameraEndpoint chosen = ConnectedCamera();
    return !chosen.IsEmpty() && Connection.LoginAccepted && Connection.LoginEndpoint() == chosen;
}

// Goes back to the user's camera after an alarm. LoggedIn is worked out afresh; if it is false,
// Timer2 stays stopped and no picture is requested.
void TformServer::ResumeUserCamera()
{
    LoggedIn = UserCameraLoggedIn();
    if (!LoggedIn) {
        Timer2->stop();
        return;
    }
    ReplyOnAlarmListener = false;
    RequestNextImage();
    Timer2->start();
}

// Ends a manual recording only: no camera is told, nothing is waited for, and the login and Timer2
// stay as they are.
void TformServer::EndManualRecording()
{
    ManualStopRequested = false;
    timerRecord->stop();
    SetStatusText(" ");
    if (IsRecording)
        CloseRecording();
    tbRecord->setChecked(false);
    Heartbeat = false;
    RepaintStatusBar();
}

void TformServer::RecordingStorePicture(const QByteArray& stream)
{
    if (!IsRecording || RecordingAlarmByte_ != 1 || RecordCountdown <= 0)
        return;
    RecordFile_->SetDiskFloor(RecordingDiskFloor);
    // Only the camera's own format is stored here. AVI frames are written by RecordingAppendFrame,
    // so for AVI this just updates the status.
    if (!RecordFile_->IsAvi()) {
        const bool stored =
            RecordFile_->StorePicture(RecordDelay(FrameDelayTicks), SizeCode, QTime::currentTime(), stream);
        if (!stored && RecordFile_->Failed())
            ShowRecordingFailure();
        else if (stored)
            SetStatusText(GetLangString(157));
    } else if (!ShowRecordingFailure()) {
        SetStatusText(GetLangString(157));
    }
    // Counts the ticks since the previous picture: one arriving after three ticks hands 3 to
    // RecordDelay. It starts again here even if storing failed.
    FrameDelayTicks = 0;
    if (CameraModel == kAlarmModel && dlgMotionWarn) {
        dlgMotionWarn->labTriggerNo->setText(QString());
        // Shows only the first input that is set, counted from 1: with TriggerInputs[2] and [5]
        // set, the label says #3.
        for (size_t i = 0; i < 8; ++i) {
            if (TriggerInputs[i]) {
                dlgMotionWarn->labTriggerNo->setText(GetLangString(189) + " #" + QString::number(i + 1) +
                                                     GetLangString(190));
                break;
            }
        }
    }
}

void TformServer::RecordingAppendFrame(const QImage& bitmap)
{
    // The open file is asked as well as the setting, so frames go only into a recording that
    // really is AVI.
    if (!UseAviFormat || !IsRecording || !RecordFile_->IsAvi())
        return;
    RecordFile_->SetDiskFloor(RecordingDiskFloor);
    if (!RecordFile_->AppendFrame(bitmap))
        ShowRecordingFailure();
}

// ------------------------------------------------------------ controls

void TformServer::tbRecordClick()
{
    // Qt has already flipped the button when clicked arrives, so this is the new state. A press
    // only leaves a request, which RecordingStartStop takes up with the next picture.
    if (tbRecord->isChecked()) {
        ManualRecordRequested = true;
        return;
    }
    // Releasing the button stops a camera's alarm only while one is
    // followed; with none, there is nobody to stop and nothing to wait for.
    if (AlarmListenerActive && !AlarmCamera.IsEmpty()) {
        if (dlgMotionWarn)
            dlgMotionWarn->hide();
        SendAlarmStop();
        SetStatusText(GetLangString(156));
        WaitForStop();
        // The camera was told to stop: its alarm is followed no more.
        AlarmCamera = {};
        // Looked at after the wait, because the recording may have ended during it.
        if (IsRecording || StopRequested) {
            timerRecord->stop();
            Timer2->stop();
            if (IsRecording)
                CloseRecording();
            IsRecording = false;
            StopRequested = false;
            RecordCountdown = RecordCountdownFor(RecordingTime);
            SetStatusText(" ");
            tbRecord->setChecked(false);
            Heartbeat = false;
            AlarmListenerActive = false;
            AlarmMode = false;
            RepaintStatusBar();
            ResumeUserCamera();
        }
        mmFunction->setEnabled(true);
        mmSettings->setEnabled(true);
        mmCamera->setEnabled(true);
        AlarmStopPause = true;
        timerWaitTrigger->start();
        // The button stays disabled until timerWaitTriggerTimer ends the pause.
        tbRecord->setEnabled(false);
    }
    if (ManualRecordRequested) {
        ManualRecordRequested = false;
        ManualStopRequested = true;
    } else {
        StopRequested = true;
    }
}

// Only counts and never stops a recording itself. The limits keep the signed counters from
// overflowing.
void TformServer::timerRecordTimer()
{
    if (FrameDelayTicks < INT32_MAX)
        ++FrameDelayTicks;
    if (RecordCountdown > INT32_MIN)
        --RecordCountdown;
}

void TformServer::timerWaitTriggerTimer()
{
    tbRecord->setEnabled(true);
    AlarmStopPause = false;
    // Drops a stop request that found no recording to end during the pause, so it cannot end the
    // next one.
    StopRequested = false;
    timerWaitTrigger->stop();
}

// Asks until the time is at least 10 seconds. Typing 5 sets 10 and asks again with 10 offered;
// text that is no number sets 30 and asks again. Cancelling counts as accepting the offered value.
// A running recording keeps its countdown.
void TformServer::mmSetRecTimeClick()
{
    QString value = QString::number(RecordingTime);
    for (;;) {
        const std::optional<QString> answer =
            platform::interaction().inputQuery(this, GetLangString(141), GetLangString(162), value);
        bool ok = false;
        const int seconds = (answer ? *answer : value).trimmed().toInt(&ok);
        if (!ok) {
            platform::interaction().showMessage(this, GetLangString(163));
            RecordingTime = 30;
        } else if (seconds < 10) {
            RecordingTime = 10;
        } else {
            RecordingTime = std::min(seconds, MaxRecordingTime);
            return;
        }
        value = QString::number(RecordingTime);
    }
}

// The folder is handed over when a recording is opened, so a change made during one applies from
// the next.
void TformServer::mmSetDirectoryClick()
{
    recording::TdlgSelectDir dialog(this, RecordFolder);
    if (platform::interaction().execModal(&dialog) == QDialog::Accepted)
        RecordFolder = dialog.Directory();
}

// Both marks are set each time, because Qt flips a checkable entry before its handler runs.
// Calling this with the present format therefore just puts the marks right.
void TformServer::SetRecordingFormat(bool avi)
{
    UseAviFormat = avi;
    mmAVI->setChecked(avi);
    mmKestroFormat->setChecked(!avi);
}

void TformServer::mmKestroFormatClick()
{
    if (IsRecording) {
        SetRecordingFormat(UseAviFormat);
        return;
    }
    SetRecordingFormat(false);
}

void TformServer::mmAVIClick()
{
    // The format of an open recording never changes.
    SetRecordingFormat(IsRecording ? UseAviFormat : true);
    if (platform::compressorPresent(platform::fourCC('d', 'i', 'v', 'x')))
        return;
    recording::TfrmWarnDivX warning(this);
    platform::interaction().execModal(&warning);
    // Without the compressor the choice falls back to the other format. IsRecording is checked
    // again, as a recording may have begun while the warning was open.
    if (!IsRecording)
        SetRecordingFormat(false);
}

void TformServer::tbJpegClick()
{
    if (!LoggedIn)
        return;
    // Before the first picture there is nothing to save: an empty file
    // would pass for a snapshot.
    if (FrameBitmap.isNull()) {
        platform::interaction().showMessage(this, QStringLiteral("There is no picture to save yet."));
        return;
    }
    QByteArray jpeg;
    {
        // The inner block closes the buffer before its bytes are used.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        FrameBitmap.save(&buffer, "JPEG", 90);
    }
    // Written beside the program under a fixed name, so through a temporary
    // file and a rename: a link planted at that name is replaced, not
    // followed.
    const QString tmp = QString::fromStdString((ProgramFolder / "tmp.jpg").string());
    // True only if every byte was written and the rename succeeded. With the fallback off, a
    // folder that allows no temporary file gives a failure instead of a direct write.
    auto write = [&jpeg](const QString& path) {
        QSaveFile file(path);
        file.setDirectWriteFallback(false);
        return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size() && file.commit();
    };
    if (!write(tmp)) {
        platform::interaction().showMessage(this, QStringLiteral("The picture cannot be saved to %1").arg(tmp));
        return;
    }
    std::optional<QString> target = platform::interaction().saveFile(
        this, QString(), QString::fromStdString(ProgramFolder.string()), "Image File (*.jpg);;All Files (*.*)");
    // If the user cancels, the picture remains in tmp.jpg.
    if (!target || target->isEmpty())
        return;
    // A name without a suffix gets one: "gate" becomes "gate.jpg", while "gate.jpeg" stays as
    // typed.
    if (QFileInfo(*target).suffix().isEmpty())
        *target += ".jpg";
    if (!write(*target)) {
        platform::interaction().showMessage(this, QStringLiteral("The picture cannot be saved to %1").arg(*target));
        return;
    }
    QFile::remove(tmp);
}

}  // namespace viewer::mainwindow
