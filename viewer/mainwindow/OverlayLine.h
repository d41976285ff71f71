#pragma once

#include <array>
#include <cstddef>

#include <QFont>
#include <QImage>
#include <QStaticText>
#include <QString>

namespace viewer::mainwindow {

// The white line of camera time and name over the bottom twelve rows of a
// live picture. A line's text stays the same for a second and the
// four-channel view shows four of them in turn, so the few latest texts are
// kept laid out: laying out a line costs more than decoding a small picture.
class OverlayLine {
public:
    void Draw(QImage& image, const QString& text);

private:
    const QStaticText& LaidOut(const QString& text);

    static constexpr int LineHeight = 12;
    bool m_fontReady = false;
    QFont m_font;
    // The baseline sits this far below the line's top edge; a laid-out text
    // is placed by its top edge, which lies the exact ascent above it.
    int m_baseline = 0;
    qreal m_ascent = 0;
    std::array<QStaticText, 8> m_recent;
    size_t m_nextSlot = 0;
};

}  // namespace viewer::mainwindow
