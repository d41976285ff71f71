/*
 * These tests press the buttons of the port dialog while a simulated camera listens at one fixed
 * rate. The camera keeps probes at its own rate as requests and those at other rates as noise, so
 * the two lists together show which rates were tried. A click on OK returns only when the search
 * is over, which is why results are checked directly after it and why anything that must happen
 * during the search runs from a timer. Port list, tick length and termination flag belong to the
 * whole process and are put back after each test.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ComPort.h"
#include "platform/PumpedWait.h"
#include "serialsetup/TdlgComSetup.h"
#include "tests/support/FakeSerialCamera.h"

using namespace serialsetup;
using testsupport::FakeSerialCamera;
using testsupport::SerialFault;

namespace {

// The port list holds the given devices; ticks are short so that a sweep
// over every rate stays short, yet long beside the camera's answers.
class PortDialog : public ::testing::Test {
protected:
    ~PortDialog() override
    {
        // The dialog goes first, while the port it refers to and the settings it was started with
        // are still in place.
        dialog.reset();
        qunsetenv("KESTRO_SERIAL_PORTS");
        platform::ComPort::setTickMs(55);
        platform::clearTerminate();
    }

    // Tick length and port list are set before the dialog is created, so that it finds both in
    // place. Several devices are joined with colons, the first one without a leading colon.
    void start(const std::vector<std::string>& devices)
    {
        platform::ComPort::setTickMs(10);
        std::string list;
        for (const auto& d : devices)
            list += (list.empty() ? "" : ":") + d;
        qputenv("KESTRO_SERIAL_PORTS", QByteArray::fromStdString(list));
        dialog = std::make_unique<TdlgComSetup>(nullptr, port);
        dialog->show();
    }

    static std::unique_ptr<FakeSerialCamera> camera(int rate)
    {
        FakeSerialCamera::Options o;
        o.rate = rate;
        // Fifteen ticks of 10 ms: long enough for a click to arrive between a probe and its late
        // answer.
        o.lateMs = 150;
        return std::make_unique<FakeSerialCamera>(o);
    }

    // The rates the camera heard, wrong ones and its own, in order.
    static std::vector<int> heard(const FakeSerialCamera& camera)
    {
        // Putting noise before requests gives the true order only because the search stops at the
        // first answer.
        std::vector<int> rates = camera.noiseRates();
        for (const auto& r : camera.requests())
            rates.push_back(r.rate);
        return rates;
    }

    // Declared before the dialog, which uses it, so it is also destroyed after it.
    platform::ComPort port;
    std::unique_ptr<TdlgComSetup> dialog;
};

}  // namespace

// One camera rate with the probes it should hear as noise: the rates tried before its own, or the
// whole list when its rate is never tried.
struct SweepCase {
    const char* name;
    int cameraRate;
    std::vector<int> noise;  // probes the camera heard at other rates
    bool found;
};

// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const SweepCase& c, std::ostream* os)
{
    *os << c.name;
}


class Sweep : public PortDialog, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(Sweep, ProbesFrom115200DownUntilTheCameraAnswers)
{
    const SweepCase& c = GetParam();
    auto cam = camera(c.cameraRate);
    start({cam->path()});
    dialog->bOk->click();
    EXPECT_EQ(cam->noiseRates(), c.noise);
    if (c.found) {
        // Stops the test here if there is no request, because the next line takes the first
        // element.
        ASSERT_EQ(cam->requests().size(), 1u);
        EXPECT_EQ(cam->requests()[0].bytes, (std::vector<uint8_t>{'A', 'T', '+', 'R', 'c', 0, 0, 0x0D}));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(port.isOpen());
        EXPECT_EQ(port.baud(), c.cameraRate);
        EXPECT_FALSE(dialog->bOk->isEnabled());
        EXPECT_FALSE(platform::terminating());
        // The rest of the probe's reply waits for the first item exchange.
        platform::pumpUntil([&] { return port.InBuffUsed() >= 6; }, 2000);
        // A full probe reply has 14 bytes. The search consumes the eight of "DUNEL_OK" and leaves
        // these six for the identification to flush.
        EXPECT_EQ(port.InBuffUsed(), 6);
    } else {
        EXPECT_TRUE(cam->requests().empty());
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        // Tells an unsuccessful search from a cancel, which ends the program too but leaves this
        // false.
        EXPECT_TRUE(dialog->noRateAnswered());
        EXPECT_TRUE(platform::terminating());
    }
}

// A camera at 14400 hears the five higher rates as noise before its own. 230400 lies above the
// first rate tried, so that camera hears all twelve probes and answers none.
INSTANTIATE_TEST_SUITE_P(
    Rates, Sweep,
    ::testing::Values(SweepCase{"At115200First", 115200, {}, true},
                      SweepCase{"At57600Second", 57600, {115200}, true},
                      SweepCase{"At14400", 14400, {115200, 57600, 38400, 28800, 19200}, true},
                      SweepCase{"At230400Never",
                                230400,
                                {115200, 57600, 38400, 28800, 19200, 14400, 9600, 4800, 2400, 1200, 600, 300},
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortDialog, AnAnswerWrittenWhileThePortWasClosedAnswersNoLaterProbe)
{
    // The camera answers the 115200 probe only once the port has been
    // closed; the 57600 probe that follows must not take that answer.
    auto cam = camera(115200);
    cam->addFaults({SerialFault::WhileClosed});
    start({cam->path()});
    dialog->bOk->click();
    // Only the first probe was at the camera's rate. The search went on without an answer even
    // though one had been written late.
    EXPECT_EQ(cam->requests().size(), 1u);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->noRateAnswered());
}

TEST_F(PortDialog, AMissingDeviceShowsTheErrorAndLetsTheUserTryAnother)
{
    auto cam = camera(115200);
    start({"/dev/kestro-no-such-port", cam->path()});
    EXPECT_EQ(dialog->cbComNumber->currentIndex(), 0);
    dialog->bOk->click();
    EXPECT_EQ(dialog->labelError->text(), QString::fromUtf8("錯誤!"));
    EXPECT_TRUE(dialog->labelError->toolTip().contains("/dev/kestro-no-such-port"));
    EXPECT_TRUE(dialog->labelError->toolTip().contains("No such file"));
    EXPECT_TRUE(dialog->isVisible());
    // 0 is also the value of Rejected, so the result alone cannot show that the dialog is still
    // open; the visibility check above does.
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_TRUE(dialog->bOk->isEnabled());
    EXPECT_TRUE(dialog->bCancel->isEnabled());
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(platform::terminating());

    dialog->cbComNumber->setCurrentIndex(1);
    dialog->bOk->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The second click starts again at 115200, so a camera at that rate is found with a single
    // probe.
    EXPECT_EQ(cam->requests().size(), 1u);
}

// The first device hears the 115200 probe, and the timer then selects the second one. The search
// carries on there with 57600 and does not start over, so the second camera never hears 115200.
TEST_F(PortDialog, EachProbeOpensThePortSelectedAtThatMoment)
{
    auto silent = camera(300);  // hears the 115200 probe as noise
    auto cam = camera(57600);
    start({silent->path(), cam->path()});
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!silent->noiseRates().empty())
            dialog->cbComNumber->setCurrentIndex(1);
    });
    // The timer fires while the click below is still running, which works because the dialog
    // handles events as it waits for an answer.
    poll.start(2);
    dialog->bOk->click();
    EXPECT_EQ(silent->noiseRates(), (std::vector<int>{115200}));
    EXPECT_EQ(heard(*cam), (std::vector<int>{57600}));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(PortDialog, CancelBeforeOkClosesWithoutOpeningThePort)
{
    auto cam = camera(115200);
    start({cam->path()});
    dialog->bCancel->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->noRateAnswered());
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(heard(*cam).empty());
}

struct CancelCase {
    const char* name;
    int cameraRate;
    // The timer clicks as soon as this rate is the last one heard as noise, which is while the
    // dialog still waits for an answer to it.
    int cancelDuring;         // the probe whose wait the click comes in
    std::vector<int> probed;  // every probe the camera heard as noise
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

class CancelDuringAProbe : public PortDialog, public ::testing::WithParamInterface<CancelCase> {};

// The click does not cut the current wait short, but no further rate may be tried. After a cancel
// at 19200 the camera must not hear 14400.
TEST_P(CancelDuringAProbe, ActsOnlyOnceThatProbeFailedAndEndsAsACancel)
{
    const CancelCase& c = GetParam();
    auto cam = camera(c.cameraRate);
    start({cam->path()});
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto noise = cam->noiseRates();
        if (!noise.empty() && noise.back() == c.cancelDuring)
            dialog->bCancel->click();
    });
    poll.start(2);
    dialog->bOk->click();
    EXPECT_EQ(cam->noiseRates(), c.probed);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->noRateAnswered()) << "a cancel, not a failure";
    EXPECT_TRUE(platform::terminating());
}

// The second case cancels during the very last probe, when the search would end unanswered anyway.
// It must still count as a cancel.
INSTANTIATE_TEST_SUITE_P(
    Probes, CancelDuringAProbe,
    ::testing::Values(CancelCase{"At19200", 9600, 19200, {115200, 57600, 38400, 28800, 19200}},
                      CancelCase{"AtTheLastRate",
                                 230400,
                                 300,
                                 {115200, 57600, 38400, 28800, 19200, 14400, 9600, 4800, 2400, 1200, 600, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

// The camera has the request but holds back its answer, and the timer clicks Cancel in between.
// The answer wins: the dialog is accepted and the program goes on.
TEST_F(PortDialog, CancelDuringAProbeThatSucceedsStillEndsWithOk)
{
    auto cam = camera(19200);
    cam->addFaults({SerialFault::Late});  // the answer comes after the click
    start({cam->path()});
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!cam->requests().empty())
            dialog->bCancel->click();
    });
    poll.start(2);
    dialog->bOk->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(platform::terminating());
}

TEST_F(PortDialog, TypedCharactersAreSwallowedButReturnPressesOk)
{
    auto cam = camera(115200);
    start({"/dev/kestro-a", "/dev/kestro-b", cam->path()});
    // The text is the name of the second entry, so a list that took the keys would move to index
    // 1.
    QTest::keyClicks(dialog->cbComNumber, "/dev/kestro-b");
    EXPECT_EQ(dialog->cbComNumber->currentIndex(), 0);
    dialog->cbComNumber->setCurrentIndex(2);
    QTest::keyClick(dialog->cbComNumber, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(cam->requests().size(), 1u);
}

TEST_F(PortDialog, ADeviceNamedAtStartComesFirstAndIsFound)
{
    // The way a user reaches a device the system does not list.
    qunsetenv("KESTRO_SERIAL_PORTS");
    // start() is not used here because it would set the port list again, so the short tick has to
    // be set by hand.
    platform::ComPort::setTickMs(10);
    auto cam = camera(57600);
    const QString named = QString::fromStdString(cam->path());
    const auto entries = serialPortEntries({named});
    // The named device and at least four of the system's own entries.
    ASSERT_GE(entries.size(), 5u);
    EXPECT_EQ(entries[0].text, named);
    EXPECT_EQ(entries[0].device, named);
    EXPECT_EQ(entries[1].text, "1");
    EXPECT_EQ(entries[1].device, "/dev/ttyS0");

    dialog = std::make_unique<TdlgComSetup>(nullptr, port, QStringList{named});
    dialog->show();
    EXPECT_EQ(dialog->cbComNumber->currentText(), named);
    dialog->bOk->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(port.device(), named);
    EXPECT_EQ(port.baud(), 57600);
}
