/*
 * Pins down two sets of built-in data: the category names, whose position is their meaning, and
 * the info server host names, which a settings file can override one by one.
 */
#include <gtest/gtest.h>

#include "common/CategoryList.h"
#include "common/InfoServerHosts.h"
#include "tests/support/TempDir.h"

using namespace common;

// Cameras store only the index, so a shifted entry would file every camera
// after it under the wrong category.
TEST(CategoryList, KeepsItsOrderAndItsBlanks)
{
    struct Case { int index; const char* name; };
    // The blanks at either end of a name belong to the data, and "Movers" stands at both 154 and
    // 156, so trimming or removing duplicates would fail here.
    const Case cases[] = {
        {0, ""}, {1, "Halvorn"}, {2, "General"}, {28, "Astronomical Equipment "},
        {116, "Lace "}, {154, "Movers"}, {156, "Movers"}, {274, "Tapes "},
        {306, "  See Office Furniture, Equipment & Supplies"},
        {323, "Washing Machines & Dryers "}, {343, "Zoos"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CategoryName(c.index), QString(c.name)) << c.index;
    // With 344 entries the last index is 343; 344 and -1 lie just outside and must give an empty
    // name.
    EXPECT_EQ(CategoryNames().size(), 344);
    EXPECT_EQ(CategoryName(344), QString());
    EXPECT_EQ(CategoryName(-1), QString());
    EXPECT_EQ(CategoryNames().count("Movers"), 2);
}

TEST(InfoServerHosts, BuiltInHostsAreNeverRealServers)
{
    const auto hosts = InfoServerHosts::defaults();
    // The top-level domain .invalid is reserved and never resolves.
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(hosts.host(n).endsWith(".invalid")) << n;
    EXPECT_TRUE(hosts.host1Domain.endsWith(".invalid"));
    EXPECT_TRUE(hosts.host1.endsWith(hosts.host1Domain));
}

TEST(InfoServerHosts, SettingsFileOverridesSomeAndKeepsTheRest)
{
    testsupport::TempDir dir;
    // Covers the cases of one key each: Host2 is absent, Host3 has blanks to trim and Host4 is
    // empty. The lower-case host1domain must be found as well.
    dir.write("Kestro.ini", "[info server hosts]\nHost1=www.one.test\nhost1domain=one.test\n"
                            "Host3=  three.test  \nHost4=\n");
    const auto hosts = InfoServerHosts::load(dir / "Kestro.ini");
    const auto defaults = InfoServerHosts::defaults();
    EXPECT_EQ(hosts.host1, "www.one.test");
    EXPECT_EQ(hosts.host1Domain, "one.test");
    EXPECT_EQ(hosts.host2, defaults.host2);
    EXPECT_EQ(hosts.host3, "three.test");
    EXPECT_EQ(hosts.host4, defaults.host4);  // empty keeps the default
    EXPECT_EQ(InfoServerHosts::load(dir / "missing.ini").host5, defaults.host5);
}
