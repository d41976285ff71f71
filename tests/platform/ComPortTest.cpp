/*
 * Drives a ComPort against a pseudo-terminal whose far end, a PtyLine, plays the camera. Bytes
 * written to the line reach the port's buffer while events are pumped, and leave it through
 * GetBlock(), a flush or a token wait. The tests cover opening and closing, the limit of the
 * buffer, WaitForString() and its timeout in ticks, a device that vanishes, and the data event,
 * which must stay silent during a token wait and must not call its handler again from inside
 * itself.
 */
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ComPort.h"
#include "platform/PumpedWait.h"
#include "tests/support/PtyLine.h"
#include "tests/support/SocketWakeUps.h"

using platform::ComPort;
using testsupport::bytesOf;
using testsupport::PtyLine;
using Bytes = std::vector<uint8_t>;

namespace {

class ComPortTest : public ::testing::Test {
protected:
    ComPortTest()
    {
        port.setDevice(QString::fromStdString(line.path()));
        // Waits are counted in ticks, so a short tick makes them short: 36 ticks take about 360 ms
        // here.
        ComPort::setTickMs(10);
    }
    ~ComPortTest() override
    {
        // The tick length and the terminate request outlive the port object. Without this reset,
        // the next test would run with the wrong tick, or its waits would end at once.
        ComPort::setTickMs(55);
        platform::clearTerminate();
    }

    // Takes everything the port received within `ms`.
    Bytes takeAll(int ms = 200)
    {
        // Bytes come in only while events are pumped, so the pumping has to precede the question
        // of how many there are.
        platform::pumpFor(ms);
        Bytes got(size_t(port.InBuffUsed()));
        port.GetBlock(got);
        return got;
    }

    // Declared before the port, so the port is destroyed while its line still exists.
    PtyLine line;
    ComPort port;
};

}  // namespace

TEST_F(ComPortTest, OpensAtEveryRateOfTheCameraTable)
{
    for (int rate : {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200, 230400,
                     460800, 921600}) {
        port.setBaud(rate);
        port.open();
        EXPECT_EQ(line.rate(), rate);
        EXPECT_TRUE(line.heldOpen());
        port.close();
        EXPECT_FALSE(line.heldOpen());
    }
}

TEST_F(ComPortTest, AFailedOpenNamesTheDeviceAndTheReason)
{
    port.setDevice(QStringLiteral("/dev/kestro-no-such-port"));
    try {
        port.open();
        FAIL() << "opened a device that does not exist";
    } catch (const platform::ComPortError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("/dev/kestro-no-such-port"), std::string::npos) << text;
        EXPECT_NE(text.find("No such file"), std::string::npos) << text;
    }
    EXPECT_FALSE(port.isOpen());
}

TEST_F(ComPortTest, PutsReachTheLineBeforeAPlainSleepOrAClose)
{
    port.open();
    port.PutString("AT+R");
    // The zeros must go out as data. The expected text is therefore built with an explicit length
    // of 8 (4 + 3 + 1), since a plain C string would end at the first zero.
    const uint8_t field[] = {'c', 0, 0};
    port.PutBlock(field);
    port.PutChar(0x0D);
    // No event loop runs between the puts and the reads.
    port.close();
    // Nothing of the event loop ran between the puts and the close.
    EXPECT_EQ(line.read(8, 2000), bytesOf(std::string_view("AT+Rc\0\0\r", 8)));
}

TEST_F(ComPortTest, AFlushOfTheOutputLosesNothingAlreadyPut)
{
    // The camera has not read yet: more than its side of the line holds
    // waits in the line itself, where a flush of the output would drop it.
    port.open();
    Bytes sent(5000);
    // The product alone repeats every 256 bytes. Adding i / 256 shifts each further block by one,
    // so a lost or repeated block shows up in the comparison.
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = uint8_t(i * 13 + i / 256);
    port.PutBlock(sent);
    port.FlushOutBuffer();
    port.FlushInBuffer();
    const Bytes got = line.read(sent.size(), 2000);
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
}

TEST_F(ComPortTest, InputThatWaitedWhileClosedIsDroppedByTheOpen)
{
    port.open();
    port.close();
    line.write(bytesOf("DUNEL_OK stale answer"));
    port.open();
    line.write(bytesOf("fresh"));
    EXPECT_EQ(takeAll(), bytesOf("fresh"));
}

TEST_F(ComPortTest, HoldsAtMostItsBufferAndLosesNothingBeyondIt)
{
    port.open();
    Bytes flood(3 * ComPort::kBufferSize);
    for (size_t i = 0; i < flood.size(); ++i)
        flood[i] = uint8_t(i * 7 + i / 251);
    // The line fills up behind the full buffer, so the writer needs a thread.
    std::thread writer([&] { line.write(flood); });
    Bytes got;
    int most = 0;
    platform::pumpUntil(
        [&] {
            most = std::max(most, port.InBuffUsed());
            // Nothing is taken until the buffer has been full once, which lets the port reach its
            // limit. After that got is no longer empty, and each check takes whatever is there
            // until the whole flood has arrived.
            if (port.InBuffUsed() == ComPort::kBufferSize || got.size() > 0) {
                Bytes chunk(size_t(port.InBuffUsed()));
                port.GetBlock(chunk);
                got.insert(got.end(), chunk.begin(), chunk.end());
            }
            return got.size() >= flood.size();
        },
        20000);
    writer.join();
    EXPECT_EQ(most, ComPort::kBufferSize);
    EXPECT_EQ(got, flood);
}

struct TokenCase {
    const char* name;
    std::vector<std::string> pieces;  // written one after another, 30 ms apart
    bool ignoreCase;
    bool found;
    std::string left;  // what stays queued after the wait
};

// GoogleTest calls this to print a parameter, so a failed case shows its name and not raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << c.name;
}


class TokenWait : public ComPortTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(TokenWait, DropsWhatComesBeforeTheTokenAndKeepsWhatFollows)
{
    const TokenCase& c = GetParam();
    port.open();
    int delay = 0;
    for (const std::string& piece : c.pieces) {
        // The piece is captured by value because the loop variable is gone when the timer fires.
        // The timers run only inside the wait below, which pumps events: SplitToken's parts arrive
        // at about 0, 30 and 60 ms, well within 360 ms.
        QTimer::singleShot(delay, [&, piece] { line.write(bytesOf(piece)); });
        delay += 30;
    }
    EXPECT_EQ(port.WaitForString("DUNEL_OK", 36, c.ignoreCase), c.found);
    EXPECT_EQ(takeAll(100), bytesOf(c.left));
}

// In PartialTokenThenToken the second D breaks the match begun by DUNE and must itself count as a
// new start, or the token would be missed. A wait that fails has used up everything it read, so
// nothing is left. NoiseFirst splits its literal because the D of the token is a hex digit and
// would be read as part of the \xff escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenWait,
    ::testing::Values(TokenCase{"Exact", {"DUNEL_OK\x04\r"}, true, true, "\x04\r"},
                      TokenCase{"LowerCase", {"dunel_ok."}, true, true, "."},
                      TokenCase{"CaseMatters", {"dunel_ok."}, false, false, ""},
                      TokenCase{"NoiseFirst", {"\x13zz\xff" "DUNEL_OKrest"}, true, true, "rest"},
                      TokenCase{"PartialTokenThenToken", {"DUNEDUNEL_OK!"}, true, true, "!"},
                      TokenCase{"SplitToken", {"xDUN", "EL_", "OK+"}, true, true, "+"},
                      TokenCase{"None", {"nothing here"}, true, false, ""},
                      TokenCase{"TokenCutShort", {"DUNEL_O"}, true, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComPortTest, TokenWaitAcceptsTheTokenFollowedByItsCr)
{
    port.open();
    line.write(bytesOf("DUNEL_OK\rDUNEL_OK"));
    EXPECT_TRUE(port.WaitForString("DUNEL_OK\r", 36, true));
    // The first wait left the second DUNEL_OK queued. With this the buffer reads
    // DUNEL_OKDUNEL_OKX, where neither token is followed by a CR, so the wait runs out.
    line.write(bytesOf("DUNEL_OKX"));
    EXPECT_FALSE(port.WaitForString("DUNEL_OK\r", 36, true));
}

TEST_F(ComPortTest, TokenWaitEndsWhenTheProgramTerminates)
{
    port.open();
    ComPort::setTickMs(55);
    QTimer::singleShot(20, [] { platform::requestTerminate(); });
    // A wait of about an hour: the test ends only because the wait does.
    EXPECT_FALSE(port.WaitForString("DUNEL_OK", 65000, true));
    EXPECT_TRUE(platform::terminating());
    // The request still stands, so a wait begun after it must also end without running its time.
    EXPECT_FALSE(port.WaitForString("DUNEL_OK", 65000, true));
}

TEST_F(ComPortTest, TokenWaitSleepsWhileNothingComes)
{
    port.open();
    int sleeps = 0;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    // The dispatcher emits this just before it sleeps. No sleep at all would mean busy polling,
    // and more than 100 within 20 ticks of 10 ms would mean waking far too often. The connection
    // is cut afterwards because the dispatcher outlives the local counter.
    const auto c = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] { ++sleeps; });
    EXPECT_FALSE(port.WaitForString("DUNEL_OK", 20, true));
    QObject::disconnect(c);
    EXPECT_GE(sleeps, 1);
    EXPECT_LE(sleeps, 100);
}

TEST_F(ComPortTest, AHungUpDeviceClosesThePortOnceEndsTheWaitAndLeavesTheThreadIdle)
{
    auto device = std::make_unique<PtyLine>();
    port.setDevice(QString::fromStdString(device->path()));
    port.open();
    int lost = 0;
    // Starts as true, so the check below also fails if the signal never comes.
    bool openWhenSaid = true;
    QObject::connect(&port, &ComPort::deviceLost, [&] {
        ++lost;
        openWhenSaid = port.isOpen();
    });
    // The device goes (an adapter pulled out) while a wait has long to run;
    // the guard ends a wait that would not end by itself.
    QTimer::singleShot(50, [&] { device.reset(); });
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        platform::requestTerminate();
    });
    // The wait's own limit is 3000 ticks of 10 ms, 30 seconds. The guard fires after 20, so
    // guardFired tells a wait ended by the lost device from one that had to be stopped.
    guard.start(20000);
    EXPECT_FALSE(port.WaitForString("DUNEL_OK", 3000, true));
    EXPECT_FALSE(guardFired);
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(openWhenSaid);
    EXPECT_TRUE(port.isLost());
    {
        // A descriptor that has hung up stays ready to read. If the port still watched it, the
        // event loop would wake without pause, far beyond 20 times in 300 ms.
        testsupport::SocketWakeUps wakeUps;
        platform::pumpFor(300);
        EXPECT_LT(wakeUps.count(), 20);
    }
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.InBuffUsed(), 0);

    // Back: it opens and talks as before.
    port.setDevice(QString::fromStdString(line.path()));
    port.open();
    EXPECT_FALSE(port.isLost());
    line.write(bytesOf("xyDUNEL_OK"));
    EXPECT_TRUE(port.WaitForString("DUNEL_OK", 100, true));
}

TEST_F(ComPortTest, DataEventsWaitForTheTokenWaitAndThenFollowIt)
{
    port.open();
    std::vector<int> counts;
    bool duringWait = false;
    bool calledDuringWait = false;
    port.setOnTriggerAvail([&](int count) {
        calledDuringWait = calledDuringWait || duringWait;
        counts.push_back(count);
    });
    QTimer::singleShot(0, [&] { line.write(bytesOf("noise")); });
    // The wait swallows the noise and the token, leaving the four bytes of tail. They are
    // announced once the wait is over, as a single event with count 4.
    QTimer::singleShot(60, [&] { line.write(bytesOf("DUNEL_OKtail")); });
    duringWait = true;
    EXPECT_TRUE(port.WaitForString("DUNEL_OK", 100, true));
    duringWait = false;
    EXPECT_FALSE(calledDuringWait);
    platform::pumpUntil([&] { return !counts.empty(); }, 2000);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0], 4);
}

TEST_F(ComPortTest, DataEventIsNeverReenteredAndSeesWhatCameMeanwhile)
{
    port.open();
    int depth = 0;
    int deepest = 0;
    std::vector<int> counts;
    port.setOnTriggerAvail([&](int count) {
        ++depth;
        deepest = std::max(deepest, depth);
        counts.push_back(count);
        if (counts.size() == 1) {
            // More data comes while this handler runs a pumped wait.
            line.write(bytesOf("second"));
            platform::pumpFor(100);
        }
        // The buffer now holds first and second, 11 bytes, and all are taken here. The count
        // passed in was 5, so a handler that pumps events has to ask again how much is waiting.
        Bytes take(size_t(port.InBuffUsed()));
        port.GetBlock(take);
        --depth;
    });
    line.write(bytesOf("first"));
    // Waits for a second call that should not come, so a passing run spends the full 500 ms here.
    platform::pumpUntil([&] { return counts.size() >= 2; }, 500);
    EXPECT_EQ(deepest, 1);
    ASSERT_GE(counts.size(), 1u);
    EXPECT_EQ(counts[0], 5);
    // The handler took "second" itself; nothing more is announced.
    EXPECT_EQ(counts.size(), 1u);
}

TEST_F(ComPortTest, AWindowTakesTheDataEventAndGivesItBack)
{
    port.open();
    int mainCalls = 0;
    int childCalls = 0;
    port.setOnTriggerAvail([&](int) {
        ++mainCalls;
        port.FlushInBuffer();
    });
    // Setting a handler returns the one it replaces. The window keeps that and puts it back when
    // done, so a goes to the child and b to the main handler.
    auto previous = port.setOnTriggerAvail([&](int) {
        ++childCalls;
        port.FlushInBuffer();
    });
    line.write(bytesOf("a"));
    platform::pumpUntil([&] { return childCalls > 0; }, 2000);
    port.setOnTriggerAvail(previous);
    line.write(bytesOf("b"));
    platform::pumpUntil([&] { return mainCalls > 0; }, 2000);
    EXPECT_EQ(childCalls, 1);
    EXPECT_EQ(mainCalls, 1);
}

// A full buffer stops the reading until something reads: the two ways a
// window drops or leaves bytes must not leave the port deaf.
class FullBuffer : public ComPortTest {
protected:
    void fill()
    {
        port.open();
        std::thread writer([&] { line.write(Bytes(ComPort::kBufferSize + 100, 0x55)); });
        ASSERT_TRUE(platform::pumpUntil([&] { return port.InBuffUsed() == ComPort::kBufferSize; }, 5000));
        writer.join();
        // Gives the port time to settle with its buffer full and the other 100 bytes still waiting
        // on the line.
        platform::pumpFor(50);
    }
};

TEST_F(FullBuffer, AFlushStillHearsWhatFollows)
{
    fill();
    // Must drop the 100 bytes on the line along with the full buffer, and start the reading again:
    // got has to equal xy exactly, with no 0x55 before it.
    port.FlushInBuffer();
    Bytes got;
    port.setOnTriggerAvail([&](int count) {
        Bytes chunk(static_cast<size_t>(count));
        port.GetBlock(chunk);
        got.insert(got.end(), chunk.begin(), chunk.end());
    });
    line.write(bytesOf("xy"));
    EXPECT_TRUE(platform::pumpUntil([&] { return got == bytesOf("xy"); }, 2000));
}

TEST_F(FullBuffer, GivingTheDataEventBackHandsOverWhatWaits)
{
    int ignored = 0;
    // This handler takes nothing, so the buffer fills although the data event is being delivered.
    port.setOnTriggerAvail([&](int) { ++ignored; });
    fill();
    EXPECT_GT(ignored, 0);
    size_t taken = 0;
    // Setting the new handler has to be enough to start delivery. It first gets the full buffer,
    // and taking that makes room for the 100 bytes behind it.
    port.setOnTriggerAvail([&](int count) {
        Bytes chunk(static_cast<size_t>(count));
        port.GetBlock(chunk);
        taken += chunk.size();
    });
    // Nothing new arrives: what waits in the buffer and behind it on the
    // line still reaches the handler.
    EXPECT_TRUE(platform::pumpUntil([&] { return taken == size_t(ComPort::kBufferSize + 100); }, 2000));
}
