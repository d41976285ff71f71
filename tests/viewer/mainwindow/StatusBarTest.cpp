/*
 * Checks the status bar of the viewer's main window: its icons, hints, hidden reset and layout.
 * Two tests call the hint and icon functions directly; the others use a fixture that builds the
 * global SwitchForm and then a shown window. Icon tests set the window's state, grab a panel as an
 * image and compare it with the icon drawn on its own. Mouse tests send events straight to the
 * panels and read the tooltip, the status text or the switch panel's fields. SwitchForm is shared
 * between the window and the tests, so it is created before the window and deleted after it.
 */
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ImageButton.h"
#include "platform/Marker.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/StatusBarIcons.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TSwitchForm.h"

using testsupport::T;
using testsupport::ViewerTestEnvironment;
using namespace viewer::mainwindow;
using namespace viewer::panels;

namespace {

// Whether `shot` shows `icon` with its top left corner at `at`: every fully
// drawn pixel of the icon matches.
bool showsIcon(const QImage& shot, QPoint at, StatusIcon icon)
{
    // Both images are brought to one format so that their pixel values can be compared directly.
    // Partly transparent pixels are skipped below, because their colour in the shot depends on the
    // background.
    const QImage expected = DrawStatusIcon(icon).convertToFormat(QImage::Format_ARGB32);
    const QImage actual = shot.convertToFormat(QImage::Format_ARGB32);
    int compared = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb e = expected.pixel(x, y);
            if (qAlpha(e) != 255)
                continue;
            // The bounds are tested before the pixel is read, so an icon cut off by the panel's
            // edge counts as not shown.
            if (!actual.rect().contains(at + QPoint(x, y)) || actual.pixel(at + QPoint(x, y)) != e)
                return false;
            ++compared;
        }
    }
    // An icon without a single opaque pixel would otherwise match any shot.
    return compared > 0;
}

// Nothing but the background in the 16 x 16 square at `at`.
bool empty(const QImage& shot, QPoint at)
{
    const QImage actual = shot.convertToFormat(QImage::Format_ARGB32);
    // The square's own corner pixel is the reference, so a square of one even colour passes
    // whatever that colour is. The point must lie inside the shot.
    const QRgb background = actual.pixel(at);
    for (int y = 0; y < StatusIconSize; ++y)
        for (int x = 0; x < StatusIconSize; ++x)
            if (actual.pixel(at + QPoint(x, y)) != background)
                return false;
    return true;
}

class StatusBar : public ::testing::Test {
protected:
    StatusBar()
    {
        SwitchForm = new TSwitchForm;
        viewer = std::make_unique<TformServer>();
        // Replaces the termination request with one that does nothing, so the window cannot end
        // the test program.
        viewer->RequestTerminate = [] {};
        viewer->show();
    }
    ~StatusBar() override
    {
        // The window goes first, while SwitchForm still exists. The pointer is then cleared so
        // that the next test does not meet a deleted form, and the two mutexes, which are not
        // members of the window, are released for the next window.
        viewer.reset();
        delete SwitchForm;
        SwitchForm = nullptr;
        InstanceMutex.reset();
        PortMutex.reset();
    }

    void doubleClick(QWidget* on)
    {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), on->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers the event before it returns, so an event on the stack is enough.
        QCoreApplication::sendEvent(on, &event);
    }
    // The position x is in the coordinates of the widget that gets the event, not in those of the
    // bar.
    void moveTo(QWidget* on, int x)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, 4), on->mapToGlobal(QPointF(x, 4)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &event);
    }

    // Declared before the window, so it is built first and destroyed last.
    ViewerTestEnvironment env;
    std::unique_ptr<TformServer> viewer;
};

// A case without a value means the hint stays as it is, while 0 means it is cleared. At x 265 the
// motion state picks the text: 2 gives 181, 3 gives 182, and 0 gives no value.
TEST(StatusBarHints, DependOnlyOnTheMousePositionAndTheIconStates)
{
    struct Case {
        int x, motion, triggerIn, triggerOut;
        std::optional<int> text;
    };
    const Case cases[] = {
        {0, 1, 1, 1, std::nullopt},    // bounds are exclusive
        {10, 1, 1, 1, 165},
        {20, 1, 1, 1, std::nullopt},
        {21, 1, 1, 1, 0},
        {257, 1, 1, 1, 0},
        {258, 2, 1, 1, std::nullopt},
        {265, 2, 1, 1, 181},
        {265, 3, 1, 1, 182},
        {265, 0, 1, 1, std::nullopt},  // no state, no change
        {290, 1, 1, 1, 183},
        {290, 1, 3, 1, 185},
        {298, 1, 1, 2, std::nullopt},
        {300, 1, 1, 2, 187},
        {317, 1, 1, 1, 186},
        {318, 1, 1, 1, std::nullopt},
        {500, 1, 1, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusHintText(c.x, c.motion, c.triggerIn, c.triggerOut), c.text) << "x " << c.x;
}

TEST(StatusBarIcons, EachImageIsDrawnAndTheListsDiffer)
{
    const StatusIcon icons[] = {{1, 10}, {1, 11}, {2, 10}, {2, 11}, {1, 12}, {2, 13}, {1, 15}};
    for (const StatusIcon& a : icons) {
        // The drawing for {1, 0} serves as the reference for an icon that shows nothing.
        EXPECT_NE(DrawStatusIcon(a), DrawStatusIcon({1, 0})) << a.List << "/" << a.Index;
        for (const StatusIcon& b : icons) {
            if (!(a == b)) {
                EXPECT_NE(DrawStatusIcon(a), DrawStatusIcon(b)) << a.Index << " " << b.Index;
            }
        }
    }
}

TEST_F(StatusBar, TheHeartbeatFlipsListsWithEveryPictureAndShowsTheRecording)
{
    // Starting from false, each PictureShown() switches to the other list: 1, 2, 1, 2. The index
    // depends on recording, 11 without and 10 with, and starting to record does not disturb the
    // alternation.
    viewer->Heartbeat = false;
    viewer->IsRecording = false;
    viewer->PictureShown();
    EXPECT_TRUE(showsIcon(viewer->sbHeartbeatPanel->grab().toImage(), {0, 3}, {1, 11}));
    viewer->PictureShown();
    EXPECT_TRUE(showsIcon(viewer->sbHeartbeatPanel->grab().toImage(), {0, 3}, {2, 11}));
    viewer->IsRecording = true;
    viewer->PictureShown();
    EXPECT_TRUE(showsIcon(viewer->sbHeartbeatPanel->grab().toImage(), {0, 3}, {1, 10}));
    viewer->PictureShown();
    EXPECT_TRUE(showsIcon(viewer->sbHeartbeatPanel->grab().toImage(), {0, 3}, {2, 10}));
}

TEST_F(StatusBar, TheStateIconsShowMotionTriggerInAndTriggerOutSideBySide)
{
    // Not reported yet at start.
    QImage shot = viewer->sbStatePanel->grab().toImage();
    // The three lamps start at x 0, 20 and 40, for motion, trigger in and trigger out in that
    // order.
    for (int x : {0, 20, 40})
        EXPECT_TRUE(showsIcon(shot, {x, 3}, {1, 15})) << x;

    viewer->MotionIconState = 2;
    viewer->TriggerInIconState = 1;
    viewer->TriggerOutIconState = 7;  // no such state: nothing drawn
    // The states were set directly in the fields, so the repaint is asked for explicitly before
    // the next grab.
    viewer->RepaintStatusBar();
    shot = viewer->sbStatePanel->grab().toImage();
    EXPECT_TRUE(showsIcon(shot, {0, 3}, {2, 13}));
    EXPECT_TRUE(showsIcon(shot, {20, 3}, {1, 12}));
    EXPECT_TRUE(empty(shot, {40, 3}));
}

TEST_F(StatusBar, MouseMovesOverAnyPanelSetTheHintByTheBarsPosition)
{
    viewer->MotionIconState = 2;
    moveTo(viewer->sbServer, 265);
    EXPECT_EQ(viewer->sbServer->toolTip(), T(181));
    moveTo(viewer->sbServer, 258);  // the range starts above 258
    // Position 258 gives no value, so the hint from 265 remains. Position 100 gives 0, which
    // empties it.
    EXPECT_EQ(viewer->sbServer->toolTip(), T(181));
    moveTo(viewer->sbServer, 100);
    EXPECT_EQ(viewer->sbServer->toolTip(), QString());
    // A move over the heartbeat panel counts in the bar's coordinates.
    moveTo(viewer->sbHeartbeatPanel, 10 - viewer->sbHeartbeatPanel->x());
    EXPECT_EQ(viewer->sbServer->toolTip(), T(165));
}

TEST_F(StatusBar, SixDoubleClicksResetTheSwitchPanelNamesWhenAnRZ62IsAttached)
{
    // Overwrites each field the reset has to restore, so a default found later can only come from
    // the reset.
    auto scramble = [] {
        SwitchForm->RZ62IDEdit->setText("1234");
        for (int i = 0; i < 10; ++i) {
            SwitchForm->DeviceEdits[i]->setText("Lamp");
            SwitchForm->DeviceButtons[i]->setText("Lamp");
        }
        for (int i = 0; i < 5; ++i) {
            SwitchForm->MacroEdits[i]->setText("Scene");
            SwitchForm->MacroButtons[i]->setText("Scene");
        }
    };
    // Devices are numbered 1 to 10. The macros go on from 6 to 10, with "Macro 6" in the edit but
    // a bare "6" on the button.
    auto isDefault = [] {
        bool ok = SwitchForm->RZ62IDEdit->text() == "0000";
        for (int i = 0; i < 10; ++i)
            ok = ok && SwitchForm->DeviceEdits[i]->text() == QString::number(i + 1) &&
                 SwitchForm->DeviceButtons[i]->text() == QString::number(i + 1);
        for (int i = 0; i < 5; ++i)
            ok = ok && SwitchForm->MacroEdits[i]->text() == QString("Macro %1").arg(i + 6) &&
                 SwitchForm->MacroButtons[i]->text() == QString::number(i + 6);
        return ok;
    };

    // Without a controller the clicks are not even counted.
    viewer->RZ62Attached = false;
    scramble();
    for (int i = 0; i < 6; ++i)
        doubleClick(viewer->sbServer);
    EXPECT_EQ(viewer->ResetClickCount, 0);
    EXPECT_EQ(SwitchForm->RZ62IDEdit->text(), "1234");

    viewer->RZ62Attached = true;
    viewer->SetStatusText("before");
    // The five clicks alternate between two panels, which shows that the panels share one count.
    // Nothing may change before the sixth click, made on a third panel.
    for (int i = 0; i < 5; ++i)
        doubleClick(i % 2 ? viewer->sbStatePanel : viewer->sbServer);
    EXPECT_EQ(SwitchForm->RZ62IDEdit->text(), "1234");
    EXPECT_EQ(viewer->StatusText(), "before");

    doubleClick(viewer->sbHeartbeatPanel);
    EXPECT_TRUE(isDefault());
    EXPECT_EQ(viewer->StatusText(), T(558));

    scramble();
    // One more double click is enough now: the count does not start again from zero after a reset.
    doubleClick(viewer->sbServer);
    EXPECT_TRUE(isDefault());
}

}  // namespace

TEST_F(StatusBar, TheThreeLampsFitTheBarInEveryLayout)
{
    for (bool extra : {false, true}) {
        viewer->ExtraToolButtons = extra;
        for (char size : {'0', '1', '2', '@', 'A', 'B'}) {
            for (bool normal : {true, false}) {
                viewer->SizeCode = size;
                normal ? viewer->tbNormalClick() : viewer->tbDoubleClick();
                // Lets pending layout work finish before the geometry is read.
                QCoreApplication::processEvents();
                const QRect lamps = viewer->sbStatePanel->geometry();
                // Each lamp takes 20 pixels, so the three need at least 60.
                EXPECT_GE(lamps.width(), 3 * 20) << size << normal << extra;
                EXPECT_LE(lamps.right(), viewer->sbServer->contentsRect().right()) << size << normal << extra;
            }
        }
    }
}

TEST_F(StatusBar, ALampRepaintsAsSoonAsItsStateChanges)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Adds one for a paint event and nothing for others. Returning false lets the panel
            // handle the event as usual.
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    // Handles paints still pending from the start, so they are not counted as the lamp's repaint.
    QCoreApplication::processEvents();
    viewer->sbStatePanel->installEventFilter(&counter);
    // The camera reports its trigger output on: the third lamp lights.
    viewer::link::Datagram reply(32, 0);
    reply[0] = 0x21;
    reply[1] = viewer::link::Kind::CommandReply;
    reply[3] = viewer::link::CmdReply::TriggerOutputState;
    reply[6] = 1;
    reply[31] = 1;
    viewer->HandleStatusReply(reply, "127.0.0.1", 80);
    ASSERT_EQ(viewer->TriggerOutIconState, 1);
    // The paint count is checked before the grab, because grab() renders the panel itself and
    // would hide a missing repaint.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));
    EXPECT_TRUE(showsIcon(viewer->sbStatePanel->grab().toImage(), {40, 3}, {1, 12}));
}
