/*
 * Shows a small dialog for one port number and closes it as accepted only when that number passes
 * editPortExit. The check runs on two paths: losing the focus uses it only for its effects on the
 * dialog, while OK also uses its result. Nothing is stored here, so the outcome stays in the
 * widgets.
 */
#include "viewer/mainwindow/TfrmPort.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Widgets.h"
#include "common/Convert.h"

namespace viewer::mainwindow {

TfrmPort::TfrmPort(QWidget* owner, int currentPort) : QDialog(owner)
{
    setObjectName("frmPort");
    setWindowTitle("Setup Port Range");
    labPortNo = new QLabel("Port No. :", this);
    editPort = new QLineEdit(QString::number(currentPort), this);
    editPort->setObjectName("editPort");
    cbDefault = new QCheckBox("Set as Default Port No.", this);
    btnOk = new QPushButton("OK", this);
    btnOk->setDefault(true);
    tbnCancel = new QPushButton("Cancel", this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(labPortNo, 0, 0);
    grid->addWidget(editPort, 0, 1);
    grid->addWidget(cbDefault, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(tbnCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // Keeps the dialog at its layout's size, so it grows or shrinks with the captions that
    // LoadLanguage puts in below.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    labPortNo->setBuddy(editPort);

    platform::onExit(editPort, [this] { editPortExit(); });
    connect(btnOk, &QPushButton::clicked, this, platform::guarded([this] { btnOkClick(); }));
    connect(tbnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The buttons keep their own captions.
    common::LoadLanguage(LangFile_, {common::LangItem::caption(this, 221), common::LangItem::text(labPortNo, 222),
                             common::LangItem::text(cbDefault, 223)});
    platform::keepTitleShown(this);
}

bool TfrmPort::editPortExit()
{
    // Text that is no number, such as "abc", gives no value: the edit is emptied and takes the
    // focus back.
    const std::optional<int> port = common::TryStrToInt(editPort->text());
    if (!port) {
        editPort->clear();
        editPort->setFocus();
        return false;
    }
    if (*port == 80) {
        // The alarm listener's port.
        platform::interaction().messageBox(this, LangFile_.GetLangString(224),
                                           LangFile_.GetLangString(369));
        return false;
    }
    // Both ends count: 2 and 65534 pass, 1 and 65535 do not.
    return *port >= 2 && *port <= 65534;
}

void TfrmPort::btnOkClick()
{
    // Checked again because Enter can press this default button while the edit still has the
    // focus.
    if (editPortExit())
        accept();
}

}  // namespace viewer::mainwindow
