/*
 * Presents a camera's image settings as sliders, AUTO boxes and a 50/60 Hz choice, and keeps them
 * in step with the camera's registers. A user's change goes from the control through a mapping
 * function in common to WriteRegisters; a reading goes the other way, from ReadRegister through
 * readInto() to the control. RegisterAccessBusy separates the two directions: it is set while the
 * registers are read, and the change handlers return early then, so values just read are not
 * written back. Showing the window sets the texts and then reads the registers.
 */
#include "serialsetup/TformAdjOV7620.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "common/SerialRegisterMaps.h"
#include "serialsetup/FieldLabels.h"
#include "serialsetup/StringTable.h"

namespace serialsetup {

namespace {

using common::OV7620Control;
namespace reg = common::OV7620;

constexpr int kDefaultPauseMs = 50;

void setRowEnabled(const TformAdjOV7620::Row& row, bool enabled)
{
    // The caption, slider and number go grey together, which shows that the automatic mode has
    // taken the setting over. A disabled slider still accepts setValue() from code.
    row.Hint->setEnabled(enabled);
    row.Slider->setEnabled(enabled);
    row.Number->setEnabled(enabled);
}

void setRow(const TformAdjOV7620::Row& row, int position)
{
    row.Slider->setValue(position);
    // The number is set here because the slider's own handler returns before updating it while a
    // read is in progress.
    row.Number->setText(QString::number(position));
}

}  // namespace

TformAdjOV7620::TformAdjOV7620(QWidget* owner, platform::ComPort& port) : SerialPreviewWindow(owner, port)
{
    setObjectName(QStringLiteral("formAdjOV7620"));
    auto* controls = new QWidget(this);
    auto* grid = new QGridLayout(controls);
    grid->setVerticalSpacing(2);
    int r = 0;
    // Adds one grid line and moves r on, so a box that belongs to the line just made goes to r -
    // 1. The range is set before the signal is connected, so building the row cannot trigger a
    // register write.
    const auto row = [&](Row& out, const char* hint, const char* slider, const char* number, OV7620Control c,
                         void (TformAdjOV7620::*change)()) {
        out.Hint = new QLabel(controls);
        out.Hint->setObjectName(QString::fromLatin1(hint));
        out.Slider = new QSlider(Qt::Horizontal, controls);
        out.Slider->setObjectName(QString::fromLatin1(slider));
        out.Slider->setRange(0, common::OV7620MaxPosition(c));
        out.Number = new QLabel(QStringLiteral("0"), controls);
        out.Number->setObjectName(QString::fromLatin1(number));
        out.Number->setMinimumWidth(30);
        grid->addWidget(out.Hint, r, 0);
        grid->addWidget(out.Slider, r, 1);
        grid->addWidget(out.Number, r, 2);
        // Rows with and without an AUTO box keep one pitch.
        grid->setRowMinimumHeight(r, 24);
        // The member pointer is captured by value, since the connection outlives this helper and
        // its parameters.
        connect(out.Slider, &QSlider::valueChanged, this, [this, change] { (this->*change)(); });
        ++r;
    };
    row(Brightness, "labelBrightnessHint", "tbBrightness", "labelBrightness", OV7620Control::Brightness,
        &TformAdjOV7620::tbBrightnessChange);
    cbAutoBrightness = new QCheckBox(controls);
    cbAutoBrightness->setObjectName(QStringLiteral("cbAutoBrightness"));
    grid->addWidget(cbAutoBrightness, r - 1, 3);
    row(Contrast, "lableContrastHint", "tbContrast", "labelContrast", OV7620Control::Contrast,
        &TformAdjOV7620::tbContrastChange);
    row(Saturation, "labelSaturationHint", "tbSaturation", "labelStaturation", OV7620Control::Saturation,
        &TformAdjOV7620::tbSaturationChange);
    row(Backlight, "labelBacklightHint", "tbBacklight", "labelBacklight", OV7620Control::Backlight,
        &TformAdjOV7620::tbBacklightChange);
    row(Exposure, "labelExposureHint", "tbExposure", "labelExposure", OV7620Control::Exposure,
        &TformAdjOV7620::tbExposureChange);
    cbAutoExposure = new QCheckBox(controls);
    cbAutoExposure->setObjectName(QStringLiteral("cbAutoExposure"));
    grid->addWidget(cbAutoExposure, r - 1, 3);
    row(Sharpness, "labelSharpnessHint", "tbSharpness", "labelSharpness", OV7620Control::Sharpness,
        &TformAdjOV7620::tbSharpnessChange);
    row(Hue, "labelHueHint", "tbHue", "labelHue", OV7620Control::Hue, &TformAdjOV7620::tbHueChange);
    // toggled also fires when code changes the box, so the handlers must check RegisterAccessBusy
    // to tell a reading from a click.
    connect(cbAutoBrightness, &QCheckBox::toggled, this, [this] { cbAutoBrightnessClick(); });
    connect(cbAutoExposure, &QCheckBox::toggled, this, [this] { cbAutoExposureClick(); });

    labelFlickHint = new QLabel(controls);
    labelFlickHint->setObjectName(QStringLiteral("labelFlickHint"));
    labelFlickHint->hide();
    rb50Hz = new QRadioButton(QStringLiteral("50 Hz"), controls);
    rb50Hz->setObjectName(QStringLiteral("rb50Hz"));
    rb60Hz = new QRadioButton(QStringLiteral("60 Hz"), controls);
    rb60Hz->setObjectName(QStringLiteral("rb60Hz"));
    // Checked before the signals are connected, so the starting choice sends nothing to the
    // camera.
    rb60Hz->setChecked(true);
    // Switching from one radio button to the other fires toggled on both, once with false and once
    // with true. Acting on true alone gives one set of writes per switch.
    connect(rb50Hz, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rb50HzClick();
    });
    connect(rb60Hz, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rb60HzClick();
    });
    auto* flickerRow = new QHBoxLayout;
    flickerRow->setSpacing(12);
    flickerRow->addWidget(rb50Hz);
    flickerRow->addWidget(rb60Hz);
    flickerRow->addStretch();
    grid->addLayout(flickerRow, r++, 0, 1, 4);
    buildFrame(controls, 653);
    setCommonTexts();
}

void TformAdjOV7620::showing()
{
    // The texts first: the window is on screen while the reads wait.
    setCommonTexts();
    cbAutoBrightness->setText(LoadStr(1602));
    cbAutoExposure->setText(LoadStr(1602));
    Brightness.Hint->setText(LoadStr(1603));
    Contrast.Hint->setText(LoadStr(1604));
    Saturation.Hint->setText(LoadStr(1605));
    Backlight.Hint->setText(LoadStr(1606));
    Exposure.Hint->setText(LoadStr(1607));
    Sharpness.Hint->setText(LoadStr(1608));
    Hue.Hint->setText(LoadStr(1609));
    labelFlickHint->setText(LoadStr(1610));
    for (const Row* row : {&Brightness, &Contrast, &Saturation, &Backlight, &Exposure, &Sharpness, &Hue})
        TieLabel(row->Hint, {row->Slider});
    // Comes last because it replaces the controls' starting positions with the camera's values.
    ReadAllRegisters();
}

// The common first half of the slider handlers: it refreshes the number and tells the caller
// whether to write. False means that the position came from a register read, so neither the number
// nor the camera is touched here.
bool TformAdjOV7620::sliderChange(const Row& row)
{
    if (RegisterAccessBusy)
        return false;
    row.Number->setText(QString::number(row.Slider->value()));
    return true;
}

// Like the six slider handlers after it, this passes the slider position to the mapping function,
// which decides what register writes that position needs. The slider's range comes from
// OV7620MaxPosition for the same control, so the two must stay matched.
void TformAdjOV7620::tbBrightnessChange()
{
    if (sliderChange(Brightness))
        WriteRegisters(common::OV7620SerialWrites(OV7620Control::Brightness, Brightness.Slider->value()));
}

void TformAdjOV7620::tbContrastChange()
{
    if (sliderChange(Contrast))
        WriteRegisters(common::OV7620SerialWrites(OV7620Control::Contrast, Contrast.Slider->value()));
}

void TformAdjOV7620::tbSaturationChange()
{
    if (sliderChange(Saturation))
        WriteRegisters(common::OV7620SerialWrites(OV7620Control::Saturation, Saturation.Slider->value()));
}

void TformAdjOV7620::tbSharpnessChange()
{
    if (sliderChange(Sharpness))
        WriteRegisters(common::OV7620SerialWrites(OV7620Control::Sharpness, Sharpness.Slider->value()));
}

void TformAdjOV7620::tbHueChange()
{
    if (sliderChange(Hue))
        WriteRegisters(common::OV7620SerialWrites(OV7620Control::Hue, Hue.Slider->value()));
}

void TformAdjOV7620::tbBacklightChange()
{
    if (sliderChange(Backlight))
        WriteRegisters(common::OV7620SerialWrites(OV7620Control::Backlight, Backlight.Slider->value()));
}

void TformAdjOV7620::tbExposureChange()
{
    if (sliderChange(Exposure))
        WriteRegisters(common::OV7620SerialWrites(OV7620Control::Exposure, Exposure.Slider->value()));
}

void TformAdjOV7620::autoBrightnessHandling()
{
    const bool on = cbAutoBrightness->isChecked();
    // The slider position goes along with the on/off value, so the mapping has the manual
    // brightness at hand when the automatic mode is switched.
    WriteRegisters(common::OV7620SerialWrites(OV7620Control::AutoBrightness, on ? 1 : 0, Brightness.Slider->value()));
    setRowEnabled(Brightness, !on);
}

void TformAdjOV7620::cbAutoBrightnessClick()
{
    if (!RegisterAccessBusy)
        autoBrightnessHandling();
}

void TformAdjOV7620::cbAutoExposureClick()
{
    // Also covers readInto(), whose setChecked() ends up here; that function enables or disables
    // the row itself.
    if (RegisterAccessBusy)
        return;
    const bool on = cbAutoExposure->isChecked();
    WriteRegisters(common::OV7620SerialWrites(OV7620Control::AutoExposure, on ? 1 : 0, Exposure.Slider->value()));
    setRowEnabled(Exposure, !on);
}

void TformAdjOV7620::flicker(bool sixtyHertz)
{
    if (RegisterAccessBusy)
        return;
    // The flicker writes are built from the brightness state as well as the frequency, so both
    // brightness controls must be up to date before this runs.
    WriteRegisters(common::OV7620SerialFlickerWrites(sixtyHertz, cbAutoBrightness->isChecked(),
                                                     Brightness.Slider->value()));
    setRowEnabled(Brightness, !cbAutoBrightness->isChecked());
}

void TformAdjOV7620::rb50HzClick()
{
    flicker(false);
}

void TformAdjOV7620::rb60HzClick()
{
    flicker(true);
}

// Reads one register and moves the control it stands for. It must run with RegisterAccessBusy set,
// as ReadAllRegisters() does, or the moved control would send its value straight back.
void TformAdjOV7620::readInto(uint8_t r)
{
    ReadRegister(r);
    const auto reading = common::OV7620SerialReadBack(r, Held(r));
    // Some readings yield no control position; the register has still been read, but nothing on
    // screen moves.
    if (!reading)
        return;
    const int p = reading->Position;
    switch (reading->Control) {
    case OV7620Control::Brightness: setRow(Brightness, p); break;
    case OV7620Control::Contrast: setRow(Contrast, p); break;
    case OV7620Control::Saturation: setRow(Saturation, p); break;
    case OV7620Control::Sharpness: setRow(Sharpness, p); break;
    case OV7620Control::Hue: setRow(Hue, p); break;
    case OV7620Control::Backlight: setRow(Backlight, p); break;
    case OV7620Control::Exposure: setRow(Exposure, p); break;
    case OV7620Control::AutoBrightness:
        cbAutoBrightness->setChecked(p != 0);
        // Set here explicitly because the box's click handler does nothing during a read. A
        // position of 0 means automatic mode off, which leaves the slider usable.
        setRowEnabled(Brightness, p == 0);
        break;
    case OV7620Control::AutoExposure:
        cbAutoExposure->setChecked(p != 0);
        setRowEnabled(Exposure, p == 0);
        break;
    // The two buttons share a parent and are auto-exclusive, so checking one clears the other.
    case OV7620Control::Flicker: (p != 0 ? rb60Hz : rb50Hz)->setChecked(true); break;
    }
}

void TformAdjOV7620::ReadAllRegisters()
{
    RegisterAccessBusy = true;
    // The order counts where several readings move the same control, because the last one stays on
    // screen. Exposure and AutoExposure are read twice, so their second readings replace the
    // first.
    for (const uint8_t r : {reg::Brightness, reg::AutoBrightness, reg::Contrast, reg::Saturation, reg::Sharpness,
                            reg::Hue, reg::Backlight, reg::BacklightSecond, reg::BacklightThird, reg::Exposure,
                            reg::AutoExposure, reg::Exposure, reg::AutoExposure, reg::Flicker})
        readInto(r);
    RegisterAccessBusy = false;
}

// Applies a fixed set of positions through the same handlers as user changes, with a pause after
// each step. Those handlers skip their writes while RegisterAccessBusy is set, so the defaults
// reach the camera only when no read is under way.
void TformAdjOV7620::bUsingDefaultClick()
{
    // Both buttons stay off until the last step, so the sequence cannot be started again or left
    // through Exit during a pause.
    bUsingDefault->setEnabled(false);
    bExit->setEnabled(false);
    WaitMs(kDefaultPauseMs);
    // Setting a control runs its handling when the value changes; the
    // explicit run follows all the same.
    const auto slider = [this](const Row& row, int position, void (TformAdjOV7620::*change)()) {
        // With brightness at 100, setValue(128) runs the handler through the signal and the direct
        // call runs it again. With brightness already at 128 the signal stays silent, and the
        // direct call alone sends the value.
        row.Slider->setValue(position);
        (this->*change)();
        WaitMs(kDefaultPauseMs);
    };
    slider(Brightness, 128, &TformAdjOV7620::tbBrightnessChange);
    // Follows the brightness slider because the automatic writes carry its position, now 128. The
    // exposure pair below keeps the same order with 127.
    cbAutoBrightness->setChecked(true);
    cbAutoBrightnessClick();
    WaitMs(kDefaultPauseMs);
    slider(Contrast, 7, &TformAdjOV7620::tbContrastChange);
    slider(Saturation, 176, &TformAdjOV7620::tbSaturationChange);
    slider(Backlight, 0, &TformAdjOV7620::tbBacklightChange);
    slider(Exposure, 127, &TformAdjOV7620::tbExposureChange);
    cbAutoExposure->setChecked(true);
    cbAutoExposureClick();
    WaitMs(kDefaultPauseMs);
    slider(Sharpness, 4, &TformAdjOV7620::tbSharpnessChange);
    slider(Hue, 10, &TformAdjOV7620::tbHueChange);
    // When 60 Hz is already selected, setChecked() fires no signal and the call after it does the
    // sending. By now the AUTO box is checked and brightness is 128, and both go into the flicker
    // writes.
    rb60Hz->setChecked(true);
    rb60HzClick();
    WaitMs(kDefaultPauseMs);
    bUsingDefault->setEnabled(true);
    bExit->setEnabled(true);
}

}  // namespace serialsetup
