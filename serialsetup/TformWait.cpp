#include "serialsetup/TformWait.h"

#include <QGuiApplication>
#include <QBitmap>
#include <QLabel>
#include <QPainter>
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
    // Drawn without smoothing, so the text's pixels are exactly the shape
    // the window is cut to.
    bold.setStyleStrategy(QFont::NoAntialias);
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
    shapeToText();
    Timer1.start();
}

// Without a compositor a transparent background shows as a black strip, so
// the window is also cut to the letters of its text: only the text shows on
// any desktop. While the text is blank nothing of the window shows.
void TformWait::shapeToText()
{
    if (labelWait->text().isEmpty()) {
        // An empty region would lift the cut altogether.
        setMask(QRegion(-1, -1, 1, 1));
        return;
    }
    QBitmap letters(size());
    letters.clear();
    QPainter painter(&letters);
    painter.setFont(labelWait->font());
    painter.setPen(Qt::color1);
    painter.drawText(labelWait->geometry(), int(labelWait->alignment()), labelWait->text());
    painter.end();
    setMask(letters);
}

void TformWait::Timer1Timer()
{
    WaitBlinkOn = !WaitBlinkOn;
    labelWait->setText(WaitBlinkOn ? QString() : LoadStr(1200));
    shapeToText();
}

}  // namespace serialsetup
