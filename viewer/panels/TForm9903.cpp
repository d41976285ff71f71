#include "viewer/panels/TForm9903.h"

#include <algorithm>

#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>

#include "common/Bytes.h"
#include "platform/Application.h"
#include "platform/ImageButton.h"
#include "platform/Widgets.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/panels/Docking.h"
#include "viewer/panels/PanelFaces.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/panels/TFormDuskhare.h"

namespace viewer::panels {

using common::TW9903Control;
namespace TW9903 = common::TW9903;

namespace {

constexpr size_t kRegisterOffset = 15;
constexpr size_t kValueOffset = 16;
// Replies that come in while the sliders settle after a read-back are
// applied without being written back.
constexpr int kSettleMs = 200;
constexpr int kReSendMs = 1000;
// The rows: captions from the left edge, sliders up to the numbers.
constexpr int kCaptionLeft = 18;
constexpr int kCaptionWidth = 76;
constexpr int kSliderRight = 200;
constexpr int kSmallestSlider = 60;

QSlider* makeSlider(QWidget* parent, const char* name, const QString& hint, int row)
{
    auto* slider = platform::named(new QSlider(Qt::Horizontal, parent), name);
    slider->setRange(0, common::TW9903MaxPosition);
    slider->setToolTip(hint);
    slider->setGeometry(94, 16 + 32 * row, 106, 24);
    return slider;
}

QLabel* rowLabel(QWidget* parent, const char* name, const QString& text, int row, int x, int width)
{
    QLabel* label = platform::plainLabel(parent, name, text);
    label->setGeometry(x, 16 + 32 * row, width, 24);
    return label;
}

platform::ImageButton* faceButton(QWidget* parent, const char* name, const QString& caption, int x)
{
    auto* button = platform::named(new platform::ImageButton(parent), name);
    button->setText(caption);
    button->setFaces(ButtonFaces(QSize(90, 26)));
    button->move(x, 151);
    return button;
}

}  // namespace

TForm9903::TForm9903(QWidget* parent) : platform::SkinnedForm(parent)
{
    setObjectName("Form9903");
    setFace(DecoderPanelFace(), kFaceKey);
    Label1 = rowLabel(this, "Label1", "Brightness :", 0, 18, 76);
    Label2 = rowLabel(this, "Label2", "Contrast :", 1, 18, 76);
    Label4 = rowLabel(this, "Label4", "Saturation : ", 2, 18, 76);
    Label3 = rowLabel(this, "Label3", "Hue : ", 3, 18, 76);
    tbBrightness = makeSlider(this, "tbBrightness", "Brightness", 0);
    tbContrast = makeSlider(this, "tbContrast", "Contrast ", 1);
    tbSaturation = makeSlider(this, "tbSaturation", "Saturation", 2);
    tbSaturation->setEnabled(false);
    tbHue = makeSlider(this, "tbHue", "Hue", 3);
    labelBrightness = rowLabel(this, "labelBrightness", "0", 0, 206, 30);
    labelContrast = rowLabel(this, "labelContrast", "0", 1, 206, 30);
    labelSaturation = rowLabel(this, "labelSaturation", "0", 2, 206, 30);
    labelHue = rowLabel(this, "labelHue", "0", 3, 206, 30);
    DefualtfcImageBtn = faceButton(this, "DefualtfcImageBtn", "Defualt", 22);
    ExitfcImageBtn = faceButton(this, "ExitfcImageBtn", "Exit", 138);

    timerReSend = platform::named(new QTimer(this), "timerReSend");
    timerReSend->setInterval(kReSendMs);
    timerMute = platform::named(new QTimer(this), "timerMute");
    timerMute->setSingleShot(true);
    timerMute->setInterval(kSettleMs);

    connect(tbBrightness, &QSlider::valueChanged, this, platform::guarded([this] { tbBrightnessChange(); }));
    connect(tbContrast, &QSlider::valueChanged, this, platform::guarded([this] { tbContrastChange(); }));
    connect(tbSaturation, &QSlider::valueChanged, this, platform::guarded([this] { tbSaturationChange(); }));
    connect(tbHue, &QSlider::valueChanged, this, platform::guarded([this] { tbHueChange(); }));
    connect(DefualtfcImageBtn, &QAbstractButton::clicked, this, platform::guarded([this] { DefualtfcImageBtnClick(); }));
    connect(ExitfcImageBtn, &QAbstractButton::clicked, this, platform::guarded([this] { ExitfcImageBtnClick(); }));
    connect(timerReSend, &QTimer::timeout, this, &TForm9903::timerReSendTimer);
    connect(timerMute, &QTimer::timeout, this, &TForm9903::timerMuteTimer);

    common::LoadLanguage(LangFile_, {common::LangItem::text(Label1, 499), common::LangItem::text(Label2, 500),
                             common::LangItem::text(Label3, 501), common::LangItem::text(Label4, 502),
                             common::LangItem::text(DefualtfcImageBtn, 428), common::LangItem::text(ExitfcImageBtn, 430)});
    FitCaptions();
}

void TForm9903::FitCaptions()
{
    // The captions take what their language needs; the sliders the rest of
    // the row up to the numbers.
    const std::pair<QLabel*, QSlider*> rows[] = {
        {Label1, tbBrightness}, {Label2, tbContrast}, {Label4, tbSaturation}, {Label3, tbHue}};
    int caption = kCaptionWidth;
    for (const auto& row : rows)
        caption = std::max(caption, row.first->fontMetrics().horizontalAdvance(row.first->text()) + 2);
    caption = std::min(caption, kSliderRight - kCaptionLeft - kSmallestSlider);
    for (const auto& [label, slider] : rows) {
        label->setBuddy(slider);
        label->resize(caption, label->height());
        const int left = kCaptionLeft + caption;
        slider->setGeometry(left, slider->y(), kSliderRight - left, slider->height());
    }
}

// ---------------------------------------------------------------- sending

void TForm9903::sendToPanelCamera(std::span<const uint8_t> request)
{
    if (link::MainWindowServices* server = link::formServer)
        server->ViewingSocket().Send(PanelHost, PanelPort, request);
}

void TForm9903::SendReadRegister(uint8_t Register)
{
    sendToPanelCamera(link::BuildReadRegisterRequest(Register));
}

void TForm9903::SendWriteRegister(uint8_t Register, uint8_t Value)
{
    LastWrite = common::RegisterWrite{Register, Value};
    sendToPanelCamera(link::BuildWriteRegisterRequest(Register, Value, link::SupervisorPassword));
}

void TForm9903::SendLastWriteAgain()
{
    if (LastWrite)
        SendWriteRegister(LastWrite->Register, LastWrite->Value);
}

void TForm9903::sendWrites(const common::RegisterWrites& writes)
{
    for (const common::RegisterWrite& w : writes)
        SendWriteRegister(w.Register, w.Value);
}

void TForm9903::ReadAllRegisters()
{
    const bool wasMuted = Muted;
    Muted = true;
    for (uint8_t reg : {TW9903::Brightness, TW9903::Contrast, TW9903::Saturation, TW9903::SaturationSecond,
                        TW9903::Hue})
        SendReadRegister(reg);
    BrightnessAnswered = ContrastAnswered = SaturationAnswered = HueAnswered = false;
    Muted = wasMuted;
}

void TForm9903::timerReSendTimer()
{
    // 0x14 is asked once with the others and never again: it shows nothing.
    const std::pair<bool, uint8_t> asks[] = {{BrightnessAnswered, TW9903::Brightness},
                                             {ContrastAnswered, TW9903::Contrast},
                                             {SaturationAnswered, TW9903::Saturation},
                                             {HueAnswered, TW9903::Hue}};
    for (auto [answered, reg] : asks)
        if (!answered)
            SendReadRegister(reg);
}

// ---------------------------------------------------------------- sliders

void TForm9903::tbBrightnessChange()
{
    if (Muted)
        return;
    labelBrightness->setText(QString::number(tbBrightness->value()));
    sendWrites(common::TW9903Writes(TW9903Control::Brightness, tbBrightness->value()));
}

void TForm9903::tbContrastChange()
{
    if (Muted)
        return;
    labelContrast->setText(QString::number(tbContrast->value()));
    sendWrites(common::TW9903Writes(TW9903Control::Contrast, tbContrast->value()));
}

void TForm9903::tbSaturationChange()
{
    if (Muted)
        return;
    // Whatever position the slider is given, the camera gets the held one.
    // Moving the slider back runs this handler once more, inside this run.
    tbSaturation->setValue(HeldSaturation);
    labelSaturation->setText(QString::number(HeldSaturation));
    sendWrites(common::TW9903Writes(TW9903Control::Saturation, HeldSaturation));
}

void TForm9903::tbHueChange()
{
    if (Muted)
        return;
    labelHue->setText(QString::number(tbHue->value()));
    sendWrites(common::TW9903Writes(TW9903Control::Hue, tbHue->value()));
}

// -------------------------------------------------------------- read-back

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
    case TW9903::Brightness:
    case TW9903::Contrast:
    case TW9903::Hue:
        applySignedOrContrast(reg, value);
        break;
    case TW9903::Saturation:
        // Saturation is held at a fixed position; its value is not shown.
        Muted = true;
        SaturationAnswered = true;
        break;
    case TW9903::SaturationSecond:
        Muted = true;
        break;
    default:
        break;
    }
    // A single-shot timer, restarted by each reply, rather than a wait: a
    // slider drag brings a reply per step, and nested waits would pile up.
    timerMute->start();
}

void TForm9903::applySignedOrContrast(uint8_t reg, uint8_t value)
{
    // The rounding inverse, so that a position written comes back as itself
    // and the number shown is the slider's.
    const auto reading = common::TW9903RoundedReadBack(reg, value);
    if (!reading)
        return;
    QSlider* slider = reg == TW9903::Brightness ? tbBrightness : reg == TW9903::Contrast ? tbContrast : tbHue;
    QLabel* label = reg == TW9903::Brightness ? labelBrightness : reg == TW9903::Contrast ? labelContrast : labelHue;
    bool& answered = reg == TW9903::Brightness ? BrightnessAnswered : reg == TW9903::Contrast ? ContrastAnswered : HueAnswered;
    Muted = true;
    slider->setValue(reading->Position);
    label->setText(QString::number(reading->Position));
    answered = true;
}

void TForm9903::timerMuteTimer()
{
    Muted = false;
}

// ---------------------------------------------------------------- buttons

void TForm9903::DefualtfcImageBtnClick()
{
    const common::TW9903Positions defaults = common::TW9903DefaultPositions;
    // Each slider is moved (its handler runs when it moves) and its handler
    // runs once more, so the camera gets the default even when the slider
    // already showed it.
    tbBrightness->setValue(defaults.Brightness);
    tbBrightnessChange();
    tbContrast->setValue(defaults.Contrast);
    tbContrastChange();
    tbSaturation->setValue(defaults.Saturation);
    tbSaturationChange();
    tbHue->setValue(defaults.Hue);
    tbHueChange();
}

void TForm9903::ExitfcImageBtnClick()
{
    if (ChannelForm)
        ChannelForm->move(DockPoint(66));
    close();
}

// ------------------------------------------------------------- lifecycle

void TForm9903::FormShow()
{
    const QPoint dock = DockPoint(66);
    move(dock);
    if (ChannelForm && ChannelForm->isVisible())
        ChannelForm->move(dock.x() + frameGeometry().width() + 1, dock.y());
    if (FormDuskhare && FormDuskhare->isVisible())
        FormDuskhare->move(dock.x(), y() + frameGeometry().height() + 1);
    ReadAllRegisters();
    timerReSend->start();
}

void TForm9903::showEvent(QShowEvent* event)
{
    SkinnedForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm9903::hideEvent(QHideEvent* event)
{
    SkinnedForm::hideEvent(event);
    // Hidden, the panel would keep aiming the viewing socket at a camera the
    // user may have left, and the live pictures would follow it there.
    if (!event->spontaneous())
        timerReSend->stop();
}

}  // namespace viewer::panels
