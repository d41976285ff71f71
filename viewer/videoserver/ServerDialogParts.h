#pragma once

// What the two video-server dialogs do alike beside the transfer engine:
// the camera clock display, the images before and after an alarm, the MAC
// service unlock, the manual trigger outputs and the way the dialogs close.
// Each part is a plain rule with a small binder over the controls both
// dialogs carry under the same names, so a dialog only hands over its
// widgets.

#include <array>
#include <functional>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "viewer/link/CameraEndpoint.h"
#include "viewer/videoserver/VideoServerControls.h"
#include "viewer/videoserver/VideoServerForms.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTimer;
class QWidget;

namespace viewer::videoserver {

class TransferEngine;

// ---- Camera clock ----

// What the clock edits show for one tick.
struct ClockFields {
    QString year, month, day, hour, minute, second;
    int weekdayItem = -1;  // cbWeek: 0 Monday to 6 Sunday
};

// The camera's time at `pcNow`: the PC's clock less the offset the status
// reply measured, or the PC's clock itself when the user chose it. The
// weekday is the shown date's own, so that the written date and weekday agree.
ClockFields ClockAt(const QDateTime& pcNow, qint64 offsetSeconds, bool usePcTime);

// The clock controls: six edits, the weekday list, "use PC time" and the
// one-second timer. The dialog forwards its handlers here.
class CameraClock : public QObject {
    Q_OBJECT
public:
    struct Controls {
        std::array<QLineEdit*, 6> edits{};  // year, month, day, hour, minute, second
        QComboBox* week = nullptr;
        QCheckBox* usePcTime = nullptr;
    };
    // `offsetSeconds` gives the PC time minus the camera time, as the last
    // status reply left it.
    CameraClock(Controls controls, std::function<qint64()> offsetSeconds, QObject* parent = nullptr);

    QTimer* timer() const { return timer_; }
    // timerPCTimeTimer.
    void Tick();
    void Tick(const QDateTime& pcNow);
    // The status reply starts the display.
    void Start();
    // cboxUsePCTimeClick: ticking locks the edits and runs the display;
    // unticking changes nothing else.
    void UsePcTimeClicked();
    // fcShapeBtnEditTimmerClick: the user types the camera's new time.
    void EditTimer();
    // After an update's restart wait the edits are locked again.
    void Lock();
    bool EditsEnabled() const;

private:
    void SetEditsEnabled(bool on);

    Controls c_;
    std::function<qint64()> offset_;
    QTimer* timer_;
};

// ---- Images before and after an alarm ----

// One channel's controls: the track bar (position = images before), the
// total that sets its maximum, and the two read-only counts.
struct ImageCountControls {
    QSlider* trackBar = nullptr;
    QSpinBox* total = nullptr;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
};

namespace ImageCounts {
inline constexpr int DefaultEach = 7;
inline constexpr int DefaultTotal = 14;
// TotalImageTrackBarChange.
void TrackBarChanged(const ImageCountControls& c);
// TotalImageEditChange: the maximum follows the total, the counts follow.
void TotalChanged(const ImageCountControls& c);
// Seven before, seven after, and a total of fourteen so the track bar's
// maximum agrees with them.
void SetDefault(const ImageCountControls& c);
// Seven before and seven after: the track bar goes to seven and its handler
// divides the maximum it has.
void SplitDefault(const ImageCountControls& c);
// Wires the two handlers.
void Bind(const ImageCountControls& c);
}  // namespace ImageCounts

// ---- MAC service unlock ----

// Double-clicks in the first two MAC edits, in either order, then one in
// the third unlock the last four for writing. Nothing locks them again
// while the dialog is open.
class MacUnlock {
public:
    // The marks are cleared each time the dialog is shown.
    void Reset() { first_ = second_ = false; }
    // `edit` 1 to 3; true when this double-click unlocked.
    bool DoubleClicked(int edit);

private:
    bool first_ = false, second_ = false;
};

// The MAC edits' look for the state: once unlocked the parts from
// `firstWritable` (0-based) on are writable with the window colour, the
// others stay read-only and silver. The four-channel server opens parts 3
// to 6, the Duskhare camera parts 4 to 6.
void ShowMacEdits(const std::array<QLineEdit*, 6>& edits, bool unlocked, size_t firstWritable = 2);
// What Default puts while the MAC is unlocked: the maker's prefix in the
// first three parts and, with `wholeAddress`, "00" in the last three.
void DefaultMac(std::array<QString, 6>& mac, bool wholeAddress);

// ---- Manual trigger outputs ----

// The caption number of output 0 (the single output or output 1) to 3
// (outputs 2B to 4B) in a state.
int OutputCaptionNumber(int output, bool on);
// The seconds text a press sends: a whole number from 0 to 255.
std::optional<InputProblem> CheckOutputSeconds(const QString& text);
// A press: the seconds are checked first; a bad text shows its message and
// neither sends nor changes a state. True when the press went out.
bool PressTriggerOutput(TransferEngine& engine, const QString& seconds, int output, QWidget* parent,
                        const std::function<QString(int)>& lang);

// ---- Closing ----

// Exit's count rule: every channel of the first `channels` whose counts are
// both "0" gets seven and seven. Returns whether any did.
bool FillEmptyImageCounts(const std::array<ImageCountControls, 4>& counts, int channels);

// The dialogs close only through Exit: Esc and the window's close button
// are refused. Closing logs the main window out of its camera unless a
// transfer runs.
class CloseRule {
public:
    // Exit's own close.
    void AllowClose() { allowed_ = true; }
    bool TakeAllowed()
    {
        const bool was = allowed_;
        allowed_ = false;
        return was;
    }
    // closeEvent: refuses every close but Exit's own. An accepted close
    // stops the clock and the engine: no tick, no reply handling, nothing
    // sent after it.
    bool Accept(QCloseEvent* event, TransferEngine& engine, CameraClock& clock);
    // FormClose: the server the dialog talks to.
    static void LogoutUnlessBusy(bool busy, const link::CameraEndpoint& server);

private:
    bool allowed_ = false;
};

}  // namespace viewer::videoserver
