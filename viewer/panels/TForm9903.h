#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/LangFile.h"
#include "common/RegisterMaps.h"
#include "platform/SkinnedForm.h"

class QLabel;
class QSlider;
class QTimer;

namespace platform {
class ImageButton;
}

namespace viewer::panels {

// The TW9903 decoder panel of a four-channel server or a Duskhare camera:
// brightness, contrast, saturation and hue, each a slider of 0 to 100. It
// has no socket of its own: its requests go out through the main window's
// viewing socket, and the main window hands it the camera's register
// replies.
class TForm9903 : public platform::SkinnedForm {
    Q_OBJECT
    Q_DISABLE_COPY(TForm9903)
public:
    explicit TForm9903(QWidget* parent = nullptr);

    // Applies a register value (reply code 0x41) or a write acknowledgement
    // (0x44), which echoes register and value, to the sliders: register in
    // byte 15, value in byte 16. Datagrams shorter than that are dropped.
    void HandleRegisterValue(std::span<const uint8_t> datagram);
    // Both send nothing until the main window has set PanelHost and
    // PanelPort; they aim the viewing socket at that camera.
    void SendReadRegister(uint8_t Register);
    void SendWriteRegister(uint8_t Register, uint8_t Value);
    // Asks for every decoder register the panel shows.
    void ReadAllRegisters();
    // Writes LastWrite again with the supervisor password as it stands now:
    // the main window's answer when the camera refused a write for want of
    // it.
    void SendLastWriteAgain();

    // Handlers.
    void FormShow();
    void tbBrightnessChange();
    void tbContrastChange();
    void tbSaturationChange();
    void tbHueChange();
    void timerReSendTimer();
    void timerMuteTimer();
    void DefualtfcImageBtnClick();
    void ExitfcImageBtnClick();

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
    // The last register write the panel made.
    std::optional<common::RegisterWrite> LastWrite;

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
    platform::ImageButton* DefualtfcImageBtn;
    platform::ImageButton* ExitfcImageBtn;
    // Re-reads unanswered registers every second while the panel is shown.
    QTimer* timerReSend;
    // Ends the quiet spell after a read-back, during which the sliders'
    // handlers write nothing.
    QTimer* timerMute;

    // The saturation the panel always writes, whatever the slider is given.
    static constexpr int HeldSaturation = 75;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Widens the captions to their language's texts, and ties each to its
    // slider.
    void FitCaptions();
    void sendWrites(const common::RegisterWrites& writes);
    void sendToPanelCamera(std::span<const uint8_t> request);
    void applySignedOrContrast(uint8_t reg, uint8_t value);

    common::LangFile LangFile_;
};

}  // namespace viewer::panels
