#pragma once

#include "serialsetup/SerialPreview.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QSlider;

namespace serialsetup {

// The image sensor's adjustment window of the sensor models: brightness
// and exposure with their automatic modes, contrast, saturation, backlight,
// sharpness, hue and the flicker choice over the serial line, with a live
// preview.
class TformAdjOV7620 : public SerialPreviewWindow {
    Q_OBJECT
public:
    TformAdjOV7620(QWidget* owner, platform::ComPort& port);

    void tbBrightnessChange();
    void tbContrastChange();
    void tbSaturationChange();
    void tbSharpnessChange();
    void tbHueChange();
    void tbBacklightChange();
    void tbExposureChange();
    void cbAutoBrightnessClick();
    void cbAutoExposureClick();
    void rb50HzClick();
    void rb60HzClick();
    void bUsingDefaultClick() override;
    void ReadAllRegisters() override;

    struct Row {
        QLabel* Hint = nullptr;
        QSlider* Slider = nullptr;
        QLabel* Number = nullptr;
    };
    Row Brightness, Contrast, Saturation, Backlight, Exposure, Sharpness, Hue;
    QCheckBox* cbAutoBrightness = nullptr;
    QCheckBox* cbAutoExposure = nullptr;
    QRadioButton* rb50Hz = nullptr;
    QRadioButton* rb60Hz = nullptr;
    QLabel* labelFlickHint = nullptr;

protected:
    void showing() override;

private:
    bool sliderChange(const Row& row);
    void autoBrightnessHandling();
    void flicker(bool sixtyHertz);
    void readInto(uint8_t reg);
};

}  // namespace serialsetup
