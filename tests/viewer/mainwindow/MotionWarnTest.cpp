/*
 * Places the real main window at a known frame rectangle, shows the motion warning and checks its
 * captions and position against that frame. The inner scope destroys the warning and then the
 * window before the global markers are dropped.
 */
#include <memory>

#include <QLabel>
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/Marker.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/TdlgMotionWarn.h"
#include "viewer/mainwindow/TformServer.h"

using testsupport::T;
using testsupport::ViewerTestEnvironment;
using namespace viewer::mainwindow;

TEST(MotionWarn, ShowsBesideTheMainWindowAThirdDown)
{
    ViewerTestEnvironment env;
    {
        TformServer viewer;
        viewer.RequestTerminate = [] {};
        viewer.show();
        // Borders vary by platform, so they are measured and subtracted to make the outer size
        // exactly 339 x 535.
        const QSize frame = viewer.frameGeometry().size() - viewer.size();
        viewer.move(100, 90);
        viewer.resize(QSize(339, 535) - frame);
        ASSERT_EQ(viewer.frameGeometry(), QRect(100, 90, 339, 535));

        TdlgMotionWarn warning;
        EXPECT_FALSE(warning.isVisible());
        EXPECT_EQ(warning.windowTitle(), T(4));
        EXPECT_EQ(warning.labWarn->text(), T(5));
        // Names come from cameras and stay plain text.
        for (QLabel* l : {warning.labTriggerNo, warning.labCamName, warning.labPubName, warning.labIP})
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
        warning.show();
        // Across, 100 + 339 = 439; down, 90 + 535 / 3 = 268 in whole numbers.
        EXPECT_EQ(warning.pos(), QPoint(439, 268));
    }
    InstanceMutex.reset();
    PortMutex.reset();
}
