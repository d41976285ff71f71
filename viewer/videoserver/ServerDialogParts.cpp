/*
 * Works on widgets handed over by pointer and keeps little between calls: the clock's timer, the
 * two MAC marks and a single close permission. Each clock tick asks for the offset again, works
 * out the time in ClockAt and writes it to the edits. Once Bind has run, image counts flow from
 * the total to the track bar's maximum and from there to the two texts. An accepted close stops
 * the clock, then the engine, then the socket's signals.
 */
#include "viewer/videoserver/ServerDialogParts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "common/Convert.h"
#include "platform/Interaction.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/videoserver/TransferEngine.h"

namespace viewer::videoserver {

namespace {

QString twoDigits(int v) { return QString("%1").arg(v, 2, 10, QChar('0')); }

// Locked edits are grey, open ones take the window colour again.
void setLocked(QWidget* w, bool locked)
{
    w->setEnabled(!locked);
    // Dark text: the platform's grey for disabled text vanishes on silver.
    w->setStyleSheet(locked ? "background-color: #C0C0C0; color: black;" : QString());
}

}  // namespace

// ---- Camera clock ----

ClockFields ClockAt(const QDateTime& pcNow, qint64 offsetSeconds, bool usePcTime)
{
    // The offset is PC time minus camera time, so it is subtracted: at 12:00:00 with an offset of
    // 90 the camera shows 11:58:30. The shift can cross midnight, so every field below is read
    // from the shifted value.
    const QDateTime camera = usePcTime ? pcNow : pcNow.addSecs(-offsetSeconds);
    ClockFields f;
    f.year = QString::number(camera.date().year());
    f.month = twoDigits(camera.date().month());
    f.day = twoDigits(camera.date().day());
    f.hour = twoDigits(camera.time().hour());
    f.minute = twoDigits(camera.time().minute());
    f.second = twoDigits(camera.time().second());
    // Qt counts Monday 1 to Sunday 7; the list starts with Monday.
    f.weekdayItem = camera.date().dayOfWeek() - 1;
    return f;
}

CameraClock::CameraClock(Controls controls, std::function<qint64()> offsetSeconds, QObject* parent)
    : QObject(parent), c_(controls), offset_(std::move(offsetSeconds)), timer_(new QTimer(this))
{
    timer_->setObjectName("timerPCTime");
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void CameraClock::Tick() { Tick(QDateTime::currentDateTime()); }

void CameraClock::Tick(const QDateTime& pcNow)
{
    // An empty offset function counts as 0, which shows the PC's time.
    const ClockFields f = ClockAt(pcNow, offset_ ? offset_() : 0, c_.usePcTime->isChecked());
    // The order must match Controls::edits, because the loop pairs them by index.
    const std::array<QString, 6> texts{f.year, f.month, f.day, f.hour, f.minute, f.second};
    for (size_t i = 0; i < texts.size(); ++i)
        c_.edits[i]->setText(texts[i]);
    c_.week->setCurrentIndex(f.weekdayItem);
}

void CameraClock::Start() { timer_->start(); }

void CameraClock::UsePcTimeClicked()
{
    if (!c_.usePcTime->isChecked())
        return;
    SetEditsEnabled(false);
    timer_->start();
}

void CameraClock::EditTimer()
{
    // With the timer stopped first, no later tick can overwrite what the user types.
    timer_->stop();
    SetEditsEnabled(true);
    c_.usePcTime->setChecked(false);
}

void CameraClock::Lock() { SetEditsEnabled(false); }

bool CameraClock::EditsEnabled() const { return c_.edits[0]->isEnabled(); }

void CameraClock::SetEditsEnabled(bool on)
{
    for (QLineEdit* e : c_.edits)
        setLocked(e, !on);
    setLocked(c_.week, !on);
}

// ---- Images before and after an alarm ----

namespace ImageCounts {

void TrackBarChanged(const ImageCountControls& c)
{
    // The two counts always add up to the maximum: position 5 of 14 gives 5 before and 9 after.
    c.before->setText(QString::number(c.trackBar->value()));
    c.after->setText(QString::number(c.trackBar->maximum() - c.trackBar->value()));
}

void TotalChanged(const ImageCountControls& c)
{
    // Lowering the maximum below the position moves the bar, which refreshes
    // the counts itself; refreshing here covers the other case.
    c.trackBar->setMaximum(c.total->value());
    TrackBarChanged(c);
}

void SetDefault(const ImageCountControls& c)
{
    c.total->setValue(DefaultTotal);
    // The maximum is set before the position, since a slider clamps its value: with an old maximum
    // of 4, a 7 would end as 4. Setting it here also covers a total that already was 14 and so
    // sends no signal.
    c.trackBar->setMaximum(DefaultTotal);
    c.trackBar->setValue(DefaultEach);
    c.before->setText(QString::number(DefaultEach));
    c.after->setText(QString::number(DefaultEach));
}

void SplitDefault(const ImageCountControls& c)
{
    c.before->setText(QString::number(DefaultEach));
    c.after->setText(QString::number(DefaultEach));
    c.trackBar->setValue(DefaultEach);
    // The final texts depend on the maximum left in place: 20 gives 7 and 13, while 5 holds the
    // bar at 5 and gives 5 and 0.
    TrackBarChanged(c);
}

void Bind(const ImageCountControls& c)
{
    // The lambdas copy the struct of pointers, so the caller's struct may go out of scope, but the
    // widgets must live on.
    QObject::connect(c.trackBar, &QSlider::valueChanged, c.trackBar, [c] { TrackBarChanged(c); });
    QObject::connect(c.total, &QSpinBox::valueChanged, c.total, [c] { TotalChanged(c); });
}

}  // namespace ImageCounts

// ---- MAC service unlock ----

bool MacUnlock::DoubleClicked(int edit)
{
    switch (edit) {
    case 1: first_ = true; return false;
    case 2: second_ = true; return false;
    // The marks are not cleared here, so further double-clicks in the third edit return true again
    // until Reset.
    case 3: return first_ && second_;
    default: return false;
    }
}

void ShowMacEdits(const std::array<QLineEdit*, 6>& edits, bool unlocked, size_t firstWritable)
{
    for (size_t i = 0; i < edits.size(); ++i) {
        const bool writable = unlocked && i >= firstWritable;
        edits[i]->setReadOnly(!writable);
        edits[i]->setStyleSheet(writable ? QString() : "background-color: #C0C0C0;");
    }
}

void DefaultMac(std::array<QString, 6>& mac, bool wholeAddress)
{
    mac[0] = "02";
    mac[1] = "A7";
    mac[2] = "5C";
    // Without `wholeAddress` the last three parts keep what the caller had in them.
    if (wholeAddress)
        mac[3] = mac[4] = mac[5] = "00";
}

// ---- Manual trigger outputs ----

int OutputCaptionNumber(int output, bool on)
{
    // A negative output is treated as output 0. Later outputs take pairs of numbers, off then on:
    // output 1 has 433 and 434, output 3 has 437 and 438.
    if (output <= 0)
        return on ? 432 : 431;
    return 431 + 2 * output + (on ? 1 : 0);
}

std::optional<InputProblem> CheckOutputSeconds(const QString& text)
{
    const auto v = common::TryStrToInt(text);
    if (v && *v >= 0 && *v <= 255)
        return std::nullopt;
    return InputProblem{CheckText::BadByte, CheckText::BadOctetTitle, {"editTriggerOutTime"}};
}

bool PressTriggerOutput(TransferEngine& engine, const QString& seconds, int output, QWidget* parent,
                        const std::function<QString(int)>& lang)
{
    // The seconds are only checked here; the engine is handed the output number alone.
    if (const auto problem = CheckOutputSeconds(seconds)) {
        platform::interaction().messageBox(parent, lang(problem->text), lang(problem->title));
        return false;
    }
    engine.PressTriggerOutput(output);
    return true;
}

// ---- Closing ----

bool FillEmptyImageCounts(const std::array<ImageCountControls, 4>& counts, int channels)
{
    bool changed = false;
    for (int n = 0; n < channels && n < 4; ++n) {
        const ImageCountControls& c = counts[n];
        // Both texts must be exactly "0"; a channel with 0 before and 5 after is left alone. The
        // loop's limit of 4 guards the array against a larger `channels`.
        if (c.before->text() == "0" && c.after->text() == "0") {
            ImageCounts::SetDefault(c);
            changed = true;
        }
    }
    return changed;
}

bool CloseRule::Accept(QCloseEvent* event, TransferEngine& engine, CameraClock& clock)
{
    // Taking the permission also clears it, so one AllowClose covers one close attempt.
    if (!TakeAllowed()) {
        event->ignore();
        return false;
    }
    clock.timer()->stop();
    engine.Stop();
    // The block stays on after this returns, so data still arriving reaches no handler.
    engine.Socket().blockSignals(true);
    event->accept();
    return true;
}

void CloseRule::LogoutUnlessBusy(bool busy, const link::CameraEndpoint& server)
{
    link::MainWindowServices* services = link::formServer;
    if (busy || services == nullptr)
        return;
    services->SendLogout(server.Host(), server.Port());
}

}  // namespace viewer::videoserver
