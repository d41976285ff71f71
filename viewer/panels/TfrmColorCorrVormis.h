#pragma once

#include <array>

#include "viewer/panels/ColorAdjustDialog.h"

class QToolButton;

namespace viewer::panels {

// The adjustment dialog of the four-input camera: brightness, contrast,
// saturation and hue of its video decoder on sliders of 0 to 100, and four
// buttons that pick the video input. The main window builds it for each
// use, with CameraHost, CameraPort and SupervisorPassword set, and shows it
// modally.
class TfrmColorCorrVormis : public ColorAdjustDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmColorCorrVormis)
public:
    explicit TfrmColorCorrVormis(QWidget* owner);

    QSlider* tbBrightness;
    QSlider* tbContrast;
    QSlider* tbSaturation;
    QSlider* tbHue;
    QLabel* labBrightness;
    QLabel* labContrast;
    QLabel* labSaturation;
    QLabel* labHue;
    QLabel* labelBrightness;
    QLabel* labelContrast;
    QLabel* labelSaturation;
    QLabel* labelHue;
    // Tags: the input codes the camera expects.
    QToolButton* sbCH1;
    QToolButton* sbCH2;
    QToolButton* sbCH3;
    QToolButton* sbCH4;

    void cbDefaultClick(bool checked);
    void sbCH1Click(QToolButton* sender);

protected:
    std::vector<uint8_t> ReadRegisters() const override;
    void ApplyRegisterValue(uint8_t reg, uint8_t value) override;
    void DisableControls() override;
};

}  // namespace viewer::panels
