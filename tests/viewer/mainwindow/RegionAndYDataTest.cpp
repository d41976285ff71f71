/*
 * Drives a real main window with synthetic mouse events, menu triggers and encoded pictures to
 * check dragging a region over the live picture and showing Y data pictures. The fixture fills the
 * picture area with a known gradient, so the frozen overlay can be compared with it pixel by
 * pixel. Window and tests share two global forms: FormTestYUV supplies the rectangle's colour
 * choices and is what the menu item shows, and FormDuskhare lends it its top edge. Tests that drag
 * enable PaintBox2 first, because it starts disabled.
 */
#include <memory>
#include <set>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/support/CameraPictures.h"
#include "platform/Marker.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TFormDuskhare.h"
#include "viewer/panels/TFormTestYUV.h"

using testsupport::T;
using testsupport::ViewerTestEnvironment;
using namespace viewer::mainwindow;
using namespace viewer::panels;

namespace {

// The span points into the array's own buffer, so the array must outlive it. A temporary such as
// half.left(700) lasts to the end of the full expression, long enough for the call it is passed
// to.
std::span<const uint8_t> bytes(const QByteArray& a)
{
    return {reinterpret_cast<const uint8_t*>(a.constData()), size_t(a.size())};
}

class PictureArea : public ::testing::Test {
protected:
    PictureArea()
    {
        FormTestYUV = new TFormTestYUV;
        FormDuskhare = new TFormDuskhare;
        viewer = std::make_unique<TformServer>();
        viewer->RequestTerminate = [] {};
        viewer->resize(900, 700);
        viewer->show();
        // A live picture that fills the picture area, different at every
        // pixel of the region the tests drag.
        QImage live(viewer->PicturePanel->size(), QImage::Format_RGB32);
        // At (40, 50) this gives red 40, green 50 and blue 2000 % 256 = 208.
        for (int y = 0; y < live.height(); ++y)
            for (int x = 0; x < live.width(); ++x)
                live.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        viewer->Image->setGeometry(viewer->PicturePanel->rect());
        viewer->Image->setPixmap(QPixmap::fromImage(live));
        livePicture = live;
    }
    ~PictureArea() override
    {
        // The viewer goes first, while both forms still exist. The globals outlive the fixture, so
        // they are nulled or reset for the next test.
        viewer.reset();
        delete FormTestYUV;
        delete FormDuskhare;
        FormTestYUV = nullptr;
        FormDuskhare = nullptr;
        InstanceMutex.reset();
        PortMutex.reset();
    }

    void mouse(QEvent::Type type, QPoint at)
    {
        // The second button argument is the state after the event, hence no button on release.
        // sendEvent delivers synchronously, so a test can check the window as soon as this
        // returns.
        QMouseEvent event(type, QPointF(at), viewer->PaintBox2->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewer->PaintBox2, &event);
    }
    void drag(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    // ARGB32 gives the checks an alpha channel to read: 0 marks a pixel outside the frozen region.
    QImage overlay() const { return viewer->Image3->pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }

    ViewerTestEnvironment env;
    std::unique_ptr<TformServer> viewer;
    QImage livePicture;
};

TEST_F(PictureArea, TheRegionTakesNoMouseUntilADuskhareCameraEnablesIt)
{
    EXPECT_FALSE(viewer->PaintBox2->isEnabled());
    // QWidget discards mouse events while disabled, so the press reaches neither the drag flag nor
    // the timer.
    mouse(QEvent::MouseButtonPress, {10, 10});
    EXPECT_FALSE(viewer->RegionDragging);
    EXPECT_FALSE(viewer->TimerPaint->isActive());
}

TEST_F(PictureArea, DraggingDrawsTheChosenDottedRectangleClampedToThePaintBox)
{
    viewer->PaintBox2->setEnabled(true);
    viewer->Image3->setEnabled(true);
    ASSERT_EQ(viewer->PaintBox2->size(), viewer->PicturePanel->size());
    mouse(QEvent::MouseButtonPress, {10, 10});
    EXPECT_TRUE(viewer->RegionDragging);
    EXPECT_TRUE(viewer->TimerPaint->isActive());
    EXPECT_EQ(viewer->TimerPaint->interval(), 50);
    mouse(QEvent::MouseMove, {5000, 5000});
    const int w = viewer->PaintBox2->width(), h = viewer->PaintBox2->height();
    EXPECT_EQ(viewer->RegionRect.Left, 10);
    EXPECT_EQ(viewer->RegionRect.Top, 10);
    // The far corner is clamped to the width and height themselves, not to the last pixel, so
    // Right and Bottom are exclusive edges.
    EXPECT_EQ(viewer->RegionRect.Right, w);
    EXPECT_EQ(viewer->RegionRect.Bottom, h);

    // Red dots along the top edge with the test window's first choices;
    // white ones once it says white.
    auto edgeColours = [this] {
        // grab() paints the widget at once, without waiting for a tick of TimerPaint. Row 10 is
        // the rectangle's top edge; the colours go into a set because a dotted line has gaps.
        const QImage shot = viewer->PaintBox2->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        std::set<QRgb> seen;
        for (int x = 12; x < 60; ++x)
            seen.insert(shot.pixel(x, 10) | 0xFF000000u);
        return seen;
    };
    EXPECT_TRUE(edgeColours().count(qRgb(255, 0, 0)));
    FormTestYUV->RadioButtonWhite->setChecked(true);
    FormTestYUV->RadioButtonClear->setChecked(true);
    EXPECT_TRUE(edgeColours().count(qRgb(255, 255, 255)));
    EXPECT_FALSE(edgeColours().count(qRgb(255, 0, 0)));
    mouse(QEvent::MouseButtonRelease, {5000, 5000});
    EXPECT_FALSE(viewer->RegionDragging);
    EXPECT_FALSE(viewer->TimerPaint->isActive());
}

TEST_F(PictureArea, ReleasingFreezesThePictureInsideTheRegionOverTheLivePicture)
{
    viewer->PaintBox2->setEnabled(true);
    viewer->Image3->setEnabled(true);
    drag({60, 70}, {20, 30});  // dragged up and to the left
    const QImage frozen = overlay();
    ASSERT_FALSE(frozen.isNull());
    EXPECT_TRUE(viewer->Image3->isVisible());
    EXPECT_EQ(viewer->Image3->geometry(), viewer->PaintBox2->geometry());
    // The drag is normalised to left 20, top 30, right 60, bottom 70. With right and bottom
    // exclusive, (20, 30) and (59, 69) are its first and last pixels.
    for (QPoint p : {QPoint(20, 30), QPoint(40, 50), QPoint(59, 69)})
        EXPECT_EQ(frozen.pixel(p) | 0xFF000000u, livePicture.pixel(p)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(5, 5), QPoint(61, 50), QPoint(40, 71)})
        EXPECT_EQ(qAlpha(frozen.pixel(p)), 0) << p.x() << "," << p.y();

    // The live picture changes; the frozen part does not.
    viewer->Image->setPixmap(QPixmap());
    EXPECT_EQ(overlay().pixel(40, 50) | 0xFF000000u, livePicture.pixel(40, 50));

    // A click without a move leaves nothing of the picture.
    drag({100, 100}, {100, 100});
    // A null overlay has height 0, skips the loops and counts as empty too.
    const QImage empty = overlay();
    bool anything = false;
    for (int y = 0; y < empty.height(); y += 3)
        for (int x = 0; x < empty.width(); x += 3)
            anything = anything || qAlpha(empty.pixel(x, y)) != 0;
    EXPECT_FALSE(anything);
}

TEST_F(PictureArea, TheYDataMenuShowsTheTestWindowLeftOfTheMainWindowAndSwitchesTheDisplayOn)
{
    // The item is in the Function menu, hidden: nothing shows it.
    EXPECT_TRUE(viewer->mmFunction->actions().contains(viewer->Ydata1));
    EXPECT_FALSE(viewer->Ydata1->isVisible());
    EXPECT_FALSE(viewer->YDataDisplay);
    viewer->move(400, 120);
    FormDuskhare->move(1400, 186);
    viewer->Ydata1->trigger();
    EXPECT_TRUE(viewer->YDataDisplay);
    EXPECT_TRUE(FormTestYUV->isVisible());
    // QRect::right() is the last column inside the frame. With the main frame at 400 it has to be
    // 398, which leaves column 399 free between the windows.
    EXPECT_EQ(FormTestYUV->frameGeometry().right() + 1, viewer->frameGeometry().left() - 1);
    EXPECT_EQ(FormTestYUV->frameGeometry().top(), 186);

    viewer->tbNormal->click();  // X1
    EXPECT_FALSE(viewer->YDataDisplay);
}

TEST_F(PictureArea, TheYDataWindowStaysInsideTheScreenWhereItsPlaceLeftOfTheMainWindowIsNot)
{
    const QRect area = viewer->screen()->availableGeometry();
    // The main window at the screen's left edge, the pan/tilt panel whose
    // top the window takes dragged half off the top.
    viewer->move(area.topLeft());
    // There is no room left of the main window, and this top lies 40 pixels above the usable area,
    // so the place needs correcting in both directions.
    FormDuskhare->move(area.left() + 400, area.top() - 40);
    viewer->Ydata1->trigger();
    const QRect frame = FormTestYUV->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
}

TEST_F(PictureArea, YDataPicturesAreShownDoubledWithTheirTimeAndOthersAreLeftAlone)
{
    const QByteArray half = testsupport::EncodeCameraPicture('B', 4).Jpeg;
    EXPECT_FALSE(viewer->ShowYDataFrame(bytes(half), 'B'));  // display off

    viewer->Ydata1->trigger();
    // True means the frame has been taken, false that it is left to the normal display.
    ASSERT_TRUE(viewer->ShowYDataFrame(bytes(half), 'B'));
    EXPECT_EQ(viewer->Image->pixmap().size(), QSize(320, 240));
    EXPECT_TRUE(viewer->StatusText().startsWith(T(555)));
    bool number = false;
    // toInt() clears number unless the text after the T(555) prefix reads as an integer.
    viewer->StatusText().mid(T(555).size()).toInt(&number);
    EXPECT_TRUE(number);

    // "@" and codes without a layout go to the normal display.
    const QByteArray large = testsupport::EncodeCameraPicture('@', 4).Jpeg;
    EXPECT_FALSE(viewer->ShowYDataFrame(bytes(large), '@'));
    EXPECT_FALSE(viewer->ShowYDataFrame(bytes(half), 'Q'));

    // A picture that does not decode is dropped without a word.
    viewer->SetStatusText("kept");
    // Cut to 700 bytes, the picture still counts as taken, so it does not fall through to the
    // normal display.
    EXPECT_TRUE(viewer->ShowYDataFrame(bytes(half.left(700)), 'B'));
    EXPECT_EQ(viewer->StatusText(), "kept");
    EXPECT_EQ(viewer->Image->pixmap().size(), QSize(320, 240));
    EXPECT_TRUE(env.script.prompts().empty());
}

}  // namespace
