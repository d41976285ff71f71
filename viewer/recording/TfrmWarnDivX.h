#pragma once

#include <QDialog>

#include "common/LangFile.h"

class QLabel;
class QPushButton;

namespace viewer::recording {

// Tells the user that the DivX encoder is missing, so AVI recording cannot
// be chosen.
class TfrmWarnDivX : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmWarnDivX)
public:
    explicit TfrmWarnDivX(QWidget* owner);

    void LoadLanguage();

    QLabel* labNoDivX;
    // One line of the language file's rich text: where the encoder comes from.
    QLabel* HTMLabDownLoad;
    QPushButton* Button1;

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::recording
