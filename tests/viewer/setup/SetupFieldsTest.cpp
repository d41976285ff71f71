/*
 * Checks the helpers that turn setup field text into camera values and back: dotted addresses,
 * info server names, the info server list kept in a text file, and an edit with a length limit.
 * The conversions are called directly with plain values and need no camera. The list tests work on
 * a file in a temporary folder and compare its exact bytes, since the user's own lines must
 * survive an append.
 */
#include <filesystem>
#include <optional>

#include <QTest>
#include <gtest/gtest.h>

#include "common/Convert.h"
#include "tests/support/TempDir.h"
#include "viewer/setup/InfoServerList.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/SetupFields.h"

using namespace viewer::setup;
using viewer::link::Address;

TEST(SetupFields, AddressesTravelFirstOctetFirst)
{
    EXPECT_EQ(StringToIp("192.168.1.10"), (Address{0xC0, 0xA8, 0x01, 0x0A}));
    EXPECT_EQ(IpToStrings({192, 168, 0, 9}), (QStringList{"192", "168", "0", "9"}));
    EXPECT_EQ(TriggerIpFromText("..."), (Address{0, 0, 0, 0}));
    for (const char* bad : {"1..2.3", "1.2.3", "1.2.3.4.5", "a.b.c.d", ""})
        EXPECT_THROW(StringToIp(bad), common::ConvertError) << bad;
}

TEST(SetupFields, AddressPartsAreDecimalDigitsOnly)
{
    struct Case {
        const char* part;
        std::optional<uint8_t> value;  // none: refused
    };
    const Case cases[] = {
        {"010", 10}, {"000", 0}, {"255", 255}, {"256", {}}, {"+1", {}}, {"-0", {}}, {" 1", {}}, {"1 ", {}}, {"0x1", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString("192.168.%1.4").arg(c.part);
        if (c.value) {
            EXPECT_EQ(StringToIp(text), (Address{192, 168, *c.value, 4})) << c.part;
            EXPECT_TRUE(IsAddressPart(c.part)) << c.part;
        } else {
            EXPECT_THROW(StringToIp(text), common::ConvertError) << c.part;
            EXPECT_FALSE(IsAddressPart(c.part)) << c.part;
        }
    }
    EXPECT_TRUE(IsAddressPart(""));  // nothing typed yet
}

TEST(SetupFields, RegionNamesStandForTheBuiltInHosts)
{
    const common::InfoServerHosts hosts{"www.one.test", "one.test", "two.test", "three.test", "four.test", "five.test"};
    const QStringList regions{"Region 1", "Region 2", "Region 3", "Region 4"};
    struct Case { const char* field; int known; const char* shown; const char* sent; };
    const Case cases[] = {
        {"www.one.test", 4, "Region 1", "www.one.test"},
        {"one.test", 4, "Region 1", "www.one.test"},  // the bare domain goes back as the host
        {"two.test", 2, "Region 2", "two.test"},
        {"three.test", 4, "Region 3", "three.test"},
        {"three.test", 2, "three.test", "three.test"},  // a dialog that knows two hosts
        {"four.test", 4, "Region 4", "four.test"},
        {"0.0.0.0", 4, "", "0.0.0.0"},
        {"10.1.2.3", 4, "10.1.2.3", "10.1.2.3"},
    };
    for (const auto& c : cases) {
        const QStringList known = regions.mid(0, c.known);
        const QString shown = ShownInfoServer(c.field, hosts, known, c.known);
        EXPECT_EQ(shown, c.shown) << c.field;
        EXPECT_EQ(InfoServerToSend(shown, hosts, known, c.known), c.sent) << c.field;
    }
}

TEST(InfoServerList, SkipsLinesWithControlCharactersAndTrailingReturns)
{
    testsupport::TempDir dir;
    dir.write("InfoServer.txt", "0.0.0.0\r\nserver.test\r\nbad\tline\r\nlast.test");
    InfoServerList list(dir / "InfoServer.txt", "default.test");
    EXPECT_EQ(list.lines(), (QStringList{"0.0.0.0", "server.test", "last.test"}));

    EXPECT_FALSE(list.append("new\x01.test"));
    EXPECT_TRUE(list.append("server.test"));  // listed: the file stays as it was
    EXPECT_EQ(dir.read("InfoServer.txt"), "0.0.0.0\r\nserver.test\r\nbad\tline\r\nlast.test");
    // The file has no line end after last.test, so append must close that line before adding its
    // own. The second append finds the line closed and adds no blank one.
    EXPECT_TRUE(list.append("new.test"));
    EXPECT_EQ(InfoServerList(dir / "InfoServer.txt", "x").lines(),
              (QStringList{"0.0.0.0", "server.test", "last.test", "new.test"}));
    // The user's file keeps every line as it was, the skipped one too.
    EXPECT_EQ(dir.read("InfoServer.txt"), "0.0.0.0\r\nserver.test\r\nbad\tline\r\nlast.test\r\nnew.test\r\n");
    EXPECT_TRUE(list.append("more.test"));
    EXPECT_EQ(dir.read("InfoServer.txt"),
              "0.0.0.0\r\nserver.test\r\nbad\tline\r\nlast.test\r\nnew.test\r\nmore.test\r\n");
}

TEST(InfoServerList, UnwritableFileLeavesTheDefaultsInMemory)
{
    testsupport::TempDir dir;
    dir.write("DATA", "a file where the folder should be");
    // DATA is a file here, so no folder of that name can hold the list; appending has to fail
    // without touching it.
    InfoServerList list(dir / "DATA" / "InfoServer.txt", "default.test");
    EXPECT_EQ(list.lines(), (QStringList{"0.0.0.0", "default.test"}));
    EXPECT_FALSE(list.error().isEmpty());
    EXPECT_FALSE(list.append("more.test"));
    EXPECT_EQ(dir.read("DATA"), "a file where the folder should be");
}

TEST(LimitedEdit, LongerValueFromTheCameraStaysWholeButTypingStopsAtTheLimit)
{
    LimitedEdit edit(nullptr, 5);
    // QLineEdit's own maximum length would cut this text on setText, and a later update would
    // write the shortened value back.
    edit.setText("1234567");
    EXPECT_EQ(edit.text(), "1234567");
    edit.setCursorPosition(7);
    QTest::keyClicks(&edit, "8");
    EXPECT_EQ(edit.text(), "1234567");
    // Deleting must work above the limit too: seven characters become six, still more than five.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "123456");

    edit.clear();
    QTest::keyClicks(&edit, "abcdefg");
    EXPECT_EQ(edit.text(), "abcde");
}
