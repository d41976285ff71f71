/*
 * Builds a small dialog with a version label above an OK button, and fills the label from the main
 * window's services whenever the dialog is shown.
 */
#include "viewer/panels/TFormAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/Widgets.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"

namespace viewer::panels {

using namespace viewer::link;

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName("FormAbout");
    labVersion = new QLabel(this);
    labVersion->setTextFormat(Qt::PlainText);
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    auto* column = new QVBoxLayout(this);
    column->addWidget(labVersion);
    column->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    common::LoadLanguage(LangFile_, {common::LangItem::caption(this, 65), common::LangItem::text(Button1, 360)});
    platform::keepTitleShown(this);
}

void TFormAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The text is read at each show, so formServer may still be null while the dialog is built; if
    // it is null now, the label keeps the text it had.
    if (formServer)
        labVersion->setText(formServer->VersionText);
}

}  // namespace viewer::panels
