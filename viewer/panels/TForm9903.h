#pragma once

#include <array>
#include <cstdint>
#include <span>

#include <QWidget>

#include "common/LangFile.h"

class QLabel;
class QSlider;
class QTimer;
class QToolButton;

namespace viewer::panels {

// The TW9903 decoder panel of a four-channel server or a Duskhare camera:
// brightness, contrast, saturation and hue, each a slider of 0 to 100. Its
// requests go out through the main window's viewing socket, and the main
// window hands it the camera's register replies.
class TForm9903 : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TForm9903)
public:
    // The decoder's registers that the panel drives.
    enum Register : uint8_t {
        RegBrightness = 0x10,
        RegContrast = 0x11,
        RegSaturation = 0x13,
        RegSaturationPair = 0x14,
        RegHue = 0x15,
    };

    explicit TForm9903(QWidget* parent = nullptr);

    // Applies a register value (reply code 0x41) or a write acknowledgement
    // (0x44), which echoes register and value, to the sliders: register in
    // byte 15, value in byte 16. Datagrams shorter than that are dropped.
    void HandleRegisterValue(std::span<const uint8_t> datagram);

    // The camera the panel talks to; empty and 0 until the main window sets
    // them.
    QString PanelHost;
    int PanelPort = 0;
    // While set, the slider change handlers do nothing.
    bool Muted = false;
    bool BrightnessAnswered = false;
    bool ContrastAnswered = false;
    bool SaturationAnswered = false;
    bool HueAnswered = false;

    QSlider* tbBrightness;
    QSlider* tbContrast;
    QSlider* tbSaturation;
    QSlider* tbHue;
    QLabel* labelBrightness;
    QLabel* labelContrast;
    QLabel* labelSaturation;
    QLabel* labelHue;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QToolButton* DefualtfcImageBtn;
    QToolButton* ExitfcImageBtn;
    QTimer* timerReSend;

    // The decoder's brightness and hue registers hold a signed byte:
    // 80..FF are -128..-1. The slider position of such a value.
    static int SignedPosition(uint8_t value);
    static int ContrastPosition(uint8_t value);

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::panels
