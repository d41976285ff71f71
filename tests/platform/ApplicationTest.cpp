/*
 * Checks that an exception leaving an event handler ends as a shown message while the event loop
 * goes on, for a timer slot, a button click and an overridden event(). The handlers count their
 * calls in handled and throw on the first, so a count of 2 proves that events still arrive
 * afterwards. The answer to the message is queued before anything throws, and the script's record
 * of messages is compared at the end.
 */
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/Application.h"
#include "platform/PumpedWait.h"
#include "tests/support/ScriptedInteraction.h"

using platform::Answer;
using testsupport::ScopedInteraction;
using testsupport::ScriptedInteraction;

// In each case the first event's handler throws; the message is shown and
// the second event is still handled.
class EscapingException : public ::testing::Test {
protected:
    EscapingException() : guard(&script) { script.answer(Answer::Ok); }
    // Declared before the guard, which takes its address: the guard is built after the script and
    // destroyed before it.
    ScriptedInteraction script;
    ScopedInteraction guard;
    int handled = 0;
};

TEST_F(EscapingException, FromATimerSlot)
{
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++handled == 1)
            throw std::runtime_error("tick failed");
    });
    timer.start();
    ASSERT_TRUE(platform::pumpUntil([&] { return handled >= 2; }, 10000));
    EXPECT_EQ(script.messages(), QStringList{"tick failed"});
}

TEST_F(EscapingException, FromAButtonClick)
{
    for (const bool wrapped : {true, false}) {
        SCOPED_TRACE(wrapped ? "guarded handler" : "bare handler");
        handled = 0;
        // The fixture queued a single answer, which the first round uses up, so the second round's
        // message needs its own.
        if (!wrapped)
            script.answer(Answer::Ok);
        QPushButton button("Go");
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
        const auto handler = [&] {
            if (++handled == 1)
                throw std::runtime_error("click failed");
        };
        if (wrapped) {
            QObject::connect(&button, &QPushButton::clicked, platform::guarded(handler));
            QTest::mouseClick(&button, Qt::LeftButton);
        } else {
            QObject::connect(&button, &QPushButton::clicked, handler);
            // The unwinding through Qt's widget code leaks the event copies
            // Qt made on the way; guarded() exists to avoid that.
#if defined(__SANITIZE_ADDRESS__)
            __lsan::ScopedDisabler knownLeak;
#endif
            QTest::mouseClick(&button, Qt::LeftButton);
        }
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(handled, 2);
    }
    EXPECT_EQ(script.messages(), (QStringList{"click failed", "click failed"}));
}

TEST(Guarded, PassesTheSignalsArgumentsOrNone)
{
    QPushButton button;
    button.setCheckable(true);
    bool checked = false;
    int plain = 0;
    QObject::connect(&button, &QPushButton::toggled, platform::guarded([&](bool on) { checked = on; }));
    QObject::connect(&button, &QPushButton::toggled, platform::guarded([&] { ++plain; }));
    // The button starts unchecked, so this changes its state and emits toggled once, reaching both
    // handlers.
    button.setChecked(true);
    EXPECT_TRUE(checked);
    EXPECT_EQ(plain, 1);
}

TEST_F(EscapingException, OfAnUnknownTypeFromAnEventHandler)
{
    struct Thrower : QObject {
        int* handled;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            // An int carries no what() text, so the check below asks only for a message that is
            // not empty.
            if (++*handled == 1)
                throw 42;
            return true;
        }
    } thrower;
    thrower.handled = &handled;
    // Posted events must come from the heap, because Qt's queue deletes them after delivery.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    ASSERT_TRUE(platform::pumpUntil([&] { return handled == 2; }, 10000));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_FALSE(script.messages()[0].isEmpty());
}
