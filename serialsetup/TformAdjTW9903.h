#pragma once

#include <array>

#include "serialsetup/SerialPreview.h"

class QLabel;
class QSlider;
class QPushButton;

namespace serialsetup {

class TformMain;

// The video decoder's adjustment window of the four-input models:
// brightness, contrast, saturation and hue over the serial line, with a live
// preview of the chosen input and the four input buttons.
class TformAdjTW9903 : public SerialPreviewWindow {
    Q_OBJECT
public:
    // `owner` is the main window, whose video channel the input buttons
    // switch; any other owner leaves them without a channel write.
    TformAdjTW9903(QWidget* owner, platform::ComPort& port);

    void tbBrightnessChange();
    void tbContrastChange();
    void tbSaturationChange();
    void tbHueChange();
    void bUsingDefaultClick() override;
    void sbCHClick(QPushButton* sender);
    void ReadAllRegisters() override;

    QSlider* tbBrightness = nullptr;
    QSlider* tbContrast = nullptr;
    QSlider* tbSaturation = nullptr;
    QSlider* tbHue = nullptr;
    QLabel* labelBrightness = nullptr;
    QLabel* labelContrast = nullptr;
    QLabel* labelStaturation = nullptr;
    QLabel* labelHue = nullptr;
    std::array<QPushButton*, 4> sbCH{};

protected:
    void showing() override;
    void writesDone() override;

private:
    void readInto(uint8_t reg, QSlider* slider, QLabel* label);
    void showChannel(int channel);
    void setChannelButtonsEnabled(bool enabled);
    void runPendingSwitch();

    TformMain* m_main = nullptr;
    QPushButton* m_pendingChannel = nullptr;  // clicked while writes ran
};

}  // namespace serialsetup
