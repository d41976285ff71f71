// The four-channel setup dialog inside a real main window logged in to a
// fake four-channel server.

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/ImageButton.h"
#include "tests/viewer/mainwindow/VideoServerInViewer.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/videoserver/ServerDialogWidgets.h"
#include "viewer/videoserver/TForm4ChannelSetup.h"

using viewer::mainwindow::TformServer;
using viewer::videoserver::TForm4ChannelSetup;
using namespace viewer::link;

namespace {

class FourChannelSetupInViewer : public testsupport::VideoServerInViewer {
protected:
    void SetUp() override
    {
        VideoServerInViewer::SetUp();
        // The channel form is a global that the test creates itself, as there is no full program
        // to do so. TearDown deletes it after the base class has finished and sets the pointer to
        // null, so no later test finds a deleted form.
        viewer::panels::ChannelForm = new viewer::panels::TChannelForm;
    }
    // The fake answers as a four-channel server and serves stamped pictures.
    TformServer& startLoggedIn()
    {
        // The answer is scripted before the login, so a channel selection made during it is
        // answered too. This function hides the base one of the same name, which is why the call
        // below names its class.
        server.answerChannelSelect(CmdReply::ChannelLive);
        return VideoServerInViewer::startLoggedIn({0, 0, 0, 0, 5, 0, 2, 0});
    }
    void TearDown() override
    {
        VideoServerInViewer::TearDown();
        delete viewer::panels::ChannelForm;
        viewer::panels::ChannelForm = nullptr;
    }
};

TEST_F(FourChannelSetupInViewer, TheSettingsCommandOpensItItsReadCompletesVideo3SelectsItsInputAndExitLogsOut)
{
    TformServer& w = startLoggedIn();
    ASSERT_TRUE(w.LoggedIn && w.FourChannelServer);

    bool opened = false;
    // trigger() returns only when the modal dialog has closed, so everything done while it is open
    // goes into this callback, registered beforehand. An ASSERT in it leaves the lambda only;
    // opened tells the test whether the steps were reached.
    env.script.modal([&](QDialog* d) {
        auto* dialog = qobject_cast<TForm4ChannelSetup*>(d);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Engine().flags.VideoSettingsRead; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Busy(); }, 8000));
        EXPECT_EQ(dialog->editIP[0]->text(), "192");

        camera.clearReceived();
        // The second index counts from 0, so 2 stands for Video 3, as the Channel3 button and
        // ImageVideo3 below confirm.
        dialog->OutlookItemClick(1, 2);
        EXPECT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::ChannelSelect, 5000));
        const auto select = camera.received(Kind::CommandRequest, Cmd::ChannelSelect);
        // front() on an empty list is undefined, and an ASSERT would leave the lambda before the
        // Exit click.
        if (!select.empty()) {
            EXPECT_EQ(select.front().byte(15), 0);
            EXPECT_EQ(select.front().fromPort, w.udpServer->localPort());
        }
        EXPECT_TRUE(viewer::panels::ChannelForm->Channel3fcImageBtn->isChecked());
        // The live pictures go on into the dialog's box of the chosen input.
        for (QLabel* box : {dialog->ImageVideo1, dialog->ImageVideo2, dialog->ImageVideo3, dialog->ImageVideo4})
            box->clear();
        // The boxes were just cleared, so a picture found here arrived after the channel was
        // chosen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->ImageVideo3->pixmap().isNull(); }, 5000));
        EXPECT_TRUE(dialog->ImageVideo1->pixmap().isNull());

        opened = true;

        // Counts the server can keep, so Exit closes at once.
        for (int n = 0; n < 4; ++n)
            dialog->Video[n].BeforeEdit->setText("7");
        dialog->fcImageBtnExit->click();
    });
    w.mmCameraSetting->trigger();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(w.FourChannelSetupOpen);
    EXPECT_FALSE(camera.received(Kind::LogoutRequest).empty());
}

TEST_F(FourChannelSetupInViewer, WhileOpenTheNextPictureOfVideo3LandsInItsBoxOnly)
{
    TformServer& w = startLoggedIn();
    ASSERT_TRUE(w.LoggedIn && w.FourChannelServer);

    // As the settings command opens it, for the camera it names.
    CameraHost = QString::fromStdString(camera.address());
    CameraPort = camera.port();
    // The first timing, 3600 * 1000, is far longer than any wait in this test. The dialog's check
    // timer therefore does not step in, and the test calls CheckGetTimerTimer itself.
    auto dialog = std::make_unique<TForm4ChannelSetup>(&w, viewer::videoserver::TransferTimings{3600 * 1000, 100});
    // The window passes pictures on through this pointer and flag. The settings command is not
    // used here, so both are set by hand.
    w.Form4ChannelSetup = dialog.get();
    w.FourChannelSetupOpen = true;
    dialog->show();
    const auto& f = dialog->Engine().flags;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return f.VideoNamesRead && f.CameraSettingsRead && f.StatusRead && f.VideoSettingsRead &&
                   f.MacAddressRead && f.MailSettingsRead;
        },
        5000));
    // Called only once all six parts have been read: this check ends the busy state.
    dialog->CheckGetTimerTimer();
    EXPECT_FALSE(dialog->Busy());
    EXPECT_EQ(dialog->editIP[0]->text(), "192");

    camera.clearReceived();
    dialog->OutlookItemClick(1, 2);
    ASSERT_TRUE(camera.waitForRequests(1, Kind::CommandRequest, Cmd::ChannelSelect, 5000));
    const auto select = camera.received(Kind::CommandRequest, Cmd::ChannelSelect).front();
    EXPECT_EQ(select.byte(15), 0);
    EXPECT_EQ(select.fromPort, w.udpServer->localPort());
    EXPECT_TRUE(viewer::panels::ChannelForm->Channel3fcImageBtn->isChecked());

    for (QLabel* box : {dialog->ImageVideo1, dialog->ImageVideo2, dialog->ImageVideo3, dialog->ImageVideo4})
        box->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->ImageVideo3->pixmap().isNull(); }, 5000));
    EXPECT_TRUE(dialog->ImageVideo1->pixmap().isNull());
    EXPECT_TRUE(dialog->ImageVideo2->pixmap().isNull());
    EXPECT_TRUE(dialog->ImageVideo4->pixmap().isNull());
    // The dialog is destroyed when the test function ends, before TearDown. The window must let go
    // of it first, or it would keep a pointer to a deleted dialog.
    w.FourChannelSetupOpen = false;
    w.Form4ChannelSetup = nullptr;
}

}  // namespace
