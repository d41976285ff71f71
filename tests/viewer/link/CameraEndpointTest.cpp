#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include "viewer/link/CameraEndpoint.h"
#include "viewer/link/HostNames.h"

using namespace viewer::link;

TEST(ParseIpv4, ReadsFourDecimalPartsAndNothingElse)
{
    struct Case {
        const char* text;
        std::optional<uint32_t> address;
    };
    const Case cases[] = {
        {"192.168.1.10", 0xC0A8010A},
        {"0.0.0.0", 0},
        {"255.255.255.255", 0xFFFFFFFF},
        // Leading zeros are decimal, never octal.
        {"192.168.001.010", 0xC0A8010A},
        {"192.168.000.099", 0xC0A80063},
        {"0177.0.0.1", 0xB1000001},
        {"127.0.0.010", 0x7F00000A},
        {"000000000127.0.0.1", 0x7F000001},
        // Signs, blanks, empty parts, wrong counts, parts over 255.
        {"-0.1.2.3", std::nullopt},
        {"+1.2.3.4", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {"1. 2.3.4", std::nullopt},
        {"1..3.4", std::nullopt},
        {"1.2.3.", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"256.1.1.1", std::nullopt},
        {"1.2.3.1000", std::nullopt},
        {"0x7f.0.0.1", std::nullopt},
        {"127.1", std::nullopt},
        {"", std::nullopt},
        {"camera.example.net", std::nullopt},
        // Digits of other scripts are no decimal digits here.
        {"\xd9\xa1.2.3.4", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIpv4(QString::fromUtf8(c.text)), c.address) << c.text;
    EXPECT_EQ(Ipv4Text(0xC0A8010A), "192.168.1.10");
}

TEST(CameraEndpoint, ComparesByAddressAndPortWhateverTheWrittenForm)
{
    HostNames::ForgetAll();
    EXPECT_EQ(CameraEndpoint("127.0.0.010", 80), CameraEndpoint("127.0.0.10", 80));
    EXPECT_FALSE(CameraEndpoint("127.0.0.10", 80) == CameraEndpoint("127.0.0.8", 80));
    EXPECT_FALSE(CameraEndpoint("127.0.0.10", 80) == CameraEndpoint("127.0.0.10", 81));
    EXPECT_EQ(CameraEndpoint("127.0.0.010", 80).AddressText(), "127.0.0.10");
    EXPECT_EQ(CameraEndpoint("127.0.0.010", 80).Host(), "127.0.0.010");  // shown as written

    // A name is a name until a lookup of this run found its address.
    const CameraEndpoint named("Cam.Example.Invalid", 80);
    EXPECT_TRUE(named.IsName());
    EXPECT_FALSE(named.Usable());
    EXPECT_EQ(named, CameraEndpoint("cam.example.invalid", 80));
    EXPECT_FALSE(named == CameraEndpoint("127.0.0.5", 80));
    HostNames::Remember("cam.example.invalid", 0x7F000005);
    EXPECT_EQ(CameraEndpoint("CAM.example.invalid", 80), CameraEndpoint("127.0.0.5", 80));
    EXPECT_TRUE(CameraEndpoint("cam.example.invalid", 80).Usable());
    HostNames::ForgetAll();

    for (int port : {0, -1, 65536, 70000})
        EXPECT_FALSE(CameraEndpoint("127.0.0.1", port).Usable()) << port;
    EXPECT_TRUE(CameraEndpoint("127.0.0.1", 65535).Usable());
    EXPECT_TRUE(CameraEndpoint().IsEmpty());
    EXPECT_TRUE(SameHost("10.0.0.01", "10.0.0.1"));
}

TEST(HostNames, NamesTheSystemWouldReadAsAddressesAndReservedNamesAreNotFound)
{
    QObject context;
    for (const char* name : {"kestro-camera.invalid", "127.1", "0x7f000001", "2130706433", "10.0.0.0010.1", ""}) {
        std::optional<std::optional<uint32_t>> answer;
        HostNames::LookUp(name, &context, [&](std::optional<uint32_t> a) { answer = a; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000)) << name;
        EXPECT_FALSE(answer->has_value()) << name;
    }
    // A real name is looked up and remembered.
    std::optional<std::optional<uint32_t>> answer;
    HostNames::LookUp("localhost", &context, [&](std::optional<uint32_t> a) { answer = a; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(**answer >> 24, 127u);
    EXPECT_EQ(HostNames::Known("LOCALHOST"), **answer);

    // An answer for a context that is gone reaches nobody.
    bool called = false;
    {
        QObject gone;
        HostNames::LookUp("kestro-gone.invalid", &gone, [&](std::optional<uint32_t>) { called = true; });
    }
    QTest::qWait(50);
    EXPECT_FALSE(called);
}

TEST(ParseIpv4, APartAloneIsReadTheSameWay)
{
    EXPECT_EQ(ParseIpv4Part(u"0"), 0);
    EXPECT_EQ(ParseIpv4Part(u"010"), 10);
    EXPECT_EQ(ParseIpv4Part(u"255"), 255);
    for (const char16_t* bad : {u"", u"256", u"-1", u"+1", u" 1", u"1 ", u"1.", u"x"})
        EXPECT_FALSE(ParseIpv4Part(bad).has_value());
}
