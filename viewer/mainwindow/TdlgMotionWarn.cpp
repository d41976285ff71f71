/*
 * Builds the motion warning from labels at fixed positions and moves it beside the main window
 * whenever it is shown. The constructor sets only the title and headline; the other labels start
 * empty. showEvent calls FormShow, which finds the main window through link::formServer.
 */
#include "viewer/mainwindow/TdlgMotionWarn.h"

#include <QLabel>

#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"

namespace viewer::mainwindow {

// The constructor does not set this pointer, so the code that makes the window must.
TdlgMotionWarn* dlgMotionWarn = nullptr;

// These flags give a title bar without a close button.
TdlgMotionWarn::TdlgMotionWarn(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("dlgMotionWarn");
    setWindowTitle("Warning");
    setFixedSize(306, 180);
    auto label = [this](const char* name, QRect geometry) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setGeometry(geometry);
        // Camera and publisher names come from the cameras.
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    labWarn = label("labWarn", QRect(8, 8, 289, 24));
    labWarn->setText("Motion detect is triggered");
    QPalette palette = labWarn->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    labWarn->setPalette(palette);
    QFont font = labWarn->font();
    font.setPixelSize(19);
    labWarn->setFont(font);
    labTriggerNo = label("labTriggerNo", QRect(8, 48, 249, 13));
    labCamName = label("labCamName", QRect(8, 72, 245, 13));
    labPubName = label("labPubName", QRect(8, 96, 250, 13));
    labIP = label("labIP", QRect(8, 120, 242, 13));

    common::LoadLanguage(LangFile_, {common::LangItem::caption(this, 4), common::LangItem::text(labWarn, 5)});
}

void TdlgMotionWarn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TdlgMotionWarn::FormShow()
{
    // Without a main window the warning stays where it is.
    if (!link::formServer || !link::formServer->MainWindow())
        return;
    const QWidget* main = link::formServer->MainWindow();
    const QRect frame = main->frameGeometry();
    // Left plus width is used because QRect::right() is one pixel less. A 648 x 770 frame at (100,
    // 50) puts the warning at (748, 306).
    move(frame.left() + frame.width(), frame.top() + frame.height() / 3);
}

}  // namespace viewer::mainwindow
