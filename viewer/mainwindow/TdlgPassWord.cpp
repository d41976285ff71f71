/*
 * Prompts for a camera's password. Each time the dialog is opened, showEvent runs FormShow, which
 * empties the edit and picks the hint by the shared PasswordPromptReason, so the reason must be
 * set before the dialog is shown. OK accepts and leaves the text in Password for the caller to
 * read. The Cancel button and Escape both end in CancelBtnClick, which clears the main window's
 * list selection before it rejects.
 */
#include "viewer/mainwindow/TdlgPassWord.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/Widgets.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"

namespace viewer::mainwindow {

using namespace viewer::link;

TdlgPassWord::TdlgPassWord(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgPassWord");
    setWindowTitle("Password Dialog");
    labCameraCaption = new QLabel("Camera:", this);
    labCameraCaption->setTextFormat(Qt::PlainText);
    // A camera's name comes from the camera: never markup.
    labCamera = new QLabel(this);
    labCamera->setObjectName("labCamera");
    labCamera->setTextFormat(Qt::PlainText);
    labHint = new QLabel("Enter password:", this);
    labHint->setTextFormat(Qt::PlainText);
    labMsg = new QLabel("Browsing will cause camera to temporarily stop trigger functions!", this);
    labMsg->setTextFormat(Qt::PlainText);
    labMsg->hide();
    Password = new QLineEdit(this);
    Password->setObjectName("Password");
    Password->setEchoMode(QLineEdit::Password);
    // The edit cuts longer input to this length, pasted text included.
    Password->setMaxLength(MaxPasswordLength);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);

    auto* column = new QVBoxLayout(this);
    auto* camera = new QHBoxLayout;
    camera->addWidget(labCameraCaption);
    camera->addWidget(labCamera, 1);
    column->addLayout(camera);
    column->addWidget(labHint);
    column->addWidget(Password);
    column->addWidget(labMsg);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    column->addLayout(buttons);
    // The dialog keeps to its layout's size, so it grows when FormShow shows labMsg and shrinks
    // again when that is hidden.
    column->setSizeConstraint(QLayout::SetFixedSize);
    labHint->setBuddy(Password);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Connected to CancelBtnClick rather than straight to reject, which would leave the list row
    // selected.
    connect(CancelBtn, &QPushButton::clicked, this, platform::guarded([this] { CancelBtnClick(); }));

    common::LoadLanguage(LangFile_, {common::LangItem::caption(this, 6), common::LangItem::text(labCameraCaption, 9311),
                                     common::LangItem::text(labHint, 7),
                             common::LangItem::text(labMsg, 10), common::LangItem::text(OKBtn, 360),
                             common::LangItem::text(CancelBtn, 361)});
    platform::keepTitleShown(this);
}

void TdlgPassWord::showEvent(QShowEvent* event)
{
    // A spontaneous show event comes from the window system, as when a minimised window is
    // restored. Running FormShow then would wipe a half-typed password.
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TdlgPassWord::keyPressEvent(QKeyEvent* event)
{
    // Escape is the Cancel button's key: it cancels as a click on it does,
    // list selection included.
    if (event->matches(QKeySequence::Cancel)) {
        // Clicking the button reuses its connection; the return keeps QDialog from handling Escape
        // with a plain reject of its own.
        CancelBtn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TdlgPassWord::FormShow()
{
    // No password stays in the edit between prompts.
    Password->clear();
    // Hidden first, because the dialog may be shown again: a warning from an earlier prompt must
    // not stay for a reason that does not call for it.
    labMsg->hide();
    switch (PasswordPromptReason) {
    case PasswordReasonPublic:
        labHint->setText(LangFile_.GetLangString(9));
        break;
    case PasswordReasonSupervisor:
        labHint->setText(LangFile_.GetLangString(8));
        break;
    case PasswordReasonSupervisorTriggerWarning:
        labHint->setText(LangFile_.GetLangString(8));
        labMsg->show();
        break;
    // Any other reason keeps the hint that the label already has.
    default:
        break;
    }
    // An earlier prompt may have left the focus on a button.
    Password->setFocus();
}

void TdlgPassWord::ShowCamera(const QString& camera)
{
    labCamera->setText(camera);
}

void TdlgPassWord::CancelBtnClick()
{
    // So that the next click on the same row starts a new connection.
    if (formServer)
        formServer->ClearListSelection();
    reject();
}

}  // namespace viewer::mainwindow
