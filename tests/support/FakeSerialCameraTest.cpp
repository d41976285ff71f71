#include <gtest/gtest.h>

#include <vector>

#include "platform/ComPort.h"
#include "platform/PumpedWait.h"
#include "tests/support/FakeSerialCamera.h"

using testsupport::bytesOf;
using testsupport::FakeSerialCamera;
using Bytes = std::vector<uint8_t>;

namespace {

class FakeSerialCameraTest : public ::testing::Test {
protected:
    FakeSerialCameraTest() : camera(options())
    {
        port.setDevice(QString::fromStdString(camera.path()));
        port.setBaud(115200);
        port.open();
    }

    static FakeSerialCamera::Options options()
    {
        FakeSerialCamera::Options o;
        o.model = 4;
        o.rebootSilenceMs = 300;
        o.quietSwitchMs = 100;
        return o;
    }

    // What came back within `ms`.
    Bytes answer(int ms = 150)
    {
        platform::pumpFor(ms);
        Bytes got(size_t(port.InBuffUsed()));
        port.GetBlock(got);
        return got;
    }

    void reopenAt(int rate)
    {
        port.close();
        port.setBaud(rate);
        port.open();
    }

    FakeSerialCamera camera;
    platform::ComPort port;
};

}  // namespace

TEST_F(FakeSerialCameraTest, ResynchronisesOnRequestStartsAndSizesWritesByTheirItem)
{
    // Garbage, a cut request, then a MAC write whose data hold "AT+" itself.
    port.PutString(QByteArray("\x01zzAT+AT+Wk\0\0AT+xyz\r", 20));
    port.PutString(QByteArray("AT+Rd\0\0\r", 8));
    EXPECT_EQ(answer(), bytesOf(std::string_view("DUNEL_OK\rDUNEL_OK\x02\x02\x15\r", 21)));
    ASSERT_EQ(camera.requests().size(), 2u);
    EXPECT_EQ(camera.requests()[0].bytes, bytesOf(std::string_view("AT+Wk\0\0AT+xyz\r", 14)));
    EXPECT_EQ(camera.item('k'), bytesOf("AT+xyz"));
    EXPECT_EQ(camera.requests()[1].rate, 115200);
}

TEST_F(FakeSerialCameraTest, AWrittenRateAppliesAtTheRebootWhichLeavesItDeafAWhile)
{
    // The reboot follows at once, before the line is quiet long enough.
    port.PutString(QByteArray("AT+W{\0\0\x0A\r", 9));  // index 10: 57600
    port.PutString(QByteArray("AT+Wj\0\0Y\r", 9));
    platform::pumpUntil([&] { return camera.requests().size() == 2; }, 2000);
    reopenAt(57600);
    port.PutString(QByteArray("AT+Rc\0\0\r", 8));
    EXPECT_TRUE(answer(50).empty());
    EXPECT_EQ(camera.rate(), 57600);
    platform::pumpFor(300);
    port.PutString(QByteArray("AT+Rc\0\0\r", 8));
    EXPECT_EQ(answer(), bytesOf(std::string_view("DUNEL_OK\x04\x04\x02\x0A\x00\r", 14)));
}

TEST_F(FakeSerialCameraTest, AWrittenRateAppliesAfterAQuietLine)
{
    port.PutString(QByteArray("AT+W{\0\0\x06\r", 9));  // index 6: 14400
    EXPECT_EQ(answer(), bytesOf("DUNEL_OK\r"));
    platform::pumpUntil([&] { return camera.rate() == 14400; }, 2000);
    EXPECT_EQ(camera.rate(), 14400);
    port.PutString(QByteArray("AT+Rd\0\0\r", 8));
    // Once the camera has heard the request (however long its thread waits
    // for a turn), it is noise and nothing answers it.
    platform::pumpUntil([&] { return camera.bytesHeard() >= 17; }, 5000);
    EXPECT_TRUE(answer(50).empty());
    EXPECT_EQ(camera.noiseRates(), (std::vector<int>{115200}));
}
