/*
 * Loads the factory defaults into the main window and compares what its controls then hold with
 * the expected values. The program folder is redirected to a temporary one through
 * KESTRO_PROGRAM_DIR, so a test decides whether Default.inf is there and which keys it has. The
 * order is fixed: write the file, build a window, trigger the load, read the controls. Scripted
 * answers stand in for the user, and their record also shows whether a message appeared.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/LimitedEdit.h"
#include "platform/PumpedWait.h"
#include "serialsetup/TformMain.h"
#include "serialsetup/UpDownEdit.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempDir.h"

using namespace serialsetup;
using testsupport::ScopedInteraction;
using testsupport::ScriptedInteraction;
using testsupport::TempDir;

namespace {

class FactoryDefaults : public ::testing::Test {
protected:
    // The variable is set before any window exists, because the tests build their windows later,
    // in load() or in the test body.
    FactoryDefaults() { qputenv("KESTRO_PROGRAM_DIR", QByteArray::fromStdString(dir.path().string())); }
    ~FactoryDefaults() override { qunsetenv("KESTRO_PROGRAM_DIR"); }

    // Loads with `lines` as the section's keys (none: no file at all).
    TformMain& load(const std::string& lines, bool withFile = true)
    {
        // Empty `lines` still writes a file with a bare section header; only `withFile` false
        // leaves the folder without Default.inf.
        if (withFile)
            dir.write("Default.inf", "[Load Default]\r\n" + lines);
        // A new window for each load keeps the values of an earlier table row out of the next one.
        // It replaces the previous window, so a reference returned by an earlier call is dead
        // after this line.
        window = std::make_unique<TformMain>();
        window->bLoadDefaultClick();
        return *window;
    }

    // Members are destroyed in reverse order: the window goes first, while the script and its
    // guard still exist, and the folder goes last. `guard` holds the address of `script` and must
    // stay declared after it.
    TempDir dir;
    ScriptedInteraction script;
    ScopedInteraction guard{&script};
    std::unique_ptr<TformMain> window;
};

// Joins the four boxes with dots so that one comparison covers an address. Empty boxes stay
// visible in the result: four of them give "...".
QString octets(const std::array<platform::LimitedEdit*, 4>& edits)
{
    QStringList parts;
    for (auto* e : edits)
        parts << e->text();
    return parts.join('.');
}

// What the controls hold with every key at its built-in default.
void expectBuiltInDefaults(const TformMain& w)
{
    EXPECT_EQ(octets(w.editDNSIP), "9.9.9.9");
    EXPECT_EQ(octets(w.editCameraIP), "192.168.1.10");
    EXPECT_EQ(octets(w.editSubmaskIP), "255.255.255.0");
    EXPECT_EQ(octets(w.editGateWayIP), "192.168.1.1");
    EXPECT_EQ(w.editCameraPort->text(), "80");
    EXPECT_EQ(w.cbInfoServerName->currentIndex(), 1);
    EXPECT_EQ(w.cbCategory->currentText(), "General");
    EXPECT_FALSE(w.cbTI->isChecked());
    for (int i = 0; i < 8; ++i) {
        // An input that is switched off still has a contact state, so both are checked for each of
        // the eight inputs.
        EXPECT_FALSE(w.cbTIEnabled[i]->isChecked());
        EXPECT_TRUE(w.rbTIClose[i]->isChecked());
    }
    EXPECT_FALSE(w.cbMD->isChecked());
    EXPECT_TRUE(w.rbMDMid->isChecked());
    EXPECT_EQ(w.editSecurityStartHour->text(), "09");
    EXPECT_EQ(w.editSecurityStartMinute->text(), "00");
    EXPECT_EQ(w.editSecurityEndHour->text(), "18");
    EXPECT_EQ(w.editSecurityEndMinute->text(), "00");
    EXPECT_FALSE(w.cbSendMailAfterTrigger->isChecked());
    EXPECT_EQ(w.editSendMailNum->text(), "5");
    // The arrows keep a position of their own beside the edit's text; checking both shows that the
    // load left them in step.
    EXPECT_EQ(w.udSendMailNum->Position(), 5);
    EXPECT_TRUE(w.rbQVGAFormat->isChecked());
    EXPECT_FALSE(w.cbUseSMTPAUTH->isChecked());
    EXPECT_EQ(octets(w.editTriggerIP), "0.0.0.0");
    EXPECT_FALSE(w.sbTO->isChecked());
    EXPECT_EQ(w.editTriggerOutTime->text(), "0");
    EXPECT_EQ(w.editSecurityLag->text(), "1");
    EXPECT_TRUE(w.cbSetupCameraTime->isChecked());
    // The three boxes are compared as one string, so this does not check how the digits are
    // divided among them.
    EXPECT_EQ(w.editMACAddr[0]->text() + w.editMACAddr[1]->text() + w.editMACAddr[2]->text(), "02A75C");
    EXPECT_EQ(w.cbBaudRate->currentText(), "115200");
    EXPECT_FALSE(w.cbInformPC->isChecked());
}

}  // namespace

TEST_F(FactoryDefaults, NoFileGivesTheBuiltInValuesAndSendsNothing)
{
    TformMain& w = load("", false);
    expectBuiltInDefaults(w);
    EXPECT_FALSE(w.ApdComPort1.isOpen());
    EXPECT_TRUE(script.prompts().empty());
}

TEST_F(FactoryDefaults, TheShippedFileHoldsTheBuiltInValues)
{
    // load() would write its own file, so the copy and the click are done by hand here. copy_file
    // throws if the source file is missing, which fails the test instead of testing the built-in
    // values again.
    std::filesystem::copy_file(std::filesystem::path(KESTRO_SOURCE_DATA_DIR) / "Default.inf", dir / "Default.inf");
    window = std::make_unique<TformMain>();
    window->bLoadDefaultClick();
    expectBuiltInDefaults(*window);
}

TEST_F(FactoryDefaults, RowsApplyInOrderAndTheLaterRowWins)
{
    const struct {
        const char* name;
        const char* lines;
        std::function<void(const TformMain&)> check;
    } cases[] = {
        {"old login key alone", "SMTP Authorized=1\r\nSMTP Authorized ID=old\r\n",
         [](const TformMain& w) {
             // The older key names have no effect: the box stays at its default, off, and the ID
             // stays empty although the file gives one.
             EXPECT_FALSE(w.cbUseSMTPAUTH->isChecked());
             EXPECT_EQ(w.editSMTPID->text(), "");
         }},
        {"new login key", "Using SMTP Authorization=1\r\nSMTP Authorization ID=me\r\n",
         [](const TformMain& w) {
             EXPECT_TRUE(w.cbUseSMTPAUTH->isChecked());
             EXPECT_EQ(w.editSMTPID->text(), "me");
         }},
        {"high without mid", "Motion Detection Sensitivity High=1\r\n",
         [](const TformMain& w) {
             // Mid is on by default, and that default is applied even though the file has no Mid
             // key, so it takes the choice back from High.
             EXPECT_TRUE(w.rbMDMid->isChecked());
             EXPECT_FALSE(w.rbMDHigh->isChecked());
         }},
        {"high with mid off", "Motion Detection Sensitivity High=1\r\nMotion Detection Sensitivity Mid=0\r\n",
         [](const TformMain& w) {
             // Only an explicit Mid=0 stops the default from winning, so High keeps the choice.
             EXPECT_TRUE(w.rbMDHigh->isChecked());
             EXPECT_FALSE(w.rbMDMid->isChecked());
         }},
        {"no size", "Attached Image Format 320x240=0\r\n",
         [](const TformMain& w) {
             // Switching off the default size does not select another one; the group may end with
             // no button checked.
             EXPECT_FALSE(w.rbVGAFormat->isChecked());
             EXPECT_FALSE(w.rbQVGAFormat->isChecked());
             EXPECT_FALSE(w.rbSQVGAFormat->isChecked());
         }},
        {"input 3 open", "Trigger Input #3 Status=0\r\n",
         [](const TformMain& w) {
             // Keys count the inputs from 1 and the arrays from 0, so "#3" is index 2. Index 1 is
             // checked to show that its neighbour kept the default.
             EXPECT_TRUE(w.rbTIOpen[2]->isChecked());
             EXPECT_FALSE(w.rbTIClose[2]->isChecked());
             EXPECT_TRUE(w.rbTIClose[1]->isChecked());
         }},
        {"hex baud", "Baud Rate=0x5\r\n",
         [](const TformMain& w) { EXPECT_EQ(w.cbBaudRate->currentText(), "9600"); }},
        {"baud out of range", "Baud Rate=12\r\n",
         [](const TformMain& w) { EXPECT_EQ(w.cbBaudRate->currentIndex(), -1); }},
        {"keys in another case", "cameraip_d=20\r\nMOTION DETECTION ENABLE=1\r\n",
         [](const TformMain& w) {
             EXPECT_EQ(w.editCameraIP[3]->text(), "20");
             EXPECT_TRUE(w.cbMD->isChecked());
             EXPECT_TRUE(w.rbMDMid->isEnabled());  // the rules followed the loaded box
         }},
        {"arrows clamp and the edit follows", "Trigger Output time=999\r\nPictures Attached With eMail=0x3\r\n",
         [](const TformMain& w) {
             // 999 is limited to 255, and the hexadecimal 0x3 appears as a decimal 3, so the edits
             // show the resulting number and not the text from the file.
             EXPECT_EQ(w.editTriggerOutTime->text(), "255");
             EXPECT_EQ(w.editSendMailNum->text(), "3");
         }},
        {"texts are not cut", "Camera Name=a camera name well beyond the limit\r\nCameraIP_A=300\r\n",
         [](const TformMain& w) {
             EXPECT_EQ(w.editCameraName->text(), "a camera name well beyond the limit");
             EXPECT_EQ(w.editCameraIP[0]->text(), "");  // the octet check cleared it
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(load(c.lines));
        EXPECT_TRUE(script.prompts().empty());
    }
}

TEST_F(FactoryDefaults, LettersInACountStopTheLoadWithAMessage)
{
    TformMain& w = [&]() -> TformMain& {
        dir.write("Default.inf",
                  "[Load Default]\r\nSend eMail After Trigger=1\r\nPictures Attached With eMail=five\r\n"
                  "Attached Image Format 640x480=1\r\nSecurity Lag Time=9\r\n");
        window = std::make_unique<TformMain>();
        window->editTriggerIP[0]->setText("7");
        return *window;
    }();
    // The answer has to be queued before the click, because the message appears while the click is
    // still running.
    script.answer(platform::Answer::Ok);
    w.bLoadDefaultClick();
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].contains("Pictures Attached With eMail"));
    EXPECT_TRUE(script.messages()[0].contains("five"));
    // Nothing is rolled back: the row before the bad count keeps its loaded value, and the bad
    // text itself stays in the edit.
    EXPECT_TRUE(w.cbSendMailAfterTrigger->isChecked());
    EXPECT_EQ(w.editSendMailNum->text(), "five");
    // The file asks for 640x480 and a lag of 9, but both come after the bad count, so neither
    // reaches the controls.
    EXPECT_TRUE(w.rbQVGAFormat->isChecked());
    EXPECT_EQ(w.editTriggerIP[0]->text(), "7");
    EXPECT_EQ(w.editSecurityLag->text(), "");
}
