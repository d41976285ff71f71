#pragma once

#include <QImage>
#include <QLabel>

namespace viewer::mainwindow {

// A picture box that scales its picture while painting it. A plain label
// makes a smoothly scaled copy of every new picture first, which costs more
// than the whole rest of a small picture's way to the screen. It paints every
// pixel of its own, so a new picture repaints the box alone and not the panel
// behind it. A picture half the box's size, as the channel pictures and the
// X2 layout's are, is doubled by our own interpolation: Qt's smooth stretch
// of it costs several times as much and spreads over its worker threads.
class ScalingPictureBox : public QLabel {
public:
    explicit ScalingPictureBox(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_doubled;
    qint64 m_doubledKey = 0;  // the cache key of the picture m_doubled shows
};

}  // namespace viewer::mainwindow
