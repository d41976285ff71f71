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
    QLabel* LabelProgress;  // names the bar, which shows no text of its own until it runs
    QLabel* Label1;
    QComboBox* ComboBoxFPS;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

protected:
    // Escape and the window's close come here too (QDialog::closeEvent
    // rejects): while a conversion runs they all stop it, and the form
    // closes once the AVI file is finished.
    void reject() override;
    // Centres the form on the screen, not on the browser that opens it.
    void showEvent(QShowEvent* event) override;

private:
    const platform::CompressorSettings m_compressor;
    bool m_converting = false;
    bool m_cancelled = false;
    common::LangFile LangFile_;
};

}  // namespace viewer::recording
