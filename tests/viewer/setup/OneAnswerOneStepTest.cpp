// Every chain step of the camera dialogs goes on once, on the answer it
// waits for. A camera that sends each answer twice, or that sends
// acknowledgements nobody asked for before each answer, still gets each
// request of a read and of an update exactly once.

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "tests/support/FakeFlowCamera.h"
#include "tests/support/FakeSetupCamera.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "tests/viewer/setup/HeldNames.h"
#include "viewer/link/Globals.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/TfrmFlowControl.h"
#include "viewer/setup/TfrmKestro3Setup.h"
#include "viewer/setup/TfrmKestroDHCPSetup.h"
#include "viewer/setup/TfrmKestroGPRSSetup.h"
#include "viewer/setup/TfrmKestroSetup.h"

using namespace viewer::link;
using namespace viewer::setup;
using testsupport::FakeCamera;
using testsupport::T;

namespace {

// A request by its kind and sub-command.
using Request = std::pair<int, int>;

// The fixture constructor turns Copies into sendCopies(2) and Strays into sendStrays(true) on the
// fake; the flow control test does the same on its own fake.
enum class Faulty { Copies, Strays };

// GoogleTest appends the returned string to the test name, so it must be unique per value and may
// hold only letters, digits and underscores.
std::string modeName(const testing::TestParamInfo<Faulty>& info)
{
    return info.param == Faulty::Copies ? "EveryAnswerTwice" : "StraysBeforeEachAnswer";
}

// Callers wrap this in ASSERT_TRUE, so a timeout ends the test instead of letting it read a
// half-finished dialog. `ms` bounds the wait, 5 s by default.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    return platform::pumpUntil(done, ms);
}

// What the camera received, as requests counted by kind and sub-command;
// `ignored` (a picture pull) left out.
std::map<Request, int> counted(const FakeCamera& camera, const std::vector<Request>& ignored = {})
{
    std::map<Request, int> counts;
    for (const auto& d : camera.received()) {
        // Must come before kind() and sub() are used, since so short a datagram cannot carry both
        // a kind and a sub-command.
        if (d.data.size() < 2)
            continue;  // the probe of Settled
        const Request r{d.kind(), d.sub()};
        if (std::find(ignored.begin(), ignored.end(), r) == ignored.end())
            ++counts[r];
    }
    // Requests that never came have no key at all, rather than a zero. Comparing with once()
    // therefore fails for a missing request, an unexpected one, and a repeated one (2 against 1).
    return counts;
}

// Builds the expected side of the comparison with counted(). Both are maps, so the order in which
// requests arrived is not checked, and a request listed twice would still count as 1.
std::map<Request, int> once(const std::vector<Request>& requests)
{
    std::map<Request, int> counts;
    for (const Request& r : requests)
        counts[r] = 1;
    return counts;
}

// Every answer in flight has reached the dialog, and every request it sent
// on them the camera.
void settle(FakeCamera& camera)
{
    // The pause gives a second copy or a late stray time to reach the dialog and trigger a surplus
    // request. Counting straight after the status message could miss it.
    platform::pumpFor(150);
    // A failed ASSERT returns from this helper only: the failure is recorded, but the calling test
    // goes on.
    ASSERT_TRUE(testsupport::Settled(camera));
}

class OneAnswerOneStep : public testing::TestWithParam<Faulty> {
protected:
    // GoogleTest sets the parameter before it builds the fixture, so GetParam() may be used in
    // this constructor. The camera link is held in globals that outlive a test, which is why they
    // are assigned afresh here.
    OneAnswerOneStep() : setup(camera)
    {
        // The variable is process-wide. The destructor removes it so that a later test does not
        // inherit this port.
        setenv("KESTRO_SETUP_SOCKET_PORT", std::to_string(testsupport::FreeUdpPort()).c_str(), 1);
        CameraHost = "127.0.0.1";
        CameraPort = camera.port();
        CameraModel = 0xA2;
        PublicPassword = MakePassword("");
        SupervisorPassword = MakePassword("");
        PasswordPromptReason = PasswordReasonSupervisor;
        services.MotionUponTriggerAvailable = true;
        // `cs` is a copy: nothing changed in it reaches the fake until setSettings() below.
        auto cs = setup.settings();
        cs.network.port = camera.port();
        cs.network.dns = Address{0, 0, 0, 0};
        // Address and name describe the same loopback host, so the mail server the dialog reads
        // needs no outside name service.
        cs.mail.serverAddress = Address{127, 0, 0, 1};
        cs.mail.serverName = "127.0.0.1";
        cs.status.sensitivity = '=';
        cs.status.startHour = cs.status.startMinute = cs.status.endHour = cs.status.endMinute = Bcd{0};
        setup.setSettings(cs);
        setup.setRestartMs(0);
        if (GetParam() == Faulty::Copies)
            setup.sendCopies(2);
        else
            setup.sendStrays(true);
    }
    ~OneAnswerOneStep() override { unsetenv("KESTRO_SETUP_SOCKET_PORT"); }

    testsupport::ViewerTestEnvironment env;
    testsupport::TestMainWindowServices services;
    // Members are built in declaration order and destroyed in reverse. The camera must stay above
    // `setup`, which is constructed on it.
    FakeCamera camera;
    testsupport::FakeSetupCamera setup;
};

// One dialog: how to open it, what its read asks, what change makes its
// update end with the apply request, and what the update writes.
struct Dialog {
    // Goes into SCOPED_TRACE, so a failure inside the loop says which dialog it belongs to.
    const char* name;
    // Hands ownership to the caller. The services are passed in for the dialogs whose constructor
    // takes them; the other rows ignore the argument.
    std::function<std::unique_ptr<SetupDialogBase>(testsupport::TestMainWindowServices&)> open;
    // Expected after opening alone, since the test clicks nothing before it compares them.
    std::vector<Request> reads;
    // Casts the base reference down without a check, so it must name the same class that `open` of
    // its row creates.
    std::function<void(SetupDialogBase&)> change;
    std::vector<Request> writes;
};

void typeTriggerIp(LimitedEdit* a, LimitedEdit* b, LimitedEdit* c, LimitedEdit* d)
{
    a->setText("10");
    b->setText("0");
    c->setText("0");
    d->setText("9");
}

// Shared by the first two rows of kDialogs. That table copies these lists while it is being
// initialised, so they must stay defined above it.
const std::vector<Request> kFirstCamerasWrites{{Kind::MailRequest, Mail::Write},
                                               {Kind::CommandRequest, Cmd::MotionDetection},
                                               {Kind::CommandRequest, Cmd::TriggerInput},
                                               {Kind::CommandRequest, Cmd::TriggerOutput},
                                               {Kind::CommandRequest, Cmd::MotionSensitivity},
                                               {Kind::CommandRequest, Cmd::TriggerOutputDuration},
                                               {Kind::SetupRequest, Setup::WriteNetwork},
                                               {Kind::SetupRequest, Setup::Apply}};
const std::vector<Request> kFirstCamerasReads{{Kind::MailRequest, Mail::Read},
                                              {Kind::CommandRequest, Cmd::StatusQuery},
                                              {Kind::SetupRequest, Setup::ReadNetwork}};

// To cover another dialog, add a row; the test body depends on the class only through `open`,
// `change` and the SecurityPageDialog cast.
const Dialog kDialogs[] = {
    {"first generation",
     [](auto&) { return std::make_unique<TfrmKestroSetup>(); },
     kFirstCamerasReads,
     [](SetupDialogBase& d) { static_cast<TfrmKestroSetup&>(d).editCameraName->setText("Gate"); },
     kFirstCamerasWrites},
    {"DHCP/PPPoE",
     [](auto&) { return std::make_unique<TfrmKestroDHCPSetup>(); },
     kFirstCamerasReads,
     [](SetupDialogBase& d) { static_cast<TfrmKestroDHCPSetup&>(d).editDNSD->setText("53"); },
     kFirstCamerasWrites},
    {"third generation",
     [](auto& services) { return std::make_unique<TfrmKestro3Setup>(nullptr, services); },
     {{Kind::MailRequest, Mail::Read},
      {Kind::CommandRequest, Cmd::StatusQuery},
      {Kind::SetupRequest, Setup::ReadNetwork},
      {Kind::CommandRequest, Cmd::MotionUponTriggerQuery}},
     [](SetupDialogBase& d) {
         auto& k = static_cast<TfrmKestro3Setup&>(d);
         typeTriggerIp(k.editTriggerIPA, k.editTriggerIPB, k.editTriggerIPC, k.editTriggerIPD);
     },
     {{Kind::MailRequest, Mail::Write},
      {Kind::CommandRequest, Cmd::MotionUponTriggerSettings},
      {Kind::CommandRequest, Cmd::SecuritySettings},
      {Kind::CommandRequest, Cmd::ScheduleClock},
      {Kind::SetupRequest, Setup::WriteNetwork},
      {Kind::SetupRequest, Setup::Apply}}},
    {"GPRS",
     [](auto& services) { return std::make_unique<TfrmKestroGPRSSetup>(nullptr, services); },
     {{Kind::GprsRequest, Gprs::Read}, {Kind::CommandRequest, Cmd::StatusQuery}, {Kind::SetupRequest, Setup::ReadNetwork}},
     [](SetupDialogBase& d) {
         auto& g = static_cast<TfrmKestroGPRSSetup&>(d);
         typeTriggerIp(g.editTriggerIPA, g.editTriggerIPB, g.editTriggerIPC, g.editTriggerIPD);
     },
     {{Kind::GprsRequest, Gprs::Write},
      {Kind::CommandRequest, Cmd::SecuritySettings},
      {Kind::CommandRequest, Cmd::ScheduleClock},
      {Kind::SetupRequest, Setup::WriteNetwork},
      {Kind::SetupRequest, Setup::Apply}}},
};

}  // namespace

TEST_P(OneAnswerOneStep, EachDialogAsksAndWritesEachRecordOnce)
{
    const testsupport::CameraSettings initial = setup.settings();
    for (const Dialog& row : kDialogs) {
        SCOPED_TRACE(row.name);
        // The update of the previous row was written into the fake, so the starting settings are
        // put back before the next dialog reads them.
        setup.setSettings(initial);
        camera.clearReceived();
        auto dialog = row.open(services);
        // Text 47 is the status shown once the read chain is through.
        ASSERT_TRUE(waitFor([&] { return dialog->sbSetup->currentMessage() == T(47); }));
        settle(camera);
        EXPECT_EQ(counted(camera), once(row.reads)) << "read";
        // Null for a dialog that is not a SecurityPageDialog. Such a row skips the countdown, and
        // its caption stays empty and unchecked.
        auto* page = dynamic_cast<SecurityPageDialog*>(dialog.get());
        // Remembered before the update, to show later that no repeated or stray answer flipped the
        // output button.
        const std::string caption = page ? page->btnManuallyTriggerOut->text().toStdString() : std::string();

        camera.clearReceived();
        row.change(*dialog);
        dialog->btnUpdate->click();
        if (page) {
            // The camera restarts after the apply request: its countdown,
            // tick by tick.
            ASSERT_TRUE(waitFor([&] { return page->timerWaitReset->isActive(); }));
            // From here the ticks are called by hand, so the eight below neither take real time
            // nor mix with the timer's own.
            page->timerWaitReset->stop();
            for (int tick = 0; tick < 8; ++tick)
                page->timerWaitResetTimer();
        }
        ASSERT_TRUE(waitFor([&] { return !dialog->ChainBusy; }));
        EXPECT_EQ(dialog->sbSetup->currentMessage(), T(48));
        settle(camera);
        EXPECT_EQ(counted(camera), once(row.writes)) << "update";
        if (page) {
            EXPECT_EQ(page->btnManuallyTriggerOut->text().toStdString(), caption) << "the output switched unasked";
        }
    }
}

TEST_P(OneAnswerOneStep, FlowControlLogsInReadsAndWritesOnce)
{
    // This test talks to its own fake, so the fixture's host and port are replaced below, before
    // the window is constructed.
    testsupport::FakeFlowCamera fake;
    if (GetParam() == Faulty::Copies)
        fake.sendCopies(2);
    else
        fake.sendStrays(true);
    fake.setFlowValue(40);
    fake.holdPictures(true);
    CameraHost = QString::fromStdString(fake.camera().address());
    CameraPort = fake.camera().port();
    TfrmFlowControl window(nullptr, services);
    ASSERT_TRUE(waitFor([&] { return window.Supported; }));
    settle(fake.camera());
    // Picture pulls are left out of both counts, because only the login, status and flow value
    // requests are under test.
    const std::vector<Request> pictures{{Kind::CommandRequest, Cmd::NextPicture}};
    // The bar moves to the value found, which goes back as any move does.
    EXPECT_EQ(counted(fake.camera(), pictures), once({{Kind::LoginRequest, 0},
                                                      {Kind::CommandRequest, Cmd::StatusQuery},
                                                      {Kind::CommandRequest, Cmd::FlowValue}}));
    EXPECT_EQ(window.FlowValueAtOpen, 40);
    EXPECT_EQ(window.sbFlowControl->value(), 40);

    // Forgets the opening exchange, including its own flow value request. The one counted below
    // can then come only from the move to 90.
    fake.camera().clearReceived();
    window.sbFlowControl->setValue(90);
    ASSERT_TRUE(waitFor([&] { return window.labSpeedValue->text() == "90"; }));
    settle(fake.camera());
    EXPECT_EQ(counted(fake.camera(), pictures), once({{Kind::CommandRequest, Cmd::FlowValue}}));
    EXPECT_EQ(fake.flowValue(), 90);
}

// Two values and two tests give four runs, for example one ending in
// EachDialogAsksAndWritesEachRecordOnce/StraysBeforeEachAnswer.
INSTANTIATE_TEST_SUITE_P(FaultyCamera, OneAnswerOneStep, testing::Values(Faulty::Copies, Faulty::Strays), modeName);
