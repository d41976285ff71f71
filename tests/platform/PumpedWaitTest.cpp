#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/PumpedWait.h"

class PumpedWait : public ::testing::Test {
protected:
    ~PumpedWait() override { platform::clearTerminate(); }
};

TEST_F(PumpedWait, RunsTimersAndSleepsBetweenThem)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // Each time the loop goes to sleep the dispatcher says so; a loop that
    // spins, or wakes itself at once, would report no sleep or thousands.
    int sleeps = 0;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    const auto c = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                    [&] { ++sleeps; });
    platform::pumpFor(200);
    QObject::disconnect(c);
    EXPECT_GE(ticks, 1);
    EXPECT_GE(sleeps, 1);
    EXPECT_LE(sleeps, 100);
}

TEST_F(PumpedWait, UntilReturnsWhenTheConditionHoldsOrTheTimeIsUp)
{
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    EXPECT_TRUE(platform::pumpUntil([&] { return fired; }, 60000));

    // A condition that another thread makes true, with no event to wake on.
    std::atomic<bool> flag{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        flag = true;
    });
    EXPECT_TRUE(platform::pumpUntil([&] { return flag.load(); }, 60000));
    setter.join();

    EXPECT_FALSE(platform::pumpUntil([] { return false; }, 20));
    // A zero wait still handles what is pending.
    bool posted = false;
    QTimer::singleShot(0, [&] { posted = true; });
    platform::pumpFor(0);
    EXPECT_TRUE(posted);
}

TEST_F(PumpedWait, TerminationEndsEveryWaitAndTheLoop)
{
    bool watchdog = false;
    QTimer dog;
    dog.setSingleShot(true);
    QObject::connect(&dog, &QTimer::timeout, [&] {
        watchdog = true;
        QCoreApplication::exit(99);
    });
    dog.start(60000);
    bool outerEnded = false, innerEnded = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(10, [] { platform::requestTerminate(); });
            EXPECT_FALSE(platform::pumpUntil([&] { return watchdog; }, 120000));
            innerEnded = true;
        });
        platform::pumpFor(120000);
        outerEnded = true;
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(innerEnded);
    EXPECT_TRUE(outerEnded);
    EXPECT_TRUE(platform::terminating());
    EXPECT_FALSE(watchdog);
    // A wait that starts after the request returns at once.
    EXPECT_FALSE(platform::pumpUntil([&] { return watchdog; }, 120000));
}
