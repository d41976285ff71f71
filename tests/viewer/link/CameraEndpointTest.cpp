/*
 * Exercises the reading of typed camera addresses, the comparing of endpoints and the looking up
 * of host names. A text is first tried as a dotted IPv4 address; what is not one is a name, and an
 * endpoint gets an address for it once HostNames remembers one. That memory is shared by the whole
 * process, so tests that depend on its content begin with ForgetAll. Answers arrive through
 * callbacks while the Qt event loop runs, which is why lookups are followed by qWaitFor. A local
 * TestNameServer supplies answers, failures and delays, and counts the questions it gets.
 */
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/Resolver.h"
#include "tests/support/TestNameServer.h"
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
    // Decoding as UTF-8 turns the bytes D9 A1 into one non-Latin digit, so the parser meets a
    // character that a general Unicode digit test would accept.
    for (const Case& c : cases)
        EXPECT_EQ(ParseIpv4(QString::fromUtf8(c.text)), c.address) << c.text;
    EXPECT_EQ(Ipv4Text(0xC0A8010A), "192.168.1.10");
}

TEST(CameraEndpoint, ComparesByAddressAndPortWhateverTheWrittenForm)
{
    // Names remembered by an earlier test would already have an address here, and the checks on an
    // unknown name would fail.
    HostNames::ForgetAll();
    EXPECT_EQ(CameraEndpoint("127.0.0.010", 80), CameraEndpoint("127.0.0.10", 80));
    EXPECT_FALSE(CameraEndpoint("127.0.0.10", 80) == CameraEndpoint("127.0.0.8", 80));
    EXPECT_FALSE(CameraEndpoint("127.0.0.10", 80) == CameraEndpoint("127.0.0.10", 81));
    EXPECT_EQ(CameraEndpoint("127.0.0.010", 80).AddressText(), "127.0.0.10");
    EXPECT_EQ(CameraEndpoint("127.0.0.010", 80).Host(), "127.0.0.010");  // shown as written

    // A name is a name until a lookup of this run found its address.
    const CameraEndpoint named("Cam.Example.Invalid", 80);
    // Without a remembered address the endpoint cannot be used for sending, yet two such endpoints
    // still compare equal by name, ignoring case.
    EXPECT_TRUE(named.IsName());
    EXPECT_FALSE(named.Usable());
    EXPECT_EQ(named, CameraEndpoint("cam.example.invalid", 80));
    EXPECT_FALSE(named == CameraEndpoint("127.0.0.5", 80));
    HostNames::Remember("cam.example.invalid", 0x7F000005);
    EXPECT_EQ(CameraEndpoint("CAM.example.invalid", 80), CameraEndpoint("127.0.0.5", 80));
    EXPECT_TRUE(CameraEndpoint("cam.example.invalid", 80).Usable());
    HostNames::ForgetAll();

    // The port is passed as an int and judged at full width. Cut to sixteen bits, 65536 would
    // become 0 and 70000 would become 4464, a port that looks valid.
    for (int port : {0, -1, 65536, 70000})
        EXPECT_FALSE(CameraEndpoint("127.0.0.1", port).Usable()) << port;
    EXPECT_TRUE(CameraEndpoint("127.0.0.1", 65535).Usable());
    EXPECT_TRUE(CameraEndpoint().IsEmpty());
    EXPECT_TRUE(SameHost("10.0.0.01", "10.0.0.1"));
}

TEST(HostNames, NamesTheSystemWouldReadAsAddressesAndReservedNamesAreNotFound)
{
    QObject context;
    // System resolvers commonly take short, hexadecimal and single-number forms as addresses:
    // 2130706433 is 0x7F000001, or 127.0.0.1. Such a text must end as not found instead of quietly
    // reaching that machine.
    for (const char* name : {"kestro-camera.invalid", "127.1", "0x7f000001", "2130706433", "10.0.0.0010.1", ""}) {
        // The outer optional tells whether the callback has run, the inner one whether an address
        // was found. Both are needed to tell "no answer yet" from "not found".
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
        // The context dies at the closing brace, before the event loop runs again. The flag lives
        // outside the block so that a callback that did come could still set it.
        QObject gone;
        HostNames::LookUp("kestro-gone.invalid", &gone, [&](std::optional<uint32_t>) { called = true; });
    }
    // Runs the event loop for a while, since without it a wrongly delivered answer would have no
    // chance to show up.
    QTest::qWait(50);
    EXPECT_FALSE(called);
}

TEST(ParseIpv4, APartAloneIsReadTheSameWay)
{
    EXPECT_EQ(ParseIpv4Part(u"0"), 0);
    EXPECT_EQ(ParseIpv4Part(u"010"), 10);
    EXPECT_EQ(ParseIpv4Part(u"255"), 255);
    // A part has to be digits from end to end: a sign, a blank or a trailing dot rejects it, just
    // as 256 is rejected for its value.
    for (const char16_t* bad : {u"", u"256", u"-1", u"+1", u" 1", u"1 ", u"1.", u"x"})
        EXPECT_FALSE(ParseIpv4Part(bad).has_value());
}

namespace {

// The answer of one lookup, waited for.
std::optional<uint32_t> lookUp(const QString& name, HostNames::Freshness freshness = HostNames::Freshness::Recent)
{
    // The callback writes to a local variable, so the context has the same lifetime: an answer
    // that comes after a time-out finds its context gone and is dropped.
    QObject context;
    std::optional<std::optional<uint32_t>> answer;
    HostNames::LookUp(name, &context, [&](std::optional<uint32_t> a) { answer = a; }, freshness);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000)) << name.toStdString();
    // A time-out returns the same empty value as a name that was not found; the failed expectation
    // above is what tells them apart.
    return answer.value_or(std::nullopt);
}

}  // namespace

TEST(HostNames, TypedTextsGiveOneEndpointAndOnlyHostNamesAreAsked)
{
    HostNames::ForgetAll();
    testsupport::TestNameServer names;
    names.answer("cam.test", "127.0.3.5");
    // 250 letters and ".test" make 255 characters, more than the 253 a DNS name can have in
    // written form.
    const QString longName = QString(250, u'a') + ".test";
    struct Case {
        QString typed;
        std::optional<uint32_t> dotted;  // the endpoint's own address
        const char* asked;               // the name the server is asked, if any
        std::optional<uint32_t> found;   // what a lookup gives
    };
    // Surrounding blanks and one final dot are dropped before reading, so "127.0.0.010." gives
    // 0x7F00000A. With two final dots the text is no address, and no host name to look up either.
    const Case cases[] = {
        {" 127.0.0.8 ", 0x7F000008, nullptr, std::nullopt},
        {"127.0.0.8\t", 0x7F000008, nullptr, std::nullopt},
        {"127.0.0.010.", 0x7F00000A, nullptr, std::nullopt},
        {"127.0.0.02", 0x7F000002, nullptr, std::nullopt},
        {"127.0.0.10..", std::nullopt, nullptr, std::nullopt},
        {"cam.test ", std::nullopt, "cam.test", 0x7F000305},
        {" CAM.Test.", std::nullopt, "cam.test", 0x7F000305},
        {"::1", std::nullopt, nullptr, std::nullopt},
        {"[::1]", std::nullopt, nullptr, std::nullopt},
        {"fe80::1%eth0", std::nullopt, nullptr, std::nullopt},
        {"cam test", std::nullopt, nullptr, std::nullopt},
        {longName, std::nullopt, nullptr, std::nullopt},
        {"-0.1.2.3", std::nullopt, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string label = c.typed.toStdString();
        // Both spellings of cam.test stand in the table. Without forgetting, the second would be
        // served from memory and its question count would not rise.
        HostNames::ForgetAll();
        const CameraEndpoint endpoint(c.typed, 80);
        // IsName means no more than "not a dotted address": it also holds for texts such as "::1"
        // that a lookup then refuses.
        EXPECT_EQ(endpoint.IsName(), !c.dotted.has_value()) << label;
        EXPECT_EQ(endpoint.Address(), c.dotted) << label;
        EXPECT_EQ(endpoint.Host(), c.typed.trimmed()) << label;
        if (c.dotted)
            continue;
        // The server's count runs on through the whole test, so the check is on the increase: the
        // second cam.test case goes from 1 to 2.
        const int before = c.asked ? names.asked(c.asked) : 0;
        EXPECT_EQ(lookUp(c.typed), c.found) << label;
        if (c.asked) {
            EXPECT_EQ(names.asked(c.asked), before + 1) << label;
        }
    }
    EXPECT_EQ(names.asked(longName), 0);
    EXPECT_EQ(CameraEndpoint("127.0.0.010.", 80), CameraEndpoint(" 127.0.0.10", 80));
    // The last cases left no address in the memory, so these two are equal as names, with case and
    // the final dot removed.
    EXPECT_EQ(CameraEndpoint("cam.test.", 80), CameraEndpoint("CAM.TEST", 80));
}

TEST(HostNames, AnswersFollowTheNameServerAndFailuresAreRememberedBriefly)
{
    HostNames::ForgetAll();
    // The retention times are process-wide. They are kept here and put back at the end, or later
    // tests would run with a memory that expires at once.
    const HostNames::Memory usual = HostNames::CurrentMemory();
    testsupport::TestNameServer names;
    names.answer("cam.test", "127.0.3.5");
    EXPECT_EQ(lookUp("cam.test"), 0x7F000305u);
    // A recent answer serves the polling; a connect asks again and follows
    // the name where it moved.
    names.answer("cam.test", "127.0.3.7");
    EXPECT_EQ(lookUp("cam.test"), 0x7F000305u);
    EXPECT_EQ(names.asked("cam.test"), 1);
    // Fresh passes over the remembered address and replaces it, so the endpoint built on the next
    // line already has the new one.
    EXPECT_EQ(lookUp("cam.test", HostNames::Freshness::Fresh), 0x7F000307u);
    EXPECT_EQ(CameraEndpoint("cam.test", 80).Address(), 0x7F000307u);
    // Once the answer is old, the polling asks again too.
    HostNames::SetMemoryForTests({0, usual.FailureMs});
    names.answer("cam.test", "127.0.3.9");
    EXPECT_EQ(lookUp("cam.test"), 0x7F000309u);

    // A failure is remembered for a while: each click does not wait again.
    HostNames::SetMemoryForTests(usual);
    names.fail("gone.test");
    EXPECT_EQ(lookUp("gone.test", HostNames::Freshness::Fresh), std::nullopt);
    // Even a Fresh lookup is served from a remembered failure; the count of one question below
    // proves it.
    EXPECT_EQ(lookUp("gone.test", HostNames::Freshness::Fresh), std::nullopt);
    EXPECT_EQ(names.asked("gone.test"), 1);
    // Now failures expire at once while answers keep their usual time, so the next lookup asks
    // again and finds the new address.
    HostNames::SetMemoryForTests({usual.AnswerMs, 0});
    names.answer("gone.test", "127.0.3.6");
    EXPECT_EQ(lookUp("gone.test", HostNames::Freshness::Fresh), 0x7F000306u);
    HostNames::SetMemoryForTests(usual);
}

TEST(HostNames, ASlowNameServerHoldsABoundedNumberOfWorkers)
{
    HostNames::ForgetAll();
    testsupport::TestNameServer names;
    std::vector<std::unique_ptr<platform::HostResolver>> resolvers;
    int answered = 0;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("slow%1.test").arg(i);
        // The name is held before its lookup starts; otherwise a worker could get its answer and
        // move on, and the number waiting would not settle.
        names.hold(name);
        resolvers.push_back(std::make_unique<platform::HostResolver>());
        resolvers.back()->lookup(name, [&](const platform::HostLookupResult&) { ++answered; });
    }
    // Four workers at most, however many lookups wait.
    constexpr int kWorkers = 4;
    ASSERT_TRUE(QTest::qWaitFor([&] { return names.waiting() == kWorkers; }, 5000)) << names.waiting();
    // Reaching four does not show that it stops there. The pause gives a fifth worker time to
    // appear.
    QTest::qWait(50);
    const int busy = names.waiting();
    EXPECT_EQ(busy, kWorkers);
    EXPECT_EQ(platform::LookupWorkers(), kWorkers);
    // Dropped lookups that never started are never asked.
    resolvers.clear();
    for (int i = 0; i < 40; ++i)
        names.release(QStringLiteral("slow%1.test").arg(i));
    ASSERT_TRUE(QTest::qWaitFor([&] { return names.waiting() == 0; }, 5000));
    // Leaves time for a queued lookup that was not dropped to reach the server and be counted.
    QTest::qWait(100);
    int asked = 0;
    for (int i = 0; i < 40; ++i)
        asked += names.asked(QStringLiteral("slow%1.test").arg(i));
    // Just the four names already with the server were asked, and none of the callbacks ran, as
    // their resolvers were gone before the answers came.
    EXPECT_EQ(asked, busy);
    EXPECT_EQ(answered, 0);
}
