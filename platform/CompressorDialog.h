#pragma once

#include <QDialog>

#include "platform/AviCodecs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace platform {

// The system's compressor choice: the compressors AVI files can be written
// with here, and the settings the chosen one takes.
class CompressorDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(CompressorDialog)
public:
    CompressorDialog(QWidget* parent, const CompressorSettings& settings);

    // What the controls say now.
    CompressorSettings settings() const;

    QComboBox* comboCompressor;
    QLabel* labQuality;
    QSlider* sliderQuality;
    QCheckBox* checkKeyFrames;
    QSpinBox* spinKeyFrames;
    QCheckBox* checkDataRate;
    QSpinBox* spinDataRate;  // KB per second
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void compressorChanged();
    std::vector<AviCompressor> m_compressors;
};

// Shows the compressor choice modally (through the interaction seam) and
// fills `settings` on OK. False, with `settings` unchanged, when cancelled.
bool chooseCompressor(QWidget* parent, CompressorSettings& settings);

}  // namespace platform
