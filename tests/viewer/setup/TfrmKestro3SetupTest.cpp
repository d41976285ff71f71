#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "tests/support/FakeSetupCamera.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/Globals.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/SetupWidgets.h"
#include "viewer/setup/TfrmKestro3Setup.h"

using namespace viewer::link;
using namespace viewer::setup;
using testsupport::T;

namespace {

class Kestro3SetupTest : public testing::Test {
protected:
    Kestro3SetupTest() : setup(camera)
    {
        CameraHost = "127.0.0.1";
        CameraPort = camera.port();
        PublicPassword = MakePassword("");
        SupervisorPassword = MakePassword("");
        PasswordPromptReason = PasswordReasonSupervisor;
        services.MotionUponTriggerAvailable = true;
        auto cs = setup.settings();
        cs.network.port = camera.port();
        setup.setSettings(cs);
    }

    bool waitFor(const std::function<bool()>& done, int ms = 5000) { return platform::pumpUntil(done, ms); }

    // The dialog once its read chain has run to its end.
    std::unique_ptr<TfrmKestro3Setup> readDialog()
    {
        auto dialog = std::make_unique<TfrmKestro3Setup>(nullptr, services);
        EXPECT_TRUE(waitFor([&] {
            return dialog->sbSetup->currentMessage() == T(47) &&
                   !camera.received(Kind::CommandRequest, Cmd::MotionUponTriggerQuery).empty();
        }));
        platform::pumpFor(50);  // the motion-upon answer
        return dialog;
    }

    // Runs an update chain to its end.
    void update(TfrmKestro3Setup& dialog)
    {
        dialog.btnUpdate->click();
        ASSERT_TRUE(dialog.ChainBusy);
        ASSERT_TRUE(waitFor([&] { return !dialog.ChainBusy; }, 15000));
    }

    // The kinds and sub-commands of the requests after the read chain.
    std::vector<std::pair<uint8_t, uint8_t>> writes(size_t skip) const
    {
        std::vector<std::pair<uint8_t, uint8_t>> out;
        const auto all = camera.received();
        for (size_t i = skip; i < all.size(); ++i)
            out.emplace_back(all[i].kind(), all[i].sub());
        return out;
    }

    testsupport::ViewerTestEnvironment env;
    testsupport::TestMainWindowServices services;
    testsupport::FakeCamera camera;
    testsupport::FakeSetupCamera setup;
};

}  // namespace

TEST_F(Kestro3SetupTest, ReadChainFillsBothPages)
{
    auto cs = setup.settings();
    cs.mail.mailOn = true;
    cs.mail.serverAddress = Address{10, 0, 0, 25};
    cs.mail.serverName = "mail.example.invalid";
    cs.mail.from = "<cam@example.invalid>";
    cs.mail.to = "ops@example.invalid";
    cs.mail.pictureFormat = 'A';
    cs.mail.attachments = 7;
    cs.status.motionDetection = true;
    cs.motionUpon.detectionOn = 1;
    cs.motionUpon.mode = MotionUponTriggerRecord::ModeOrdinary;
    cs.motionUpon.frameIntervalMs = 250;
    cs.motionUpon.durationSeconds = 4000000000u;
    cs.status.triggerOutputOn = true;
    cs.status.triggerOutSeconds = 12;
    cs.status.sensitivity = '>';
    cs.status.guardMode = 0;
    cs.status.startHour = Bcd{0x07};
    cs.status.startMinute = Bcd{0x30};
    cs.status.endHour = Bcd{0x23};
    cs.status.endMinute = Bcd{0x59};
    cs.status.timeLag = 200;
    cs.status.year = Bcd{0x04};
    cs.status.month = Bcd{0x03};
    cs.status.day = Bcd{0x09};
    cs.status.weekday = 2;
    cs.status.hour = Bcd{0x07};
    cs.status.minute = Bcd{0x05};
    cs.status.second = Bcd{0x00};
    cs.status.polarityBits = 0x80;
    cs.status.enableBits = 0x81;
    cs.network.triggerIp = Address{10, 1, 2, 3};
    cs.network.port = 1024;
    setup.setSettings(cs);

    auto dialog = readDialog();
    const auto reads = writes(0);
    ASSERT_GE(reads.size(), 4u);
    EXPECT_EQ(reads[0], std::pair(Kind::MailRequest, Mail::Read));
    EXPECT_EQ(camera.received().front().data.size(), 256u);
    EXPECT_EQ(camera.received().front().data[0], 0x25);
    EXPECT_EQ(reads[1], std::pair(Kind::CommandRequest, Cmd::StatusQuery));

    EXPECT_TRUE(dialog->cboxeMail->isChecked());
    EXPECT_EQ(dialog->editFrom->text(), "cam@example.invalid");
    EXPECT_EQ(dialog->editTo->text(), "ops@example.invalid");
    EXPECT_EQ(dialog->editMailServer->text(), "mail.example.invalid");
    EXPECT_EQ(dialog->MailServerAddress, "10.0.0.25");
    EXPECT_EQ(dialog->rgImageFormat->itemIndex(), 1);
    EXPECT_EQ(dialog->editAttachNum->text(), "7");
    EXPECT_TRUE(dialog->cboxMotionDetect->isChecked());
    EXPECT_TRUE(dialog->RadioButtonSpeedPer->isChecked());
    EXPECT_EQ(dialog->EditIntervalPer->text(), "0.25");
    EXPECT_EQ(dialog->EditMotionDetectUponTime1->text(), "4000000000");
    EXPECT_EQ(dialog->btnManuallyTriggerOut->text(), T(338));
    EXPECT_EQ(dialog->editTriggerOutTime->text(), "12");
    EXPECT_EQ(dialog->editTimeLag->text(), "200");
    EXPECT_EQ(dialog->rgSensitivity->itemIndex(), 2);
    EXPECT_TRUE(dialog->rbDaily->isChecked());
    EXPECT_EQ(dialog->cbStartHour->currentText(), "07");
    EXPECT_EQ(dialog->cbStartMin->currentText(), "30");
    EXPECT_EQ(dialog->cbEndMin->currentText(), "59");
    EXPECT_EQ(dialog->editCamYear->text(), "2004");
    EXPECT_EQ(dialog->editCamMonth->text(), "03");
    EXPECT_EQ(dialog->cbWeek->currentIndex(), 1);
    EXPECT_TRUE(dialog->cboxOptionalDevice[0]->isChecked());
    EXPECT_TRUE(dialog->cboxOptionalDevice[7]->isChecked());
    EXPECT_EQ(dialog->rgTrigger[7]->itemIndex(), 1);
    EXPECT_EQ(dialog->rgTrigger[0]->itemIndex(), 0);
    EXPECT_TRUE(dialog->rgTrigger[7]->isEnabled());
    EXPECT_FALSE(dialog->rgTrigger[1]->isEnabled());
    EXPECT_EQ(dialog->editTriggerIPD->text(), "3");
    EXPECT_EQ(dialog->editPort->text(), "1024");
    EXPECT_TRUE(dialog->btnUpdate->isEnabled());
    EXPECT_TRUE(dialog->timerPCTime->isActive());
}

TEST_F(Kestro3SetupTest, UpdateOfNothingWritesEveryFieldBackInOrderWithoutApply)
{
    auto cs = setup.settings();
    cs.network.publisherName = QString(24, 'P');
    cs.network.cameraName = QString(24, 'C');
    cs.network.publicPassword = MakePassword("public12");
    cs.network.supervisorPassword = MakePassword("super123");
    cs.network.category = 400;
    cs.network.infoServer = QString(26, 'i');
    cs.mail.subject = QString(32, 's');
    cs.mail.serverName = "127.0.0.1";
    cs.mail.serverAddress = Address{127, 0, 0, 1};
    cs.mail.cc = "<cc@example.invalid>";
    cs.mail.pictureFormat = 'B';
    cs.mail.attachments = 3;
    cs.status.startHour = Bcd{0x01};
    cs.status.startMinute = Bcd{0x02};
    cs.status.endHour = Bcd{0x03};
    cs.status.endMinute = Bcd{0x04};
    setup.setSettings(cs);
    const auto before = setup.settings();

    auto dialog = readDialog();
    const size_t afterRead = camera.received().size();
    update(*dialog);
    EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
    const auto sent = writes(afterRead);
    const std::vector<std::pair<uint8_t, uint8_t>> expected = {
        {Kind::MailRequest, Mail::Write},
        {Kind::CommandRequest, Cmd::MotionUponTriggerSettings},
        {Kind::CommandRequest, Cmd::SecuritySettings},
        {Kind::CommandRequest, Cmd::ScheduleClock},
        {Kind::SetupRequest, Setup::WriteNetwork},
    };
    EXPECT_EQ(sent, expected);

    const auto after = setup.settings();
    const auto& n = after.network;
    EXPECT_EQ(*n.publisherName, QString(24, 'P'));
    EXPECT_EQ(*n.cameraName, QString(24, 'C'));
    EXPECT_EQ(PasswordText(*n.publicPassword), "public12");
    EXPECT_EQ(PasswordText(*n.supervisorPassword), "super123");
    EXPECT_EQ(*n.category, 400);
    EXPECT_EQ(*n.infoServer, QString(26, 'i'));
    EXPECT_EQ(*n.cameraIp, *before.network.cameraIp);
    EXPECT_EQ(*n.port, *before.network.port);
    EXPECT_EQ(*after.mail.subject, QString(32, 's'));
    EXPECT_EQ(*after.mail.cc, "<cc@example.invalid>");
    EXPECT_EQ(*after.mail.from, "");  // empty stays without brackets
    EXPECT_EQ(*after.mail.serverName, "127.0.0.1");
    EXPECT_EQ(*after.mail.pictureFormat, 'B');
    EXPECT_EQ(*after.mail.attachments, 3);
    EXPECT_EQ(after.status.startMinute->raw, 0x02);
    EXPECT_EQ(after.status.endMinute->raw, 0x04);
    EXPECT_EQ(SupervisorPassword, MakePassword("super123"));
    EXPECT_EQ(CameraPort, camera.port());
}
