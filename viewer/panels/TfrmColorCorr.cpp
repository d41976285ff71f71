/*
 * Builds the sensor adjustment dialog and translates between its controls and OV7620 register
 * writes. In one direction, ReadRegisters names the registers to read and ApplyRegisterValue turns
 * each value into a slider position, a tick or a flicker choice. In the other, a changed control
 * emits its Qt signal, and the connected handler or slider binding passes the matching writes to
 * Queue. Both directions meet in the widgets, so moving a control from code runs the same handlers
 * as a user's click. The constructor must therefore create and connect the controls before it
 * calls Open.
 */
#include "viewer/panels/TfrmColorCorr.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "platform/Keyboard.h"
#include "platform/Widgets.h"

namespace viewer::panels {

namespace {

using common::OV7620Control;

// Positions run from 0 to the control's maximum and are not raw register values; OV7620Writes
// turns them into those.
QSlider* MakeSlider(QWidget* parent, const char* name, OV7620Control control)
{
    auto* slider = platform::named(new QSlider(Qt::Horizontal, parent), name);
    slider->setRange(0, common::OV7620MaxPosition(control));
    // Read back after setRange, since the step depends on the new maximum: a slider ending at 15
    // pages by 1, one ending at 16 or more pages by 16.
    slider->setPageStep(slider->maximum() > 15 ? 16 : 1);
    return slider;
}

}  // namespace

TfrmColorCorr::TfrmColorCorr(QWidget* owner) : ColorAdjustDialog(owner, "frmColorCorr")
{
    resize(665, 333);
    QWidget* area = ControlArea;
    tbBrightness = MakeSlider(area, "tbBrightness", OV7620Control::Brightness);
    tbContrast = MakeSlider(area, "tbContrast", OV7620Control::Contrast);
    tbSaturation = MakeSlider(area, "tbSaturation", OV7620Control::Saturation);
    tbSharpness = MakeSlider(area, "tbSharpness", OV7620Control::Sharpness);
    tbHue = MakeSlider(area, "tbHue", OV7620Control::Hue);
    tbBacklight = MakeSlider(area, "tbBacklight", OV7620Control::Backlight);
    tbExposure = MakeSlider(area, "tbExposure", OV7620Control::Exposure);
    labBrightness = platform::plainLabel(area, "labBrightness", "0");
    labContrast = platform::plainLabel(area, "labContrast", "0");
    labSaturation = platform::plainLabel(area, "labSaturation", "0");
    labSharpness = platform::plainLabel(area, "labSharpness", "0");
    labHue = platform::plainLabel(area, "labHue", "0");
    labBacklight = platform::plainLabel(area, "labBacklight", "0");
    labExposure = platform::plainLabel(area, "labExposure", "0");
    labelBrightness = platform::plainLabel(area, "labelBrightness", "Brightness");
    labelContrast = platform::plainLabel(area, "labelContrast", "Contrast");
    labelSaturation = platform::plainLabel(area, "labelSaturation", "Saturation");
    labelSharpness = platform::plainLabel(area, "labelSharpness", "Sharpness");
    labelHue = platform::plainLabel(area, "labelHue", "Hue");
    labelBackLight = platform::plainLabel(area, "labelBackLight", "Backlight");
    labelExposure = platform::plainLabel(area, "labelExposure", "Exposure");
    labelFlick = platform::plainLabel(area, "labelFlick", "Flick");
    cbBrightness = platform::named(new QCheckBox("Auto", area), "cbBrightness");
    cbExposure = platform::named(new QCheckBox("Auto", area), "cbExposure");
    rgFlick = platform::named(new QGroupBox(area), "rgFlick");
    rgFlickItems = new QButtonGroup(rgFlick);
    auto* flickRow = new QHBoxLayout(rgFlick);
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(i == 0 ? "50 Hz" : "60 Hz", rgFlick);
        // The id doubles as the flicker position: rgFlickClick passes it to OV7620Writes, and
        // ApplyRegisterValue looks the button up by it.
        rgFlickItems->addButton(item, i);
        flickRow->addWidget(item);
    }

    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    const std::tuple<QLabel*, QSlider*, QLabel*, QCheckBox*> rows[] = {
        {labelBrightness, tbBrightness, labBrightness, cbBrightness},
        {labelContrast, tbContrast, labContrast, nullptr},
        {labelSaturation, tbSaturation, labSaturation, nullptr},
        {labelSharpness, tbSharpness, labSharpness, nullptr},
        {labelHue, tbHue, labHue, nullptr},
        {labelBackLight, tbBacklight, labBacklight, nullptr},
        {labelExposure, tbExposure, labExposure, cbExposure},
    };
    // Counts the rows filled so far; after the seven slider rows it is 7, which is where the
    // flicker choice goes, spanning columns 1 to 3.
    int row = 0;
    for (const auto& [caption, slider, number, autoBox] : rows) {
        platform::captionFields(caption, {slider});
        grid->addWidget(caption, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(number, row, 2);
        if (autoBox)
            grid->addWidget(autoBox, row, 3);
        ++row;
    }
    grid->addWidget(labelFlick, row, 0);
    grid->addWidget(rgFlick, row, 1, 1, 3);

    // The inner lambda copies `control`, because the slider moves it serves come after this call
    // has returned, when a reference to the parameter would dangle.
    const auto bind = [this](QSlider* slider, QLabel* number, OV7620Control control) {
        BindSlider(slider, number, [control](int p) { return common::OV7620Writes(control, p); });
    };
    bind(tbBrightness, labBrightness, OV7620Control::Brightness);
    bind(tbContrast, labContrast, OV7620Control::Contrast);
    bind(tbSaturation, labSaturation, OV7620Control::Saturation);
    bind(tbSharpness, labSharpness, OV7620Control::Sharpness);
    bind(tbHue, labHue, OV7620Control::Hue);
    bind(tbBacklight, labBacklight, OV7620Control::Backlight);
    bind(tbExposure, labExposure, OV7620Control::Exposure);
    connect(cbBrightness, &QCheckBox::toggled, this, &TfrmColorCorr::cbBrightnessClick);
    connect(cbExposure, &QCheckBox::toggled, this, &TfrmColorCorr::cbExposureClick);
    connect(rgFlickItems, &QButtonGroup::idToggled, this, &TfrmColorCorr::rgFlickClick);
    connect(cbDefault, &QCheckBox::toggled, this, &TfrmColorCorr::cbDefaultClick);

    using common::LangItem;
    common::LoadLanguage(LangFile(), {LangItem::caption(this, 348), LangItem::text(labelBrightness, 349),
                                      LangItem::text(labelContrast, 350), LangItem::text(labelSaturation, 351),
                                      LangItem::text(labelSharpness, 352), LangItem::text(labelHue, 353),
                                      LangItem::text(labelBackLight, 354), LangItem::text(labelExposure, 355),
                                      LangItem::text(labelFlick, 356), LangItem::text(cbBrightness, 357),
                                      LangItem::text(cbExposure, 357), LangItem::text(cbDefault, 358),
                                      LangItem::text(btnOk, 360), LangItem::text(btnCancel, 361)});
    platform::followTheEye(this);
    // Last, once the controls exist and are connected. Called from this constructor and not the
    // base's, so virtual calls made during it reach the overrides below.
    Open();
}

// One register for each of the seven sliders, one for each Auto box and one for the flicker
// choice, ten in all.
std::vector<uint8_t> TfrmColorCorr::ReadRegisters() const
{
    using namespace common::OV7620;
    return {AutoBrightness, Brightness, Contrast, Hue, Saturation, Sharpness, Backlight, AutoExposure, Exposure, Flicker};
}

// Shows a register's value in its control. setValue and setChecked emit only on a real change, so
// a value that matches what is shown runs no handler, while a different one goes through the same
// handlers as user input.
void TfrmColorCorr::ApplyRegisterValue(uint8_t reg, uint8_t value)
{
    if (reg == common::OV7620::Contrast) {
        // Two steps, each queuing its write when it moves the slider: first
        // to the value itself, then to the entry that holds it.
        tbContrast->setValue(std::min<int>(value, tbContrast->maximum()));
        // A value the table does not hold leaves the slider at the first step's position: with a
        // maximum of 15, a value of 200 would stay at 15.
        if (const auto index = common::TableIndex(common::OV7620ContrastTable, value))
            tbContrast->setValue(*index);
        return;
    }
    // An empty result means the register and value match no control, and the dialog stays as it
    // is.
    const auto reading = common::OV7620ReadBack(reg, value);
    if (!reading)
        return;
    const int p = reading->Position;
    switch (reading->Control) {
    case OV7620Control::Brightness:
        tbBrightness->setValue(p);
        break;
    case OV7620Control::AutoBrightness:
        cbBrightness->setChecked(p != 0);
        break;
    // The contrast register has already returned above; the case keeps the switch complete over
    // the controls.
    case OV7620Control::Contrast:
        break;
    case OV7620Control::Saturation:
        tbSaturation->setValue(p);
        break;
    case OV7620Control::Sharpness:
        tbSharpness->setValue(p);
        break;
    case OV7620Control::Hue:
        tbHue->setValue(p);
        break;
    case OV7620Control::Backlight:
        tbBacklight->setValue(p);
        break;
    case OV7620Control::Exposure:
        tbExposure->setValue(p);
        break;
    case OV7620Control::AutoExposure:
        cbExposure->setChecked(p != 0);
        break;
    case OV7620Control::Flicker:
        // Needs a position of 0 or 1, the only ids the group holds.
        rgFlickItems->button(p)->setChecked(true);
        break;
    }
}

// Queues the Auto state together with the slider's current position, then greys out the slider and
// its number while Auto is on.
void TfrmColorCorr::cbBrightnessClick(bool checked)
{
    Queue(common::OV7620Writes(OV7620Control::AutoBrightness, checked, tbBrightness->value()));
    tbBrightness->setEnabled(!checked);
    labBrightness->setEnabled(!checked);
}

void TfrmColorCorr::cbExposureClick(bool checked)
{
    Queue(common::OV7620Writes(OV7620Control::AutoExposure, checked, tbExposure->value()));
    tbExposure->setEnabled(!checked);
    labExposure->setEnabled(!checked);
}

void TfrmColorCorr::rgFlickClick(int index, bool checked)
{
    // Changing the choice emits idToggled twice, once for the button released and once for the one
    // pressed; only the second queues writes.
    if (checked)
        Queue(common::OV7620Writes(OV7620Control::Flicker, index));
}

// Acts on ticking only; clearing the box leaves the registers and controls as they are.
void TfrmColorCorr::cbDefaultClick(bool checked)
{
    if (!checked)
        return;
    // The default set, with the controls it concerns moved between its
    // writes; each move queues that control's own writes as well.
    const auto queue = [this](size_t from, size_t to) {
        // The range is half open: queue(4, 6) sends entries 4 and 5. Together the calls below send
        // entries 0 to 13 once each, in order, so a change to the set's layout must be matched in
        // these bounds.
        const auto& set = common::OV7620DefaultSet;
        Queue(common::RegisterWrites(set.begin() + from, set.begin() + to));
    };
    queue(0, 1);  // auto brightness
    // Disabled here as well as in cbBrightnessClick, because setChecked emits nothing when the box
    // is already ticked and the handler would not run.
    tbBrightness->setEnabled(false);
    labBrightness->setEnabled(false);
    cbBrightness->setChecked(true);
    queue(1, 2);  // contrast
    tbContrast->setValue(7);
    queue(2, 3);  // saturation; its slider stays
    queue(3, 4);  // sharpness
    tbSharpness->setValue(4);
    queue(4, 6);  // hue
    tbHue->setValue(10);
    queue(6, 9);  // backlight
    tbBacklight->setValue(0);
    queue(9, 10);  // auto exposure
    tbExposure->setEnabled(false);
    labExposure->setEnabled(false);
    cbExposure->setChecked(true);
    queue(10, 13);  // 60 Hz; the flicker choice stays as it is
    queue(13, 14);
}

void TfrmColorCorr::DisableControls()
{
    // The element type is spelled out because a braced list mixing slider, label and check box
    // pointers has no common type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{
             tbBrightness, tbContrast, tbSaturation, tbSharpness, tbHue, tbBacklight, tbExposure, labBrightness,
             labContrast, labSaturation, labSharpness, labHue, labBacklight, labExposure, cbBrightness, cbExposure})
        w->setEnabled(false);
}

}  // namespace viewer::panels
