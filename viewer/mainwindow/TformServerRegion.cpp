// The region overlay of Duskhare A/C cameras: a rectangle dragged over the
// live picture, whose part of the picture stays frozen after release.

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>

#include "viewer/mainwindow/TformServer.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TFormTestYUV.h"

namespace viewer::mainwindow {

namespace {

constexpr int kTimerPaintInterval = 50;

// The rectangle's pen and brush, as chosen on the Y-data test window.
QPen regionPen()
{
    const panels::TFormTestYUV* choice = panels::FormTestYUV;
    QColor colour = Qt::red;  // the window's first choice
    if (choice)
        colour = choice->RadioButtonRed->isChecked()     ? QColor(Qt::red)
                 : choice->RadioButtonWhite->isChecked() ? QColor(Qt::white)
                                                         : QColor(Qt::black);
    return QPen(colour, 1, Qt::DotLine);
}

QBrush regionBrush()
{
    const panels::TFormTestYUV* choice = panels::FormTestYUV;
    Qt::BrushStyle style = Qt::DiagCrossPattern;  // the window's first choice
    if (choice)
        style = choice->RadioButtonCross->isChecked()       ? Qt::CrossPattern
                : choice->RadioButtonDiagCross->isChecked() ? Qt::DiagCrossPattern
                                                            : Qt::NoBrush;
    return QBrush(Qt::white, style);
}

QRect normalised(const TformServer::RegionRectangle& r)
{
    return QRect(QPoint(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
                 QSize(std::abs(r.Right - r.Left), std::abs(r.Bottom - r.Top)));
}

// PaintBox2's mouse and paint events, and keeping it over the whole
// picture area.
class RegionEvents : public QObject {
public:
    // The widgets are kept here, since their events still come while the
    // main window is being taken apart.
    RegionEvents(TformServer& window, QWidget* area, QWidget* paintBox)
        : QObject(paintBox), m_window(window), m_area(area), m_paintBox(paintBox)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_area) {
            if (event->type() == QEvent::Resize)
                m_paintBox->setGeometry(m_area->rect());
            return false;
        }
        if (watched != m_paintBox)
            return false;
        if (event->type() == QEvent::Paint) {
            // It lies over the live picture and is painted with every new
            // one; mostly it has nothing to draw.
            if (m_window.RegionDragging) {
                QPainter painter(m_paintBox);
                m_window.PaintBox2Paint(painter);
            }
            return true;
        }
        // A disabled paint box takes no mouse.
        if (!m_paintBox->isEnabled())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            m_window.PaintBox2MouseDown(at.x(), at.y());
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            m_window.PaintBox2MouseMove(at.x(), at.y());
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_window.PaintBox2MouseUp();
            return true;
        default:
            return false;
        }
    }

private:
    TformServer& m_window;
    QWidget* m_area;
    QWidget* m_paintBox;
};

}  // namespace

void TformServer::SetUpRegionOverlay()
{
    // Only a Duskhare A/C camera enables them.
    PaintBox2->setEnabled(false);
    Image3->setEnabled(false);
    Image3->setAttribute(Qt::WA_TransparentForMouseEvents);
    TimerPaint = new QTimer(this);
    TimerPaint->setObjectName("TimerPaint");
    TimerPaint->setInterval(kTimerPaintInterval);
    connect(TimerPaint, &QTimer::timeout, this, [this] { TimerPaintTimer(); });
    auto* events = new RegionEvents(*this, PicturePanel, PaintBox2);
    PaintBox2->installEventFilter(events);
    PicturePanel->installEventFilter(events);
}

void TformServer::PaintBox2MouseDown(int x, int y)
{
    RegionDragging = true;
    RegionRect = {x, y, x, y};
    TimerPaint->start();
}

void TformServer::PaintBox2MouseMove(int x, int y)
{
    if (!RegionDragging)
        return;
    RegionRect.Right = std::clamp(x, 0, PaintBox2->width());
    RegionRect.Bottom = std::clamp(y, 0, PaintBox2->height());
    PaintBox2->update();
}

void TformServer::TimerPaintTimer()
{
    // The live picture under the rectangle changes; the rectangle is drawn
    // again over it.
    PaintBox2->update();
}

void TformServer::PaintBox2Paint(QPainter& painter)
{
    if (!RegionDragging)
        return;
    painter.setPen(regionPen());
    painter.setBrush(regionBrush());
    painter.drawRect(normalised(RegionRect));
}

void TformServer::PaintBox2MouseUp()
{
    RegionDragging = false;
    TimerPaint->stop();
    PaintBox2->update();

    // The part of the live picture inside the rectangle, at the same place
    // over the picture area; the rest of the overlay is clear.
    Image3->setGeometry(PaintBox2->geometry());
    QPixmap frozen(Image3->size());
    frozen.fill(Qt::transparent);
    const QRect region = normalised(RegionRect).intersected(PaintBox2->rect());
    if (!region.isEmpty()) {
        const QRect onImage(Image->mapFrom(PicturePanel, PaintBox2->mapTo(PicturePanel, region.topLeft())),
                            region.size());
        Image3->hide();  // so that the grab sees the live picture only
        const QPixmap part = Image->grab(onImage.intersected(Image->rect()));
        QPainter painter(&frozen);
        const QPoint shift = onImage.intersected(Image->rect()).topLeft() - onImage.topLeft();
        painter.drawPixmap(region.topLeft() + shift, part);
    }
    Image3->setPixmap(frozen);
    Image3->show();
    Image3->raise();
    PaintBox2->raise();
}

}  // namespace viewer::mainwindow
