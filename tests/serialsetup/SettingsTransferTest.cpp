/*
 * These tests run the item transfers of the setup window against a simulated camera and compare
 * the window's controls, the status text and the bytes on the line. A test first identifies the
 * camera, because the model and firmware decide which items are exchanged, and then transfers one
 * row or the whole table. The codes come out of the camera's log in the order they were sent, so
 * the log is cleared wherever a later phase must be judged alone. Faults are queued before the
 * call that is to meet them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "common/InfoServerHosts.h"
#include "platform/LimitedEdit.h"
#include "serialsetup/SettingsTransfer.h"
#include "serialsetup/UpDownEdit.h"
#include "tests/serialsetup/ItemBytes.h"
#include "tests/serialsetup/WindowOnCamera.h"

using namespace serialsetup;
using testsupport::SerialFault;
using Bytes = std::vector<uint8_t>;

namespace {


struct Firmware {
    // Has to start with a four-character prefix such as "4.2.", because the table-order test skips
    // that many characters to get the last number.
    const char* name;
    Bytes bytes;
    bool smtpLogin;  // not 4.2.5 to 4.2.9
    bool informPc;   // not 4.2.x
};

// The item codes a transfer exchanges for a model and firmware, read or
// written; the identity item of the identification comes first.
std::string expectedCodes(int model, const Firmware& fw, int direction)
{
    // Identification contributes only this one code. A settings transfer on its own does not send
    // it, which is why the failure test cuts off the first character.
    std::string codes = "d";
    // Reading starts with the firmware item c, which is never written, while writing ends this
    // group with w, which is never read.
    codes += direction == kRead ? "cZlmnorefqpsv" : "Zlmnorefqpsvw";
    // Only models 1 and 4 have the mail items. Firmware without the mail login skips W, U and V
    // but keeps the order of the others, giving "tPQRSTXY".
    if (model == 1 || model == 4)
        codes += std::string("t") + (fw.smtpLogin ? "WUV" : "") + "PQRSTXY";
    if (model == 2 || model == 5)
        codes += "\x80\x81\x82";
    if (model == 3 || model == 6)
        codes += "\x80";
    // Comes in addition to the group above: model 4 gets the mail items and then 0x83, model 5
    // gets 0x80 to 0x82 and then 0x83. Model 0 gets none of these groups.
    if (model >= 4)
        codes += "\x83";
    // The doubled backslash is one code. The MAC address item k is read, but it is left out of a
    // write because the window is outside the service mode.
    codes += direction == kRead ? "\\[ghu`^kxy" : "\\[ghu`^xy";
    if (fw.informPc)
        codes += "}";
    return codes + "]{";
}

using SettingsTransfer = WindowOnCamera;

}  // namespace

TEST_F(SettingsTransfer, ExchangesTheItemsOfTheModelAndFirmwareInTableOrder)
{
    const Firmware firmwares[] = {
        {"4.2.7", {4, 2, 7, 0}, false, false},
        {"4.2.10", {4, 2, 10, 0}, true, false},
        {"4.3.1", {4, 3, 1, 0}, true, true},
    };
    // Goes through 21 combinations, from model 0, which has no items of its own, to model 6.
    for (int model = 0; model <= 6; ++model)
        for (const Firmware& fw : firmwares) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", firmware " << fw.name);
            start(model);
            // The firmware has to be in the camera before the read, since it decides about the
            // login items, the alert box and the mail limit.
            camera->setItem('c', fw.bytes);
            camera->setItem('X', {5});
            ASSERT_TRUE(IdentifyDevice(*window));
            EXPECT_EQ(window->ModelNumber, model);
            ASSERT_TRUE(TransferSettings(*window, kRead));
            // The log still holds the identification, so the string checked here begins with its
            // d, followed by the items of the read.
            EXPECT_EQ(codes('R'), expectedCodes(model, fw, kRead));
            EXPECT_EQ(window->StatusText(), "Read Successfully.");
            // Pointer arithmetic skips "4.2." or "4.3.", so "4.2.10" has to show "10" in the third
            // field.
            EXPECT_EQ(window->editCameraFW[2]->text().toStdString(), fw.name + 4);
            EXPECT_EQ(window->cbInformPC->isHidden(), !fw.informPc);
            EXPECT_EQ(window->udSendMailNum->Max(), fw.informPc ? 20 : 10);
            // The login box is checked only for the models that exchange mail items, because the
            // firmware rule has no meaning for the others.
            if (model == 1 || model == 4) {
                EXPECT_EQ(window->cbUseSMTPAUTH->isHidden(), !fw.smtpLogin);
            }

            // Without this the reads of the first half would be counted with the write.
            camera->clearLog();
            ASSERT_TRUE(IdentifyDevice(*window));
            ASSERT_TRUE(TransferSettings(*window, kWrite));
            // Reads are put before writes. That matches the expected order only if the identity
            // item is the sole read and everything after it is a write.
            std::string sent = codes('R') + codes('W');
            EXPECT_EQ(sent, expectedCodes(model, fw, kWrite));
            EXPECT_EQ(window->StatusText(), "Update Successfully.");
        }
}

// The text starts with three dots and ends with six after three items, although Z is the only code
// that went out. Progress therefore counts table rows, not exchanges.
TEST_F(SettingsTransfer, ProgressGrowsADotPerItemIncludingItemsThatExchangeNothing)
{
    ASSERT_TRUE(IdentifyDevice(*window));
    for (auto* e : window->editDNSIP)
        e->setText("8");
    ShowItemProgress(*window, true, kWrite);
    EXPECT_EQ(window->StatusText(), "Updating Please Wait...");
    ASSERT_TRUE(TransferItem(*window, kRowFirmware, kWrite));  // nothing goes out
    ASSERT_TRUE(TransferItem(*window, kRowDnsIp, kWrite));
    ASSERT_TRUE(TransferItem(*window, kRowMacAddress, kWrite));  // outside the service mode
    EXPECT_EQ(window->StatusText(), "Updating Please Wait......");
    EXPECT_EQ(codes('W'), "Z");
}

// The camera is filled with values at the edge of each format, read into the controls and written
// back without any edit. A difference in the second half means that merely reading and updating
// would change the camera.
TEST_F(SettingsTransfer, ReadFillsTheControlsAndAWriteSendsTheSameBytesBack)
{
    const auto hosts = common::InfoServerHosts::defaults();
    camera->setItem('p', itemBytes(std::string(23, 'n'), 24));
    // Eight characters fill the eight-byte item completely, so reading must not depend on a
    // terminating byte.
    camera->setItem('e', itemBytes("12345678", 8));
    // "<" and 39 letters make exactly 40 bytes, with no closing bracket. The read must still drop
    // the opening one and keep all 39 letters.
    camera->setItem('Q', itemBytes("<" + std::string(39, 'b'), 40));
    camera->setItem('R', itemBytes("<to@x.invalid>", 40));
    camera->setItem('s', {0x02, 0x00});  // beyond the category list
    camera->setItem('{', {12});          // 230400: not in the list
    // The digits are packed two to a byte, so 0x09 0x30 is shown as 09 and 30, not as 9 and 48.
    camera->setItem('h', {0x09, 0x30, 0x18, 0x00});
    // High byte first: 0x1F * 256 + 0x90 = 7936 + 144 = 8080.
    camera->setItem('r', {0x1F, 0x90});
    camera->setItem('l', {192, 168, 7, 200});
    camera->setItem('v', itemBytes(hosts.host2.toStdString(), 40));
    camera->setItem('Y', {0x41});
    camera->setItem(0x60, {0x3C});
    camera->setItem('y', {1});
    camera->setItem('^', {0x81, 0x04});
    camera->setItem('k', {0x02, 0xA7, 0x5C, 0x00, 0x0F, 0xFF});
    camera->setItem('x', {0x24, 0x00, 0x10, 1, 0x10, 0x20, 0x30});  // month 0
    camera->setItem('X', {5});
    camera->setItem(']', {1});
    ASSERT_TRUE(IdentifyDevice(*window));
    ASSERT_TRUE(TransferSettings(*window, kRead));

    EXPECT_EQ(window->editCameraName->text(), QString(23, u'n'));
    EXPECT_EQ(window->editPublicPW->text(), "12345678");
    EXPECT_EQ(window->editMailFrom->text(), QString(39, u'b'));
    EXPECT_EQ(window->editMailTo->text(), "to@x.invalid");
    // 0x0200 is 512, which has no row in the list, so nothing is selected. The value itself must
    // survive for the write below.
    EXPECT_EQ(window->cbCategory->currentIndex(), -1);
    EXPECT_EQ(window->cbBaudRate->currentIndex(), -1);
    EXPECT_EQ(window->editSecurityStartHour->text(), "09");
    EXPECT_EQ(window->editSecurityStartMinute->text(), "30");
    EXPECT_EQ(window->editCameraPort->text(), "8080");
    EXPECT_EQ(window->editCameraIP[3]->text(), "200");
    EXPECT_EQ(window->cbInfoServerName->currentIndex(), 2);
    EXPECT_TRUE(window->rbQVGAFormat->isChecked());
    EXPECT_TRUE(window->rbMDHigh->isChecked());
    EXPECT_TRUE(window->rb24HoursSecurity->isChecked());
    EXPECT_FALSE(window->rbDailySecurity->isChecked());
    EXPECT_TRUE(window->rbTIClose[0]->isChecked());
    EXPECT_TRUE(window->rbTIOpen[1]->isChecked());
    EXPECT_TRUE(window->cbTIEnabled[2]->isChecked());
    EXPECT_EQ(window->FormReady, 1);
    EXPECT_EQ(window->editMACAddr[1]->text(), "A7");
    EXPECT_EQ(window->editMACAddr[5]->text(), "FF");
    // The fields show what the camera sent even when it is no valid date. Only the running clock
    // refuses it.
    EXPECT_EQ(window->editMonth->text(), "00");
    EXPECT_EQ(window->editYear->text(), "2024");
    EXPECT_EQ(window->CameraClock, CameraTime());  // an impossible date keeps the clock
    EXPECT_TRUE(window->sbTO->isChecked());

    camera->clearLog();
    ASSERT_TRUE(TransferSettings(*window, kWrite));
    EXPECT_EQ(written('p'), itemBytes(std::string(23, 'n'), 24));
    EXPECT_EQ(written('e'), itemBytes("12345678", 8));
    EXPECT_EQ(written('Q'), itemBytes("<" + std::string(39, 'b'), 40));  // the '>' does not fit
    EXPECT_EQ(written('R'), itemBytes("<to@x.invalid>", 40));
    EXPECT_EQ(written('s'), (Bytes{0x02, 0x00}));  // what the camera held, not 0xFFFF
    // Unlike the category, the baud rate does not remember the unlisted value 12. No selection,
    // index -1, goes out as the single byte 0xFF.
    EXPECT_EQ(written('{'), (Bytes{0xFF}));
    EXPECT_EQ(written('h'), (Bytes{0x09, 0x30, 0x18, 0x00}));
    EXPECT_EQ(written('r'), (Bytes{0x1F, 0x90}));
    EXPECT_EQ(written('v'), itemBytes(hosts.host2.toStdString(), 40));
    // Item w is not part of a read, so these four bytes do not echo anything the camera sent.
    EXPECT_EQ(written('w'), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(written('Y'), (Bytes{0x41}));
    EXPECT_EQ(written(0x60), (Bytes{0x3C}));
    EXPECT_EQ(written('y'), (Bytes{1}));
    EXPECT_EQ(written('^'), (Bytes{0x81, 0x04}));
    EXPECT_EQ(written(']'), (Bytes{1}));
    EXPECT_TRUE(written('k').empty());  // outside the service mode
}

// The values alternate so that each button of the pair has to be switched on and off again by a
// read. The write that follows must return the value just read.
TEST_F(SettingsTransfer, EachReadSetsTheGuardToWhatTheCameraHolds)
{
    ASSERT_TRUE(IdentifyDevice(*window));
    for (const uint8_t always : {1, 0, 1, 0}) {
        // The cast makes the trace print a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(always));
        camera->setItem('y', {always});
        ASSERT_TRUE(TransferItem(*window, kRowSecurityAlways, kRead));
        EXPECT_EQ(window->rb24HoursSecurity->isChecked(), always != 0);
        EXPECT_EQ(window->rbDailySecurity->isChecked(), always == 0);
        ASSERT_TRUE(TransferItem(*window, kRowSecurityAlways, kWrite));
        // Braces make a vector with one element of this value, where parentheses would make one of
        // that length.
        EXPECT_EQ(written('y'), Bytes{always});
    }
}

// With no selection and no earlier read to fall back on, the index -1 goes out as 0xFFFF. After a
// read the same state sends the camera's own value instead, as the round trip above shows.
TEST_F(SettingsTransfer, CategoryWithNothingEverReadGoesOutAsAllOnes)
{
    ASSERT_TRUE(IdentifyDevice(*window));
    window->cbCategory->setCurrentIndex(-1);
    ASSERT_TRUE(TransferItem(*window, kRowCategory, kWrite));
    EXPECT_EQ(written('s'), (Bytes{0xFF, 0xFF}));
    window->cbCategory->setCurrentIndex(7);
    ASSERT_TRUE(TransferItem(*window, kRowCategory, kWrite));
    // Row 7 goes out as a two-byte number with the high byte first.
    EXPECT_EQ(written('s'), (Bytes{0x00, 0x07}));
}

TEST_F(SettingsTransfer, InfoServerNamesStandForTheBuiltInHosts)
{
    const auto hosts = common::InfoServerHosts::defaults();
    ASSERT_TRUE(IdentifyDevice(*window));
    const std::pair<int, QString> rows[] = {{1, hosts.host1}, {2, hosts.host2}, {0, QString()}};
    for (const auto& [index, host] : rows) {
        window->cbInfoServerName->setCurrentIndex(index);
        ASSERT_TRUE(TransferItem(*window, kRowInfoServer, kWrite));
        EXPECT_EQ(written('v'), itemBytes(host.toStdString(), 40));
    }
    camera->setItem('v', itemBytes("unknown.invalid", 40));
    // Starts from another row, so that the 0 expected below can come only from the read of the
    // unknown host.
    window->cbInfoServerName->setCurrentIndex(2);
    ASSERT_TRUE(TransferItem(*window, kRowInfoServer, kRead));
    EXPECT_EQ(window->cbInfoServerName->currentIndex(), 0);
}

// The checked box sends the PC's time and also sets the window's own clock to it. With the box
// cleared, that clock is what goes out, one second later after one timer tick: 0x07 becomes 0x08.
// The bytes are year, month, day, weekday, hour, minute and second, with packed digits except for
// the weekday.
TEST_F(SettingsTransfer, CameraClockGoesOutFromThePcOrFromTheAdvancedClock)
{
    ASSERT_TRUE(IdentifyDevice(*window));
    window->cbSetupCameraTime->setChecked(true);
    ASSERT_TRUE(TransferItem(*window, kRowCameraTime, kWrite));
    EXPECT_EQ(written('x'), (Bytes{0x25, 0x03, 0x04, 2, 0x05, 0x06, 0x07}));  // a Tuesday
    EXPECT_EQ(window->editYear->text(), "2025");

    window->cbSetupCameraTime->setChecked(false);
    window->Timer1Timer();
    ASSERT_TRUE(TransferItem(*window, kRowCameraTime, kWrite));
    EXPECT_EQ(written('x'), (Bytes{0x25, 0x03, 0x04, 2, 0x05, 0x06, 0x08}));
}

TEST_F(SettingsTransfer, AFailedItemNamesItselfAndLeavesTheRestUntouched)
{
    camera->setItem('c', {4, 3, 1, 0});
    ASSERT_TRUE(IdentifyDevice(*window));
    ASSERT_TRUE(TransferSettings(*window, kRead));
    camera->clearLog();
    // The firmware bytes can stay empty here because only the two flags shape the string. Dropping
    // the first character removes the identity item, which this transfer does not send.
    const std::string before = expectedCodes(1, {"4.3.1", {}, true, true}, kWrite).substr(1);
    const size_t failAt = before.find('u');
    // Faults are used up one per exchange, so every item before the failing one needs its own
    // None. For this model and firmware u stands at index 28, which means 28 good answers and
    // silence on the 29th.
    for (size_t i = 0; i < failAt; ++i)
        camera->addFaults({SerialFault::None});
    camera->addFaults({SerialFault::Silent});
    EXPECT_FALSE(TransferSettings(*window, kWrite));
    EXPECT_EQ(window->StatusText(), "UpdateTrigger Output Duration Upon TriggerFailed !");
    // The failing item itself was sent, hence the + 1. Nothing after it may appear.
    EXPECT_EQ(codes('W'), before.substr(0, failAt + 1));

    camera->clearLog();
    camera->addFaults({SerialFault::WrongLength});
    // The fault hits the first item of a read, which is the firmware version because
    // identification is not repeated here.
    EXPECT_FALSE(TransferSettings(*window, kRead));
    EXPECT_EQ(window->StatusText(), "ReadFirmware VersionFailed !");
}

TEST_F(SettingsTransfer, IdentificationFlushesTheProbeTailAndSaysErrorWhenUnanswered)
{
    // The tail of a probe reply waits in the buffer, as after the port dialog.
    camera->send({'D', 'U', 'N', 'E', 'L', '_', 'O', 'K', 4, 4, 2, 10, 0, 0x0D});
    // Waits for all 14 bytes, eight of text and six after them, so that none arrives after the
    // flush and gets mixed into the identity reply.
    platform::pumpUntil([&] { return window->ApdComPort1.InBuffUsed() >= 14; }, 2000);
    // Identification must go through even when this flag is already set.
    window->TransferBusy = true;
    EXPECT_TRUE(IdentifyDevice(*window));
    EXPECT_EQ(window->ModelNumber, 1);

    camera->addFaults({SerialFault::Silent});
    // Queued beforehand because the message box opens inside the call below and would wait there
    // for an answer.
    script.answer(platform::Answer::Ok);
    EXPECT_FALSE(IdentifyDevice(*window));
    EXPECT_EQ(script.messages(), QStringList{"Error !"});
}

TEST_F(SettingsTransfer, IdentificationAdaptsTheModelsControls)
{
    const struct {
        int model;
        bool mail, dhcp, pppoe, configure;
    } rows[] = {
        {1, true, false, false, true},
        {2, false, false, true, true},
        {3, false, true, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.model);
        start(r.model);
        ASSERT_TRUE(IdentifyDevice(*window));
        // isHidden reports the control's own state, while isVisible would also be false when the
        // window or the page is not on screen.
        EXPECT_EQ(!window->panelMail->isHidden(), r.mail);
        EXPECT_EQ(!window->cbEnableDHCP->isHidden(), r.dhcp);
        EXPECT_EQ(!window->editPPPoEID->isHidden(), r.pppoe);
        EXPECT_EQ(!window->bAdjustImage->isHidden(), r.configure);
    }
    // Any other camera changes none of them.
    start(0);
    const auto shown = [&] {
        return std::vector<bool>{window->panelMail->isHidden(), window->cbEnableDHCP->isHidden(),
                                 window->editPPPoEID->isHidden(), window->bAdjustImage->isHidden()};
    };
    // Compares with the state before identification rather than with fixed values, since the rule
    // for model 0 is that nothing changes.
    const auto before = shown();
    ASSERT_TRUE(IdentifyDevice(*window));
    EXPECT_EQ(shown(), before);
}
