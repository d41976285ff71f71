#pragma once

#include <QDialog>

#include "common/LangFile.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace viewer::mainwindow {

// The one password prompt of the viewer (dlgPassWord). The caller sets
// PasswordPromptReason and the camera that asks, shows it modally and,
// after OK, takes the text of Password into PublicPassword or
// SupervisorPassword.
class TdlgPassWord : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgPassWord)
public:
    static constexpr int MaxPasswordLength = 8;

    explicit TdlgPassWord(QWidget* owner);

    void FormShow();
    void CancelBtnClick();
    // The camera that asks, as the user knows it; shown until the next
    // prompt names another.
    void ShowCamera(const QString& camera);

    QLabel* labCameraCaption;
    QLabel* labCamera;
    QLabel* labHint;
    QLabel* labMsg;
    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::mainwindow
