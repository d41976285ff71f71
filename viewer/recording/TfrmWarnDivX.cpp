#include "viewer/recording/TfrmWarnDivX.h"

#include <algorithm>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/Widgets.h"

namespace viewer::recording {

TfrmWarnDivX::TfrmWarnDivX(QWidget* owner) : QDialog(owner)
{
    setObjectName("frmWarnDivX");
    setWindowTitle("Warning");
    labNoDivX = platform::plainLabel(this, "labNoDivX", "You may not install DivX !");
    HTMLabDownLoad = platform::named(new QLabel(this), "HTMLabDownLoad");
    // The text comes from the language file that ships with the program.
    HTMLabDownLoad->setTextFormat(Qt::RichText);
    HTMLabDownLoad->setWordWrap(true);
    HTMLabDownLoad->setOpenExternalLinks(false);
    Button1 = platform::named(new QPushButton("OK", this), "Button1");
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->addWidget(labNoDivX);
    column->addWidget(HTMLabDownLoad);
    column->addWidget(Button1, 0, Qt::AlignHCenter);
    LoadLanguage();

    // Wide enough for the package names to read on few lines, as high as
    // the wrapped text then needs.
    constexpr int kWidth = 380;
    resize(kWidth, std::max(120, heightForWidth(kWidth)));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmWarnDivX::LoadLanguage()
{
    common::LoadLanguage(LangFile_, {common::LangItem::caption(this, 387),
                                     common::LangItem::text(labNoDivX, 388)});
    HTMLabDownLoad->setText(LangFile_.GetLangString(389));
}

}  // namespace viewer::recording
