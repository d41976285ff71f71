#include "serialsetup/TformWait.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "serialsetup/StringTable.h"

namespace serialsetup {

TformWait::TformWait(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("formWait"));
    setWindowTitle(LoadStr(1200));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(308, 21);
    labelWait = new QLabel(this);
    labelWait->setObjectName(QStringLiteral("labelWait"));
    labelWait->setTextFormat(Qt::PlainText);
    labelWait->setAlignment(Qt::AlignCenter);
    labelWait->setGeometry(0, 0, 308, 21);
    QFont bold = labelWait->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    labelWait->setFont(bold);
    QPalette palette = labelWait->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    labelWait->setPalette(palette);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    Timer1.setInterval(200);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TformWait::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    labelWait->setText(LoadStr(1200));
    Timer1.start();
}

void TformWait::Timer1Timer()
{
    WaitBlinkOn = !WaitBlinkOn;
    labelWait->setText(WaitBlinkOn ? QString() : LoadStr(1200));
}

}  // namespace serialsetup
