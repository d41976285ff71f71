/*
 * Checks asynchronous host lookups, whose callbacks arrive while the test pumps the event loop.
 * The tests store the result in an optional and pump until it is filled or the time is up. They
 * also cover lookups that are replaced, cancelled or orphaned by their resolver's destruction, and
 * child processes that exit with a lookup still open.
 */
#include <optional>
#include <vector>

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/PumpedWait.h"
#include "platform/Resolver.h"

using namespace platform;

TEST(Resolver, ReservedAndEmptyNamesAreNotFoundWithoutAskingTheSystem)
{
    for (const char* name : {"mail.example.invalid", "invalid", ""}) {
        HostResolver resolver;
        std::optional<HostLookupResult> result;
        resolver.lookup(name, [&](const HostLookupResult& r) { result = r; });
        ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }, 1000)) << name;
        EXPECT_FALSE(result->found) << name;
    }
}

TEST(Resolver, AsynchronousLookupArrivesOnTheGuiThreadWithTheOfficialName)
{
    HostResolver resolver;
    std::optional<HostLookupResult> result;
    resolver.lookup("localhost", [&](const HostLookupResult& r) { result = r; });
    // Still busy right after the call, so the result was not delivered from inside lookup but has
    // to come through the event loop.
    EXPECT_TRUE(resolver.busy());
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }, 15000));
    EXPECT_TRUE(result->found);
    EXPECT_EQ(result->address, "127.0.0.1");
    EXPECT_FALSE(result->officialName.isEmpty());
    EXPECT_FALSE(resolver.busy());
}

TEST(Resolver, CancelledOrReplacedLookupNeverCallsBack)
{
    HostResolver resolver;
    int firstCalls = 0;
    std::optional<HostLookupResult> second;
    resolver.lookup("localhost", [&](const HostLookupResult&) { ++firstCalls; });
    // Starting this lookup drops the one before it, so the first callback must stay silent
    // although its name can be resolved.
    resolver.lookup("none.invalid", [&](const HostLookupResult& r) { second = r; });
    ASSERT_TRUE(pumpUntil([&] { return second.has_value(); }, 15000));
    EXPECT_FALSE(second->found);

    resolver.lookup("localhost", [&](const HostLookupResult&) { ++firstCalls; });
    resolver.cancel();
    {
        // The inner scope destroys the resolver while its lookup is open, which must silence the
        // callback just as cancel does.
        HostResolver gone;
        gone.lookup("localhost", [&](const HostLookupResult&) { ++firstCalls; });
    }
    pumpFor(200);  // long enough for a loopback lookup to come back
    EXPECT_EQ(firstCalls, 0);
}

TEST(Resolver, ALookupThatOutlivesTheApplicationEndsTheProgramCleanly)
{
    // A slow name server answering after the application ended, while it
    // ends, or never: the program exits at once, without a report from the
    // sanitizers and without a callback.
    const std::vector<QStringList> runs{{"after"}, {"during", "1000"}, {"never"}};
    for (const QStringList& args : runs) {
        QProcess child;
        child.start(KESTRO_RESOLVER_EXIT_CHILD, args);
        ASSERT_TRUE(child.waitForStarted(10000)) << args.join(' ').toStdString();
        ASSERT_TRUE(child.waitForFinished(60000)) << args.join(' ').toStdString() << ": hangs at exit";
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        // Checked before the exit code, which means something only after a normal exit; a crash
        // would show up here.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << args.join(' ').toStdString() << err.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << args.join(' ').toStdString() << err.toStdString();
        EXPECT_TRUE(out.startsWith("asked")) << args.join(' ').toStdString() << out.toStdString();
        EXPECT_FALSE(err.contains("Sanitizer")) << args.join(' ').toStdString() << err.toStdString();
    }
}
