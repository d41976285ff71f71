/*
 * Runs a window of four sliders and four input buttons and turns their changes into register
 * writes on the serial line. A slider's valueChanged reaches its handler, which shows the number
 * and hands the matching writes to WriteRegisters; ReadAllRegisters works the other way and places
 * the sliders from what the device holds. The two directions share RegisterAccessBusy: while it is
 * true the slider handlers return at once, so a value just read is not written back. An input
 * button leads to sbCHClick, which switches right away or, while writes are running, leaves the
 * button in m_pendingChannel until writesDone queues the switch.
 */
#include "serialsetup/TformAdjTW9903.h"

#include <algorithm>
#include <utility>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "common/SerialRegisterMaps.h"
#include "serialsetup/DeviceItems.h"
#include "serialsetup/FieldLabels.h"
#include "serialsetup/SettingsTransfer.h"
#include "serialsetup/StringTable.h"
#include "serialsetup/TformMain.h"

namespace serialsetup {

namespace {

// The channel codes of CH1 .. CH4.
constexpr std::array<int, 4> kChannelTags{2, 3, 0, 1};
constexpr int kChannelSwitchPauseMs = 300;
constexpr int kDefaultPauseMs = 50;

QSlider* slider(QWidget* parent, const char* name)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, common::TW9903MaxPosition);
    return s;
}

}  // namespace

TformAdjTW9903::TformAdjTW9903(QWidget* owner, platform::ComPort& port)
    : SerialPreviewWindow(owner, port), m_main(qobject_cast<TformMain*>(owner))
{
    setObjectName(QStringLiteral("formAdjTW9903"));
    RegisterAccessBusy = false;
    auto* controls = new QWidget(this);
    auto* grid = new QGridLayout(controls);
    // The slider and label come in by reference, so a call fills the window's own members; it must
    // run before that slider is connected below.
    const auto row = [&](int r, const char* hintName, QSlider*& s, const char* sliderName, QLabel*& label,
                         const char* labelName) {
        auto* hint = new QLabel(controls);
        hint->setObjectName(QString::fromLatin1(hintName));
        s = slider(controls, sliderName);
        label = new QLabel(QStringLiteral("0"), controls);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setMinimumWidth(30);
        grid->addWidget(hint, r, 0);
        grid->addWidget(s, r, 1);
        grid->addWidget(label, r, 2);
    };
    row(0, "labelBrightnessHint", tbBrightness, "tbBrightness", labelBrightness, "labelBrightness");
    row(1, "lableContrastHint", tbContrast, "tbContrast", labelContrast, "labelContrast");
    row(2, "labelSaturationHint", tbSaturation, "tbSaturation", labelStaturation, "labelStaturation");
    row(3, "labelHueHint", tbHue, "tbHue", labelHue, "labelHue");
    connect(tbBrightness, &QSlider::valueChanged, this, [this] { tbBrightnessChange(); });
    connect(tbContrast, &QSlider::valueChanged, this, [this] { tbContrastChange(); });
    connect(tbSaturation, &QSlider::valueChanged, this, [this] { tbSaturationChange(); });
    connect(tbHue, &QSlider::valueChanged, this, [this] { tbHueChange(); });

    auto* channels = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    group->setExclusive(false);
    for (size_t i = 0; i < sbCH.size(); ++i) {
        sbCH[i] = new QPushButton(QStringLiteral("CH%1").arg(i + 1), controls);
        sbCH[i]->setObjectName(QStringLiteral("sbCH%1").arg(i + 1));
        sbCH[i]->setCheckable(true);
        channels->addWidget(sbCH[i]);
        QPushButton* b = sbCH[i];
        // The pressed button follows the camera, not the click.
        connect(b, &QPushButton::clicked, this, [this, b] {
            // Qt has already toggled a checkable button when clicked arrives, so toggling it again
            // restores the earlier mark. setChecked emits no clicked signal, so this does not come
            // back here.
            b->setChecked(!b->isChecked());
            sbCHClick(b);
        });
    }
    grid->addLayout(channels, 4, 0, 1, 3);
    buildFrame(controls, 640);
    setCommonTexts();
}

void TformAdjTW9903::showing()
{
    // The texts and the input first: the window is on screen while the
    // reads wait.
    setCommonTexts();
    findChild<QLabel*>(QStringLiteral("labelBrightnessHint"))->setText(LoadStr(1603));
    findChild<QLabel*>(QStringLiteral("lableContrastHint"))->setText(LoadStr(1604));
    findChild<QLabel*>(QStringLiteral("labelSaturationHint"))->setText(LoadStr(1605));
    findChild<QLabel*>(QStringLiteral("labelHueHint"))->setText(LoadStr(1609));
    const std::pair<const char*, QSlider*> hints[] = {{"labelBrightnessHint", tbBrightness},
                                                      {"lableContrastHint", tbContrast},
                                                      {"labelSaturationHint", tbSaturation},
                                                      {"labelHueHint", tbHue}};
    for (const auto& [hint, slider] : hints)
        TieLabel(findChild<QLabel*>(QString::fromLatin1(hint)), {slider});
    // sbCHClick does not read this property: it finds the code in kChannelTags by the button's
    // index, so the order of sbCH and of the table must agree.
    for (size_t i = 0; i < sbCH.size(); ++i)
        sbCH[i]->setProperty("tag", kChannelTags[i]);
    if (m_main)
        showChannel(m_main->VideoChannel);
    ReadAllRegisters();
}

// Marks the button whose code equals the channel and clears the others: code 0 stands at index 2
// of the table, so CH3 is marked. A code that is not in the table leaves the marks as they were.
void TformAdjTW9903::showChannel(int channel)
{
    const auto it = std::find(kChannelTags.begin(), kChannelTags.end(), channel);
    if (it == kChannelTags.end())
        return;
    for (size_t i = 0; i < sbCH.size(); ++i)
        sbCH[i]->setChecked(kChannelTags[i] == channel);
}

// Runs from the slider's signal and also directly from bUsingDefaultClick. With RegisterAccessBusy
// set it leaves the label alone too, which is why readInto sets the label itself.
void TformAdjTW9903::tbBrightnessChange()
{
    if (RegisterAccessBusy)
        return;
    labelBrightness->setText(QString::number(tbBrightness->value()));
    WriteRegisters(common::TW9903Writes(common::TW9903Control::Brightness, tbBrightness->value()));
}

void TformAdjTW9903::tbContrastChange()
{
    if (RegisterAccessBusy)
        return;
    labelContrast->setText(QString::number(tbContrast->value()));
    // The label was set from the slider one step earlier, so its text parses back to the slider's
    // own position.
    WriteRegisters(common::TW9903Writes(common::TW9903Control::Contrast, labelContrast->text().toInt()));
}

void TformAdjTW9903::tbSaturationChange()
{
    if (RegisterAccessBusy)
        return;
    labelStaturation->setText(QString::number(tbSaturation->value()));
    WriteRegisters(common::TW9903Writes(common::TW9903Control::Saturation, tbSaturation->value()));
}

void TformAdjTW9903::tbHueChange()
{
    if (RegisterAccessBusy)
        return;
    labelHue->setText(QString::number(tbHue->value()));
    WriteRegisters(common::TW9903Writes(common::TW9903Control::Hue, tbHue->value()));
}

// Reads the register, converts the value then held into a slider position, and shows it. When the
// conversion yields nothing, the slider and its label keep what they showed. Callers must have
// RegisterAccessBusy set, or setValue would start a write of the value just read.
void TformAdjTW9903::readInto(uint8_t reg, QSlider* s, QLabel* label)
{
    ReadRegister(reg);
    if (const auto reading = common::TW9903SerialReadBack(reg, Held(reg))) {
        s->setValue(reading->Position);
        label->setText(QString::number(reading->Position));
    }
}

void TformAdjTW9903::ReadAllRegisters()
{
    port().FlushInBuffer();
    port().FlushOutBuffer();
    // The earlier state is put back at the end instead of false: sbCHClick calls this with the
    // flag already set and needs it to stay set until its own last steps.
    const bool wasBusy = RegisterAccessBusy;
    RegisterAccessBusy = true;
    readInto(common::TW9903::Brightness, tbBrightness, labelBrightness);
    readInto(common::TW9903::Contrast, tbContrast, labelContrast);
    // This reading moves no slider; the saturation slider takes its position from the second
    // register, read next.
    ReadRegister(common::TW9903::Saturation);
    readInto(common::TW9903::SaturationSecond, tbSaturation, labelStaturation);
    readInto(common::TW9903::Hue, tbHue, labelHue);
    RegisterAccessBusy = wasBusy;
}

void TformAdjTW9903::bUsingDefaultClick()
{
    bUsingDefault->setEnabled(false);
    bExit->setEnabled(false);
    // Its writes belong to the input shown: no switch runs among them.
    setChannelButtonsEnabled(false);
    WaitMs(kDefaultPauseMs);
    const auto& d = common::TW9903DefaultPositions;
    // Paired by index with the positions below, so a change of order in one array needs the same
    // change in the other.
    const std::array<std::pair<QSlider*, void (TformAdjTW9903::*)()>, 4> steps{{
        {tbBrightness, &TformAdjTW9903::tbBrightnessChange},
        {tbContrast, &TformAdjTW9903::tbContrastChange},
        {tbSaturation, &TformAdjTW9903::tbSaturationChange},
        {tbHue, &TformAdjTW9903::tbHueChange},
    }};
    const std::array<int, 4> positions{d.Brightness, d.Contrast, d.Saturation, d.Hue};
    for (size_t i = 0; i < steps.size(); ++i) {
        // setValue emits valueChanged just when the position changes. The direct handler call that
        // follows makes sure the default is written even if the slider already stands on it.
        steps[i].first->setValue(positions[i]);
        (this->*steps[i].second)();
        WaitMs(kDefaultPauseMs);
    }
    setChannelButtonsEnabled(true);
    bUsingDefault->setEnabled(true);
    bExit->setEnabled(true);
}

void TformAdjTW9903::setChannelButtonsEnabled(bool enabled)
{
    for (QPushButton* b : sbCH)
        b->setEnabled(enabled);
}

void TformAdjTW9903::writesDone()
{
    // A click that came while the slider's writes ran switches now, from the
    // event loop, once every write of that input has gone out.
    if (m_pendingChannel)
        QMetaObject::invokeMethod(this, [this] { runPendingSwitch(); }, Qt::QueuedConnection);
}

void TformAdjTW9903::runPendingSwitch()
{
    // Emptied before sbCHClick is called, since that method would take a button still stored here
    // for a waiting click and put the switch off again.
    QPushButton* sender = std::exchange(m_pendingChannel, nullptr);
    if (sender && !StopRequested)
        sbCHClick(sender);
    else
        setChannelButtonsEnabled(true);
}

void TformAdjTW9903::sbCHClick(QPushButton* sender)
{
    const auto it = std::find(sbCH.begin(), sbCH.end(), sender);
    if (!sender || it == sbCH.end())
        return;
    // A click in the pause after a register write: the writes of the run
    // under way (and those queued behind it) are meant for the input shown,
    // so the switch waits for them. Run inside their pause, it would hand
    // them to the new input.
    if (writing() || m_pendingChannel) {
        // The first click wins: a later one does not replace the button already waiting.
        if (!m_pendingChannel)
            m_pendingChannel = sender;
        setChannelButtonsEnabled(false);
        return;
    }
    // Stays set through the waits and the reading of the new input, so no slider movement in that
    // time becomes a register write.
    RegisterAccessBusy = true;
    setExchanging(true);
    bExit->setEnabled(false);
    bUsingDefault->setEnabled(false);
    // One switch at a time: its waits handle clicks. The sliders wait for
    // the new input's values.
    setChannelButtonsEnabled(false);
    setAdjustersEnabled(false);
    // Stopped ahead of the waits below, so that it cannot fire in the middle of the switch.
    timerReSend.stop();
    StopRequest(port(), false);
    // Bytes that still arrive during this pause are thrown away by the flushes after it; flushing
    // first would leave them to mix with the answers of the switch.
    WaitMs(kChannelSwitchPauseMs);
    port().FlushInBuffer();
    port().FlushOutBuffer();
    showByteCount(0);
    // The button's index selects the code: CH1 is index 0 and gives 2, CH4 is index 3 and gives 1.
    const int tag = kChannelTags[size_t(it - sbCH.begin())];
    if (m_main) {
        // The transfer is handed the main window, so the new code has to be stored there before
        // the call. If the transfer fails the old code returns, and showChannel then marks the
        // input that is still in force.
        const uint8_t remembered = m_main->VideoChannel;
        m_main->VideoChannel = uint8_t(tag);
        if (!TransferVideoChannel(*m_main, kWrite))
            m_main->VideoChannel = remembered;
        showChannel(m_main->VideoChannel);
    }
    ReadAllRegisters();
    setChannelButtonsEnabled(true);
    setAdjustersEnabled(true);
    bUsingDefault->setEnabled(true);
    bExit->setEnabled(true);
    // Cleared after the sliders have their new positions; from here on moving one writes to the
    // register again.
    RegisterAccessBusy = false;
    setExchanging(false);
    resumePreview();
}

}  // namespace serialsetup
