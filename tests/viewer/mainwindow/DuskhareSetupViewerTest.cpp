// The Duskhare setup dialog inside a real main window logged in to a fake
// Duskhare camera (letter 'A').

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/viewer/mainwindow/VideoServerInViewer.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/videoserver/TForm4ChannelSetup.h"
#include "viewer/videoserver/TFormDuskhareSetup.h"

using viewer::mainwindow::TformServer;
using viewer::videoserver::TFormDuskhareSetup;
using namespace viewer::link;

namespace {

class DuskhareSetupInViewer : public testsupport::VideoServerInViewer {};

TEST_F(DuskhareSetupInViewer, TheSettingsCommandOpensItReadsWithoutMailAndItsBoxTakesTheLivePictures)
{
    TformServer& w = startLoggedIn({0, 0, 0, 0, 5, 'A', 1, 0});
    ASSERT_TRUE(w.LoggedIn && w.DuskhareAC);
    EXPECT_FALSE(w.FourChannelServer);

    bool opened = false;
    env.script.modal([&](QDialog* d) {
        EXPECT_EQ(qobject_cast<viewer::videoserver::TForm4ChannelSetup*>(d), nullptr);
        auto* dialog = qobject_cast<TFormDuskhareSetup*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(w.DuskhareSetupOpen);
        EXPECT_EQ(w.FormDuskhareSetup, dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Engine().flags.VideoSettingsRead; }, 5000));
        // The engine's own timer completes the read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Busy(); }, 8000));
        EXPECT_EQ(dialog->editIP[0]->text(), "192");
        EXPECT_TRUE(camera.received(Kind::MailRequest).empty());

        // The live pictures go on into the dialog's box, not the main one.
        w.Image->clear();
        dialog->ImageVideo1->clear();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->ImageVideo1->pixmap().isNull(); }, 5000));
        EXPECT_TRUE(w.Image->pixmap().isNull());
        opened = true;
        dialog->fcImageBtnExit->click();
    });
    w.mmCameraSetting->trigger();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(w.DuskhareSetupOpen);
    EXPECT_EQ(w.FormDuskhareSetup, nullptr);
    EXPECT_FALSE(camera.received(Kind::LogoutRequest).empty());
}

}  // namespace
