#include "viewer/panels/TForm9903.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "common/Bytes.h"
#include "platform/PumpedWait.h"
#include "platform/Widgets.h"

namespace viewer::panels {

namespace {

constexpr size_t kRegisterOffset = 15;
constexpr size_t kValueOffset = 16;
// Replies and timers that arrive while the sliders settle are handled with
// the handlers still muted.
constexpr int kSettleMs = 200;

QSlider* makeSlider(QWidget* parent, const char* name, const QString& hint)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(0, 100);
    slider->setToolTip(hint);
    return slider;
}

}  // namespace

int TForm9903::SignedPosition(uint8_t value)
{
    const int s = static_cast<int8_t>(value);
    return (s + 128) * 100 / 255;
}

int TForm9903::ContrastPosition(uint8_t value)
{
    return value * 100 / 255;
}

TForm9903::TForm9903(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName("Form9903");
    resize(250, 190);
    tbBrightness = makeSlider(this, "tbBrightness", "Brightness");
    tbContrast = makeSlider(this, "tbContrast", "Contrast ");
    tbSaturation = makeSlider(this, "tbSaturation", "Saturation");
    tbSaturation->setEnabled(false);
    tbHue = makeSlider(this, "tbHue", "Hue");
    labelBrightness = platform::plainLabel(this, "labelBrightness", "0");
    labelContrast = platform::plainLabel(this, "labelContrast", "0");
    labelSaturation = platform::plainLabel(this, "labelSaturation", "0");
    labelHue = platform::plainLabel(this, "labelHue", "0");
    Label1 = platform::plainLabel(this, "Label1", "Brightness :");
    Label2 = platform::plainLabel(this, "Label2", "Contrast :");
    Label4 = platform::plainLabel(this, "Label4", "Saturation : ");
    Label3 = platform::plainLabel(this, "Label3", "Hue : ");
    DefualtfcImageBtn = new QToolButton(this);
    DefualtfcImageBtn->setObjectName("DefualtfcImageBtn");
    DefualtfcImageBtn->setText("Defualt");
    ExitfcImageBtn = new QToolButton(this);
    ExitfcImageBtn->setObjectName("ExitfcImageBtn");
    ExitfcImageBtn->setText("Exit");
    timerReSend = new QTimer(this);
    timerReSend->setObjectName("timerReSend");
    timerReSend->setInterval(1000);

    auto* grid = new QGridLayout(this);
    int row = 0;
    for (auto [caption, slider, number] : {std::tuple{Label1, tbBrightness, labelBrightness},
                                           std::tuple{Label2, tbContrast, labelContrast},
                                           std::tuple{Label4, tbSaturation, labelSaturation},
                                           std::tuple{Label3, tbHue, labelHue}}) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(number, row, 2);
        ++row;
    }
    grid->addWidget(DefualtfcImageBtn, row, 0);
    grid->addWidget(ExitfcImageBtn, row, 2);

    common::LoadLanguage(LangFile_, {common::LangItem::text(Label1, 499), common::LangItem::text(Label2, 500),
                             common::LangItem::text(Label3, 501), common::LangItem::text(Label4, 502),
                             common::LangItem::text(DefualtfcImageBtn, 428), common::LangItem::text(ExitfcImageBtn, 430)});
}

void TForm9903::HandleRegisterValue(std::span<const uint8_t> datagram)
{
    const common::ByteReader reply(datagram);
    if (!reply.has(kValueOffset, 1))
        return;
    const uint8_t reg = reply.u8(kRegisterOffset);
    const uint8_t value = reply.u8(kValueOffset);
    // The reply code is not looked at: an acknowledged write moves the
    // slider as a value read does.
    switch (reg) {
    case RegBrightness:
    case RegHue: {
        Muted = true;
        const int position = SignedPosition(value);
        QSlider* slider = reg == RegBrightness ? tbBrightness : tbHue;
        QLabel* label = reg == RegBrightness ? labelBrightness : labelHue;
        slider->setValue(position);
        // Written positions read back one lower for negative values; the
        // number shown makes up for it.
        label->setText(QString::number(position + (value >= 0x80 ? 1 : 0)));
        (reg == RegBrightness ? BrightnessAnswered : HueAnswered) = true;
        break;
    }
    case RegContrast: {
        Muted = true;
        const int position = ContrastPosition(value);
        tbContrast->setValue(position);
        labelContrast->setText(QString::number(position + 1));
        ContrastAnswered = true;
        break;
    }
    case RegSaturation:
        // Saturation is held at a fixed position; its value is not shown.
        Muted = true;
        SaturationAnswered = true;
        break;
    case RegSaturationPair:
        Muted = true;
        break;
    default:
        break;
    }
    platform::pumpFor(kSettleMs);
    Muted = false;
}

}  // namespace viewer::panels
