/*
 * Lets the user adjust a camera's video decoder and switch its video input. The constructor lays
 * out one slider row per control, binds each slider to a function that turns its position into
 * register writes, and calls Open once everything is wired. Values read from the camera come in
 * through ApplyRegisterValue, which moves the brightness, contrast and hue sliders; slider moves
 * and the Default box go out through the base dialog's queue. The input buttons use Send instead
 * and queue nothing.
 */
#include "viewer/panels/TfrmColorCorrVormis.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "platform/Keyboard.h"
#include "platform/Widgets.h"
#include "viewer/link/Globals.h"

namespace viewer::panels {

namespace {

using common::TW9903Control;

constexpr char kInputCodeProperty[] = "inputCode";

// What Default writes besides moving the contrast slider.
constexpr common::RegisterWrite kDefaultContrast{common::TW9903::Contrast, 0x57};
constexpr common::RegisterWrite kDefaultSaturation{common::TW9903::Saturation, 0xB0};
constexpr int kDefaultContrastPosition = 7;

// The writes of a slider. Saturation goes to 0x13 alone: this camera's
// decoder is never written at 0x14.
common::RegisterWrites SliderWrites(TW9903Control control, int position)
{
    common::RegisterWrites writes = common::TW9903Writes(control, position);
    std::erase_if(writes,
                  [](const common::RegisterWrite& w) { return w.Register == common::TW9903::SaturationSecond; });
    return writes;
}

QSlider* MakeSlider(QWidget* parent, const char* name)
{
    auto* slider = platform::named(new QSlider(Qt::Horizontal, parent), name);
    slider->setRange(0, common::TW9903MaxPosition);
    slider->setPageStep(10);
    return slider;
}

}  // namespace

TfrmColorCorrVormis::TfrmColorCorrVormis(QWidget* owner) : ColorAdjustDialog(owner, "frmColorCorrVormis")
{
    resize(618, 336);
    QWidget* area = ControlArea;
    tbBrightness = MakeSlider(area, "tbBrightness");
    tbContrast = MakeSlider(area, "tbContrast");
    tbSaturation = MakeSlider(area, "tbSaturation");
    tbHue = MakeSlider(area, "tbHue");
    labBrightness = platform::plainLabel(area, "labBrightness", "0");
    labContrast = platform::plainLabel(area, "labContrast", "0");
    labSaturation = platform::plainLabel(area, "labSaturation", "0");
    labHue = platform::plainLabel(area, "labHue", "0");
    labelBrightness = platform::plainLabel(area, "labelBrightness", "Brightness");
    labelContrast = platform::plainLabel(area, "labelContrast", "Contrast");
    labelSaturation = platform::plainLabel(area, "labelSaturation", "Saturation");
    labelHue = platform::plainLabel(area, "labelHue", "Hue");

    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    const std::tuple<QLabel*, QSlider*, QLabel*, TW9903Control> rows[] = {
        {labelBrightness, tbBrightness, labBrightness, TW9903Control::Brightness},
        {labelContrast, tbContrast, labContrast, TW9903Control::Contrast},
        {labelSaturation, tbSaturation, labSaturation, TW9903Control::Saturation},
        {labelHue, tbHue, labHue, TW9903Control::Hue},
    };
    int row = 0;
    // Each pass handles one control from caption to number. `row` ends at 4, which is the grid row
    // the input buttons take below.
    for (const auto& [caption, slider, number, control] : rows) {
        platform::captionFields(caption, {slider});
        grid->addWidget(caption, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(number, row, 2);
        // A copy: clang 14 cannot capture a structured binding.
        const TW9903Control what = control;
        // The control is held by value because the function outlives this pass of the loop and is
        // called for later slider positions.
        BindSlider(slider, number, [what](int p) { return SliderWrites(what, p); });
        ++row;
    }

    auto* inputs = new QHBoxLayout;
    // The table holds the addresses of the members, so the loop can create each button and store
    // it in its own member. The codes do not follow the captions: Channel1 sends 2 and Channel3
    // sends 0.
    const std::pair<QToolButton**, int> buttons[] = {{&sbCH1, 2}, {&sbCH2, 3}, {&sbCH3, 0}, {&sbCH4, 1}};
    int n = 1;
    for (auto [button, code] : buttons) {
        *button = platform::named(new QToolButton(area), QString("sbCH%1").arg(n));
        (*button)->setText(QString("Channel%1").arg(n));
        (*button)->setProperty(kInputCodeProperty, code);
        // The handler keeps the button itself, which lets one method serve all four buttons and
        // read the input code from whichever was clicked.
        QToolButton* b = *button;
        connect(b, &QToolButton::clicked, this, [this, b] { sbCH1Click(b); });
        inputs->addWidget(b);
        ++n;
    }
    grid->addLayout(inputs, row, 0, 1, 3);
    connect(cbDefault, &QCheckBox::toggled, this, &TfrmColorCorrVormis::cbDefaultClick);

    using common::LangItem;
    // The items point at widgets made above and in the base dialog, so this has to follow their
    // creation.
    common::LoadLanguage(LangFile(), {LangItem::caption(this, 348), LangItem::text(labelBrightness, 349),
                                      LangItem::text(labelContrast, 350), LangItem::text(labelSaturation, 351),
                                      LangItem::text(labelHue, 353), LangItem::text(cbDefault, 358),
                                      LangItem::text(btnOk, 360), LangItem::text(btnCancel, 361)});
    platform::followTheEye(this);
    // Called from this constructor's body, not from the base constructor, because virtual calls
    // reach the overrides of this class only once its own construction has begun.
    Open();
}

// SaturationSecond is asked for here although SliderWrites drops any write to it.
std::vector<uint8_t> TfrmColorCorrVormis::ReadRegisters() const
{
    using namespace common::TW9903;
    return {Brightness, Contrast, Hue, Saturation, SaturationSecond};
}

void TfrmColorCorrVormis::ApplyRegisterValue(uint8_t reg, uint8_t value)
{
    // Rounded, so that a position the dialog wrote reads back as itself
    // and the read-back queues nothing new.
    const auto reading = common::TW9903RoundedReadBack(reg, value);
    // An empty result carries no position to show, so the sliders keep theirs.
    if (!reading)
        return;
    switch (reading->Control) {
    case TW9903Control::Brightness:
        tbBrightness->setValue(reading->Position);
        break;
    case TW9903Control::Contrast:
        tbContrast->setValue(reading->Position);
        break;
    case TW9903Control::Hue:
        tbHue->setValue(reading->Position);
        break;
    case TW9903Control::Saturation:
        break;
    }
}

// Acts on ticking alone: clearing the box neither brings back earlier values nor enables the
// brightness slider again.
void TfrmColorCorrVormis::cbDefaultClick(bool checked)
{
    if (!checked)
        return;
    // Brightness stays disabled until the dialog closes; the contrast
    // slider queues its own pair as it moves.
    tbBrightness->setEnabled(false);
    labBrightness->setEnabled(false);
    // Queued separately because a slider that already stands at 7 emits no change on setValue, and
    // the contrast default would then not be written.
    Queue({kDefaultContrast});
    tbContrast->setValue(kDefaultContrastPosition);
    // The saturation slider is not moved, so this call is what queues the default value.
    Queue({kDefaultSaturation});
}

void TfrmColorCorrVormis::sbCH1Click(QToolButton* sender)
{
    // A button without the property would read as 0, which is a real code, that of Channel3. Each
    // button must therefore get its property when it is made.
    const auto code = static_cast<uint8_t>(sender->property(kInputCodeProperty).toInt());
    Send(link::BuildChannelSelectRequest(code, link::SupervisorPassword));
}

// The captions and the four input buttons are not in the list either and keep their state.
void TfrmColorCorrVormis::DisableControls()
{
    // The brightness number is left enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{tbBrightness, tbContrast, tbSaturation, tbHue, labContrast,
                                                      labSaturation, labHue})
        w->setEnabled(false);
}

}  // namespace viewer::panels
