#include <QPainter>
#include <gtest/gtest.h>

#include "tests/support/CameraPictures.h"
#include "viewer/mainwindow/OverlayLine.h"

using viewer::mainwindow::OverlayLine;

namespace {

// The line as a painter writes it directly: 8-point white text whose
// baseline lies the font's ascent below the top of the bottom twelve rows.
QImage drawnDirectly(QImage image, const QString& text)
{
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.drawText(QPoint(0, image.height() - 12 + painter.fontMetrics().ascent()), text);
    return image;
}

}  // namespace

// The kept layouts must land on the same pixels as a fresh layout, for every
// picture size, when a text comes again, and after more texts than are kept
// went by.
TEST(OverlayLine, KeptLayoutsDrawTheSamePixelsAsAFreshOne)
{
    OverlayLine line;
    const QStringList texts{"2025/01/02 10:20:30 Name: Gate", "2025/01/02 10:20:31 Name: Gate CH: 4",
                            QString::fromLatin1("2025/01/02 10:20:32 Name: \xC9t\xE9"), "",
                            "2025/01/02 10:20:33 Name: Yard"};
    for (int round = 0; round < 3; ++round) {
        for (const QSize size : {QSize(160, 120), QSize(320, 240), QSize(640, 480)}) {
            for (int i = 0; i < 12; ++i) {
                const QString text = i < texts.size() ? texts[i] : QStringLiteral("CH: %1").arg(i);
                QImage picture = testsupport::TestPattern(size, i).convertToFormat(QImage::Format_RGB32);
                const QImage expected = drawnDirectly(picture, text);
                ASSERT_EQ(expected == picture, text.isEmpty());
                line.Draw(picture, text);
                ASSERT_EQ(picture, expected) << text.toStdString() << " at " << size.width() << " round " << round;
            }
        }
    }
}
