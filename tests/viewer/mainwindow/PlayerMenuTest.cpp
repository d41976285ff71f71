// The main window's menu item that opens the recording browser.
#include <gtest/gtest.h>

#include <QAction>
#include <QTreeWidget>

#include "platform/Marker.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/recording/TFormPlayer.h"

using namespace viewer::mainwindow;

// Triggers the menu item, closes the browser and triggers it again: the first time it must list
// the record folder's one file, the second time the same window must come back with its state.
TEST(PlayerMenu, OpensOneBrowserOnTheRecordFolderAndKeepsIt)
{
    testsupport::ViewerTestEnvironment env;
    auto viewer = std::make_unique<TformServer>();
    viewer->RequestTerminate = [] {};
    env.dir.write("rec/2024-03-05-14-07-09.dat", "x");
    viewer->RecordFolder = env.dir / "rec";

    viewer->VormisPlayer1->trigger();
    auto* player = viewer->FormPlayer;
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isVisible());
    EXPECT_EQ(player->windowTitle(), testsupport::T(515));
    ASSERT_EQ(player->ListView->topLevelItemCount(), 1);
    EXPECT_EQ(player->ListView->topLevelItem(0)->text(1), "2024-03-05-14-07-09");

    // Set by hand as a mark: a new browser at the old address could pass the pointer check yet
    // lose this flag.
    player->CompressorChosen = true;
    player->close();
    viewer->VormisPlayer1->trigger();
    EXPECT_EQ(viewer->FormPlayer, player);
    EXPECT_TRUE(player->isVisible());
    EXPECT_TRUE(player->CompressorChosen);
    viewer.reset();
    // These globals outlive the window, so they are released by hand once it is gone.
    InstanceMutex.reset();
    PortMutex.reset();
}
