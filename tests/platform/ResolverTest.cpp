#include <optional>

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
    resolver.lookup("none.invalid", [&](const HostLookupResult& r) { second = r; });
    ASSERT_TRUE(pumpUntil([&] { return second.has_value(); }, 15000));
    EXPECT_FALSE(second->found);

    resolver.lookup("localhost", [&](const HostLookupResult&) { ++firstCalls; });
    resolver.cancel();
    {
        HostResolver gone;
        gone.lookup("localhost", [&](const HostLookupResult&) { ++firstCalls; });
    }
    pumpFor(200);  // long enough for a loopback lookup to come back
    EXPECT_EQ(firstCalls, 0);
}
