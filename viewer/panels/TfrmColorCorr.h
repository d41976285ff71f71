#pragma once

#include "viewer/panels/ColorAdjustDialog.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace viewer::panels {

// The sensor adjustment dialog of the single-camera models: brightness,
// contrast, saturation, sharpness, hue, backlight and exposure sliders, the
// two Auto boxes, the flicker choice and Default, each an OV7620 register
// write. The main window builds it for each use, with CameraHost,
// CameraPort and SupervisorPassword set, and shows it modally.
class TfrmColorCorr : public ColorAdjustDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmColorCorr)
public:
    explicit TfrmColorCorr(QWidget* owner);

    QSlider* tbBrightness;
    QSlider* tbContrast;
    QSlider* tbSaturation;
    QSlider* tbSharpness;
    QSlider* tbHue;
    QSlider* tbBacklight;
    QSlider* tbExposure;
    QLabel* labBrightness;
    QLabel* labContrast;
    QLabel* labSaturation;
    QLabel* labSharpness;
    QLabel* labHue;
    QLabel* labBacklight;
    QLabel* labExposure;
    QLabel* labelBrightness;
    QLabel* labelContrast;
    QLabel* labelSaturation;
    QLabel* labelSharpness;
    QLabel* labelHue;
    QLabel* labelBackLight;
    QLabel* labelExposure;
    QLabel* labelFlick;
    QCheckBox* cbBrightness;
    QCheckBox* cbExposure;
    QGroupBox* rgFlick;
    QButtonGroup* rgFlickItems;  // ids 0 "50 Hz", 1 "60 Hz"

    void cbBrightnessClick(bool checked);
    void cbExposureClick(bool checked);
    void rgFlickClick(int index, bool checked);
    void cbDefaultClick(bool checked);

protected:
    std::vector<uint8_t> ReadRegisters() const override;
    void ApplyRegisterValue(uint8_t reg, uint8_t value) override;
    void DisableControls() override;
};

}  // namespace viewer::panels
