// The tool bar's images tell their buttons and states apart at a glance:
// the three picture sizes as pictures taking more or less of the screen, a
// toggle's off state by a strong outline no disabled button has, and its on
// state by colour.

#include <algorithm>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "viewer/mainwindow/ToolBarImages.h"

using namespace viewer::mainwindow;

namespace {

struct Ink {
    int darkest = 255;  // the darkest pixel's grey
    int coloured = 0;   // pixels of a strong colour
    int picture = 0;    // pixels that are neither grey nor white
    int green = 0;      // of those, green ones (land) and blue ones (sky)
    int blue = 0;
};

// The image as the tool bar shows it: on the window's grey.
Ink inkOf(const QImage& image)
{
    QImage shown(image.size(), QImage::Format_RGB32);
    shown.fill(QColor(239, 239, 239));
    QPainter painter(&shown);
    painter.drawImage(0, 0, image);
    painter.end();
    Ink ink;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            ink.darkest = std::min(ink.darkest, qGray(c.rgb()));
            if (c.hsvSaturation() > 150 && c.value() > 120)
                ++ink.coloured;
            if (c.hsvSaturation() > 60) {
                ++ink.picture;
                ink.green += c.hsvHue() >= 90 && c.hsvHue() < 150;
                ink.blue += c.hsvHue() >= 190 && c.hsvHue() < 250;
            }
        }
    return ink;
}

TEST(ToolBarImages, TheThreePictureSizesShowPicturesOfThreeSizes)
{
    const Ink full = inkOf(DrawToolBarImage(ToolImage::FullSize, 32));
    const Ink half = inkOf(DrawToolBarImage(ToolImage::HalfSize, 32));
    const Ink small = inkOf(DrawToolBarImage(ToolImage::SmallSize, 32));
    EXPECT_GT(full.picture, 2 * half.picture);
    EXPECT_GT(half.picture, 2 * small.picture);
    EXPECT_GT(small.picture, 0);
    // A picture (land under sky), not a plain rectangle.
    for (const Ink& size : {full, half}) {
        EXPECT_GT(size.green, 10);
        EXPECT_GT(size.blue, 10);
    }
}

TEST(ToolBarImages, EachToggleShowsOnOffAndDisabledApart)
{
    using namespace ToolBarImageIndex;
    for (int off = TriggerOutOff; off <= TriggerOut4BOn; off += 2) {
        SCOPED_TRACE(off);
        const QImage offImage = DrawToolBarListImage(off, 32);
        const Ink offInk = inkOf(offImage);
        const Ink onInk = inkOf(DrawToolBarListImage(off + 1, 32));
        const Ink disabled = inkOf(DisabledLook(offImage));
        // Off is drawn in a dark outline; disabled has nothing dark.
        EXPECT_LT(offInk.darkest, 80);
        EXPECT_GT(disabled.darkest, 140);
        EXPECT_EQ(disabled.coloured, 0);
        // On is lit: far more strong colour than off.
        EXPECT_GT(onInk.coloured, offInk.coloured + 40);
    }
}

}  // namespace
