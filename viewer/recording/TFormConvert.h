#pragma once

#include <filesystem>

#include <QDialog>

#include "common/LangFile.h"
#include "platform/AviCodecs.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace viewer::recording {

// Converts one alarm recording into an AVI file beside it at the frame rate
// the user picks.
class TFormConvert : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TFormConvert)
public:
    // `compressor`: the browser's settings as the form is made.
    TFormConvert(QWidget* owner, const platform::CompressorSettings& compressor);

    std::filesystem::path SourcePath;

    void ButtonOkClick();
    void ButtonCancelClick();

    QProgressBar* fcProgressBar;
    QLabel* Label1;
    QComboBox* ComboBoxFPS;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    const platform::CompressorSettings m_compressor;
    common::LangFile LangFile_;
};

}  // namespace viewer::recording
