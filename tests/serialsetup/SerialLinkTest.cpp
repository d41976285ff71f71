/*
 * Runs the serial link functions against a fake camera and checks both directions: the exact
 * request bytes the camera parsed, and what the caller gets back. Faults queued with addFaults()
 * spoil the camera's answers, so a test queues them before it makes the call. Several tests also
 * count the bytes left in the port, because a failed read can leave part of a reply that the next
 * read would meet. Replies have the form of a token, a length byte, the data and a CR; writes are
 * answered without data.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/ComPort.h"
#include "platform/PumpedWait.h"
#include "serialsetup/SerialLink.h"
#include "tests/support/FakeSerialCamera.h"

using namespace serialsetup;
using testsupport::bytesOf;
using testsupport::FakeSerialCamera;
using testsupport::SerialFault;
using Bytes = std::vector<uint8_t>;

namespace {

// A text item: the text, then zeros up to the item's length.
Bytes padded(std::string_view text, size_t length)
{
    // The text must fit the length, since resize() would also cut a longer one.
    Bytes out(text.begin(), text.end());
    out.resize(length, 0);
    return out;
}

// A camera at 57600 and the program's port open at its rate. A short tick
// keeps the waits that must time out short; late answers come well after it.
class SerialLinkTest : public ::testing::Test {
protected:
    SerialLinkTest() : camera(options())
    {
        // The tick is a static setting shared by all ports, so the destructor has to put 55 back
        // or later tests would time out too soon.
        platform::ComPort::setTickMs(10);
        port.setDevice(QString::fromStdString(camera.path()));
        port.setBaud(57600);
        port.open();
    }
    ~SerialLinkTest() override { platform::ComPort::setTickMs(55); }

    static FakeSerialCamera::Options options()
    {
        FakeSerialCamera::Options o;
        o.rate = 57600;
        o.lateMs = 1000;
        return o;
    }

    // The requests the camera parsed, once `count` of them came.
    std::vector<Bytes> requests(size_t count)
    {
        // The camera may parse a request after the call under test has returned, hence the wait.
        // If it runs out, the shorter list is returned and the caller's comparison fails.
        platform::pumpUntil([&] { return camera.requests().size() >= count; }, 3000);
        std::vector<Bytes> out;
        for (const auto& r : camera.requests())
            out.push_back(r.bytes);
        return out;
    }

    FakeSerialCamera camera;
    platform::ComPort port;
};

}  // namespace

TEST_F(SerialLinkTest, ItemReadSendsItsRequestAndTakesTheData)
{
    camera.setItem('l', {192, 168, 1, 30});
    uint8_t data[4] = {};
    EXPECT_TRUE(ReadItem(port, {'l', 0, 0}, data));
    EXPECT_EQ(Bytes(data, data + 4), (Bytes{192, 168, 1, 30}));
    // The length 8 is given because the request holds zero bytes, at which a plain C string would
    // end.
    EXPECT_EQ(requests(1), (std::vector<Bytes>{bytesOf(std::string_view("AT+Rl\0\0\r", 8))}));
    EXPECT_EQ(port.InBuffUsed(), 0);
}

// Success and data are separate expectations: without the final CR the read fails, although the
// data is already in the caller's buffer.
struct ItemReadCase {
    const char* name;
    SerialFault fault;
    bool ok;
    bool dataTaken;  // the item's data reached the caller's buffer
    int leftQueued;  // bytes of the reply still waiting afterwards
};

// Found by GoogleTest through the argument's type, so it must stay in the same namespace as
// ItemReadCase; without it a failure would print raw bytes.
void PrintTo(const ItemReadCase& c, std::ostream* os)
{
    *os << c.name;
}


class ItemReadFaults : public SerialLinkTest, public ::testing::WithParamInterface<ItemReadCase> {};

TEST_P(ItemReadFaults, AcceptOnlyTheWholeReplyInItsForm)
{
    const ItemReadCase& c = GetParam();
    camera.setItem('p', padded("Front door camera", 24));
    camera.addFaults({c.fault});
    // Zero-filled, so an untouched buffer compares as an empty string. The 17 letters of the name
    // leave zeros in the 24 bytes, which end the string.
    uint8_t name[24] = {};
    EXPECT_EQ(ReadItem(port, {'p', 0, 0}, name), c.ok);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name)) == "Front door camera", c.dataTaken);
    // The rest of the reply may reach the port a while later on a busy
    // machine; then nothing more comes.
    platform::pumpUntil([&] { return port.InBuffUsed() >= c.leftQueued; }, 3000);
    platform::pumpFor(50);
    EXPECT_EQ(port.InBuffUsed(), c.leftQueued);
    EXPECT_EQ(camera.requests().size(), 1u) << "nothing is retried";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemReadFaults,
    ::testing::Values(ItemReadCase{"Plain", SerialFault::None, true, true, 0},
                      ItemReadCase{"LowerCaseToken", SerialFault::LowerCase, true, true, 0},
                      ItemReadCase{"NoiseBeforeToken", SerialFault::AfterNoise, true, true, 0},
                      ItemReadCase{"PartialTokenFirst", SerialFault::PartialToken, true, true, 0},
                      ItemReadCase{"InPieces", SerialFault::InPieces, true, true, 0},
                      ItemReadCase{"NoAnswer", SerialFault::Silent, false, false, 0},
                      // The wrong length fails at once: the data and CR stay queued.
                      ItemReadCase{"WrongLength", SerialFault::WrongLength, false, false, 25},
                      ItemReadCase{"LastByteNotCr", SerialFault::NoCr, false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialLinkTest, ItemReadAnsweredTooLateFailsAndLeavesTheLateAnswerQueued)
{
    camera.addFaults({SerialFault::Late});
    uint8_t data[4] = {};
    EXPECT_FALSE(ReadItem(port, {'c', 0, 0}, data));
    // The whole late reply is 14 bytes: 8 of token, 1 of length, 4 of data and the CR.
    platform::pumpUntil([&] { return port.InBuffUsed() >= 14; }, 3000);
    EXPECT_EQ(port.InBuffUsed(), 14);
}

TEST_F(SerialLinkTest, ItemWriteSendsTheDataAndWantsTokenAndCr)
{
    const Bytes name = padded("Porch", 24);
    EXPECT_TRUE(WriteItem(port, {'p', 0, 0}, name));
    Bytes expected = bytesOf("AT+Wp");
    expected.insert(expected.end(), {0, 0});
    expected.insert(expected.end(), name.begin(), name.end());
    expected.push_back(0x0D);
    EXPECT_EQ(requests(1), (std::vector<Bytes>{expected}));
    EXPECT_EQ(camera.item('p'), name);

    struct Case {
        SerialFault fault;
        bool ok;
    };
    for (const Case c : {Case{SerialFault::LowerCase, true}, Case{SerialFault::InPieces, true},
                         Case{SerialFault::NoCr, false}, Case{SerialFault::Silent, false}}) {
        camera.addFaults({c.fault});
        const uint8_t flag[] = {1};
        EXPECT_EQ(WriteItem(port, {'t', 0, 0}, flag), c.ok) << int(c.fault);
    }
}

TEST_F(SerialLinkTest, RegisterReadSendsTheCurrentValueAndTakesTheCamerasValue)
{
    camera.setRegister(0x12, 0x80);
    // The value goes both ways: 0x24 is sent as part of the request, and the camera's 0x80 then
    // replaces it.
    uint8_t value = 0x24;
    EXPECT_TRUE(ReadRegister(port, 0x12, value));
    EXPECT_EQ(value, 0x80);
    EXPECT_EQ(requests(1), (std::vector<Bytes>{{'A', 'T', '+', 'R', 0x7A, 0x12, 0x24, 0x0D}}));
}

TEST_F(SerialLinkTest, RegisterReadFailures)
{
    camera.setRegister(0x30, 0x55);
    // A missing CR fails, but the value has already been taken.
    camera.addFaults({SerialFault::NoCr});
    uint8_t value = 0;
    EXPECT_FALSE(ReadRegister(port, 0x30, value));
    EXPECT_EQ(value, 0x55);
    // A length other than 2 fails before anything is taken.
    camera.addFaults({SerialFault::WrongLength});
    value = 7;
    EXPECT_FALSE(ReadRegister(port, 0x30, value));
    EXPECT_EQ(value, 7);
    // The rest of the wrong-length reply is still queued and has to go, or the silent case would
    // find bytes to read.
    port.FlushInBuffer();
    camera.addFaults({SerialFault::Silent});
    EXPECT_FALSE(ReadRegister(port, 0x30, value));
    EXPECT_EQ(value, 7);
}

TEST_F(SerialLinkTest, RegisterReadTakesAnEchoOfAnotherRegister)
{
    // The camera's echo is not compared with the register asked for. The
    // camera stays silent; the answer comes from the test.
    camera.addFaults({SerialFault::Silent});
    uint8_t value = 0;
    // Token, length 2, register 0x99, value 0x42 and CR make 12 bytes. Register 0x10 was asked
    // for, yet the read succeeds with 0x42.
    camera.send(bytesOf(std::string_view("DUNEL_OK\x02\x99\x42\r", 12)));
    EXPECT_TRUE(ReadRegister(port, 0x10, value));
    EXPECT_EQ(value, 0x42);
}

TEST_F(SerialLinkTest, CommandsWithoutAnswerSendTheirBytes)
{
    // A register write carries the register and value pair twice. For the stop request, the flag
    // decides only whether a CR follows AT+S.
    WriteRegister(port, 0x0C, 0xA5);
    ImageModeCommand(port, true);
    ImageModeCommand(port, false);
    StopRequest(port, true);
    StopRequest(port, false);
    EXPECT_EQ(requests(5), (std::vector<Bytes>{
                               {'A', 'T', '+', 'W', 0x7A, 0x0C, 0xA5, 0x0C, 0xA5, 0x0D},
                               {'A', 'T', '+', 'W', '_', 0, 0, 1, 0x0D},
                               {'A', 'T', '+', 'W', '_', 0, 0, 0, 0x0D},
                               bytesOf("AT+S\r"),
                               bytesOf("AT+S"),
                           }));
    EXPECT_EQ(camera.registerValue(0x0C), 0xA5);
}

TEST_F(SerialLinkTest, RebootIsSentBeforeItsCountDown)
{
    std::vector<QString> texts;
    std::vector<int> sleeps;
    size_t requestsAtFirstText = 0;
    RebootCommand(
        port,
        [&](const QString& text) {
            // At the first text the test waits until the camera has the request; a command sent
            // only after the count down would leave the count at 0. Sleeps are recorded, not
            // slept, so the test stays quick.
            if (texts.empty()) {
                platform::pumpUntil([&] { return !camera.requests().empty(); }, 2000);
                requestsAtFirstText = camera.requests().size();
            }
            texts.push_back(text);
        },
        [&](int ms) { sleeps.push_back(ms); });
    EXPECT_EQ(requestsAtFirstText, 1u);
    EXPECT_EQ(requests(1), (std::vector<Bytes>{{'A', 'T', '+', 'W', 'j', 0, 0, 'Y', 0x0D}}));
    EXPECT_EQ(texts, (std::vector<QString>{"Please Wait...3 Second !", "Please Wait...2 Second !",
                                           "Please Wait...1 Second !", "Reboot Device OK !"}));
    EXPECT_EQ(sleeps, (std::vector<int>{1000, 1000, 1000}));
}

TEST_F(SerialLinkTest, ProbeAnswersOnlyAtTheCamerasRateAndLeavesTheRestQueued)
{
    EXPECT_TRUE(BaudProbe(port));
    // Length byte, four firmware bytes and CR.
    platform::pumpUntil([&] { return port.InBuffUsed() >= 6; }, 2000);
    EXPECT_EQ(port.InBuffUsed(), 6);
    port.close();
    port.setBaud(38400);
    port.open();
    EXPECT_FALSE(BaudProbe(port));
    // Bytes at the wrong rate reach the camera as noise and not as a request, so the request count
    // stays at 1.
    EXPECT_EQ(camera.noiseRates(), (std::vector<int>{38400}));
    EXPECT_EQ(camera.requests().size(), 1u);
}
