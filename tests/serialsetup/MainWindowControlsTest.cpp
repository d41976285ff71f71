/*
 * Exercises the setup program's main window through its own widgets and a few direct calls, and
 * compares texts, enabled states, colours and focus with expected values. A shared fixture gives
 * each test a temporary program folder and reset global flags, then builds the window on first
 * use, so that files and dialog answers can be prepared before it. The test of focus moves shows
 * the window and waits until it is active, because focus is unreliable without that. The contrast
 * helpers near the end turn palette colours into a ratio that read-only fields must reach.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/LimitedEdit.h"
#include "platform/PumpedWait.h"
#include "serialsetup/StringTable.h"
#include "serialsetup/TformMain.h"
#include "serialsetup/UpDownEdit.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempDir.h"

using namespace serialsetup;
using testsupport::ScopedInteraction;
using testsupport::ScriptedInteraction;
using testsupport::TempDir;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);

// QWidget::palette() sets its current colour group from the widget's state, so a disabled label is
// read from the disabled group, as it would be drawn.
QColor textColour(const QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}

// The constructor does not build the window, because tests write data files and queue dialog
// answers first; window() and shownWindow() build it on demand.
class MainWindowControls : public ::testing::Test {
protected:
    MainWindowControls()
    {
        qputenv("KESTRO_PROGRAM_DIR", QByteArray::fromStdString(dir.path().string()));
        // These two are globals that outlive a window; left alone, double clicks counted in one
        // test would bring the next one closer to service mode.
        ServiceMode = false;
        StatusBarDoubleClicks = 0;
    }
    ~MainWindowControls() override
    {
        // The window goes first, while the folder setting and the script are still in place. A
        // request to end the program is cleared so that it can't reach the next test.
        form.reset();
        qunsetenv("KESTRO_PROGRAM_DIR");
        platform::clearTerminate();
    }

    TformMain& window()
    {
        if (!form)
            form = std::make_unique<TformMain>();
        return *form;
    }

    // Shows the window for focus checks; the port dialog that the first
    // showing opens is cancelled.
    TformMain& shownWindow()
    {
        script.modal([](QDialog* d) { d->reject(); });
        TformMain& w = window();
        w.show();
        // Waits for one prompt that has also been closed; openPrompts() alone is 0 before the
        // dialog has appeared and would end the wait too early.
        platform::pumpUntil([&] { return script.prompts().size() == 1 && script.openPrompts() == 0; }, 10000);
        platform::clearTerminate();  // the cancel asked the program to end
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    QWidget* focused() const { return QApplication::focusWidget(); }

    // Destroyed in reverse order, so the guard lets go before the script it points to, and the
    // folder goes last.
    TempDir dir;
    ScriptedInteraction script;
    ScopedInteraction guard{&script};
    std::unique_ptr<TformMain> form;
};

}  // namespace

TEST_F(MainWindowControls, LayoutHasTheClientSizeNamesListsAndTexts)
{
    TformMain& w = window();
    // The window is not shown here, so the layout has to be run by hand before sizes can be read.
    w.layout()->activate();
    EXPECT_EQ(w.centralWidget()->width(), 706);
    EXPECT_EQ(w.centralWidget()->height() + w.sbMain->height(), 456);
    EXPECT_EQ(w.sbMainPanel->width(), 420);
    for (const char* name : {"editDNSIPA", "editGateWayIPD", "editTriggerIPC", "editMACAddrF", "editCameraFWB",
                             "rbTI8Close", "cbTI5Enabled", "labelTI3Normal", "udSecurityLag", "editTriggerOutTime",
                             "gbSendMailFmt", "panelMail", "sbTO", "cbDay", "bLoadDefault", "bSystemReset", "mmMain",
                             "pcSetting", "tsSecuritySetting", "labelSecond02"})
        EXPECT_NE(w.findChild<QObject*>(name), nullptr) << name;

    EXPECT_EQ(w.windowTitle(), "ZorovaZAV Setup");
    EXPECT_EQ(w.pcSetting->tabText(0), "Primary Setup");
    EXPECT_EQ(w.pcSetting->tabText(1), "Security Setup");
    EXPECT_EQ(w.labelSupervisiorPassword->text(), "Spervisior Password");
    EXPECT_EQ(w.cbTIEnabled[7]->text(), "Device #8.");
    EXPECT_EQ(w.rbDailySecurity->text(), "Daily");
    EXPECT_EQ(w.labelInfoServer->text(), "InfoServer: ");
    EXPECT_EQ(w.bLoadDefault->text(), QString::fromUtf8("載入預設?"));
    EXPECT_EQ(w.miFunction->title(), "&Function");
    EXPECT_EQ(w.miAbout->text(), "&About...");
    EXPECT_EQ(w.cbDay->count(), 7);
    EXPECT_EQ(w.cbDay->itemText(0), "Monday");
    EXPECT_EQ(w.cbBaudRate->count(), 12);
    EXPECT_EQ(w.cbBaudRate->itemText(11), "115200");
    EXPECT_EQ(w.cbBaudRate->currentIndex(), -1);
    EXPECT_EQ(w.cbCategory->count(), 344);
    EXPECT_EQ(w.cbInfoServerName->itemText(1), "USA Server");
    EXPECT_TRUE(w.bLoadDefault->isHidden());
    EXPECT_TRUE(w.rbQVGAFormat->isChecked());
    EXPECT_TRUE(w.editMACAddr[0]->isReadOnly());
    EXPECT_TRUE(w.editMACAddr[3]->isReadOnly());
    w.editMACAddr[4]->setText("a7");
    EXPECT_EQ(w.editMACAddr[4]->text(), "A7");
    for (int id : {1000, 1200, 1305, 1481, 1486, 1500, 1507, 1611, 1706, 1710})
        EXPECT_FALSE(LoadStr(id).isEmpty()) << id;
}

TEST_F(MainWindowControls, StartUpListsComeFromTheProgramFolder)
{
    std::filesystem::create_directory(dir / "Data");
    // The server list is read from the Data subfolder, the categories from the folder itself. A
    // blank line stays as an empty entry, so later categories keep their index, while the line end
    // after Gamma adds nothing: three lines give a count of 3.
    dir.write("Data/InfoServer.txt", "First\r\nSecond\r\n");
    dir.write("Category.dat", "Alpha\r\n\r\nGamma\r\n");
    TformMain& w = window();
    w.LoadInfoServerList();
    w.LoadCategoryList();
    EXPECT_EQ(w.cbInfoServerName->count(), 2);
    EXPECT_EQ(w.cbInfoServerName->currentIndex(), 0);
    EXPECT_EQ(w.cbInfoServerName->currentText(), "First");
    ASSERT_EQ(w.cbCategory->count(), 3);
    EXPECT_EQ(w.cbCategory->itemText(1), "");
    EXPECT_EQ(w.cbCategory->itemText(2), "Gamma");
}

TEST_F(MainWindowControls, TypingLimitsCutTypingOnlyAndPasswordsAreMasked)
{
    TformMain& w = window();
    QTest::keyClicks(w.editCameraName, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(w.editCameraName->text(), "abcdefghijklmnopqrstuvw");
    w.editCameraName->setText("a name longer than twenty-three characters");
    EXPECT_EQ(w.editCameraName->text(), "a name longer than twenty-three characters");

    for (platform::LimitedEdit* e : {w.editPublicPW, w.editSupervisiorPW, w.editPPPoEPW, w.editSMTPPW}) {
        EXPECT_EQ(e->echoMode(), QLineEdit::Password) << e->objectName().toStdString();
        // The action is a child of the edit, named after it with Show added. Each trigger flips
        // between plain and masked, so two of them end masked again.
        auto* show = e->findChild<QAction*>(e->objectName() + "Show");
        ASSERT_NE(show, nullptr);
        show->trigger();
        EXPECT_EQ(e->echoMode(), QLineEdit::Normal);
        show->trigger();
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    }
}

TEST_F(MainWindowControls, DigitEditsSwallowEveryOtherCharacterButDeleteWorks)
{
    TformMain& w = window();
    QTest::keyClicks(w.editCameraPort, "8a0-8 1");
    EXPECT_EQ(w.editCameraPort->text(), "8081");
    // Backspace is swallowed like a wrong character, so the text stays; Delete further down gets
    // through and removes the digit after the cursor.
    QTest::keyClick(w.editCameraPort, Qt::Key_Backspace);
    EXPECT_EQ(w.editCameraPort->text(), "8081");
    w.editCameraPort->setCursorPosition(0);
    QTest::keyClick(w.editCameraPort, Qt::Key_Delete);
    EXPECT_EQ(w.editCameraPort->text(), "081");
    QTest::keyClicks(w.editCameraPort, "x");
    EXPECT_EQ(w.editCameraPort->text(), "081");
}

TEST_F(MainWindowControls, OctetEditsClearBadNumbersAndMoveOnAfterThreeDigits)
{
    TformMain& w = shownWindow();
    QLineEdit* a = w.editCameraIP[0];
    QLineEdit* b = w.editCameraIP[1];

    a->setFocus();
    QTest::keyClicks(a, "192");
    platform::pumpUntil([&] { return focused() == b; }, 2000);
    EXPECT_EQ(a->text(), "192");
    EXPECT_EQ(focused(), b) << (focused() ? focused()->objectName().toStdString() : "none");

    b->setFocus();
    // A third digit could still follow, so the focus must stay; pumping the events gives a wrong
    // move the chance to show.
    QTest::keyClicks(b, "10");
    QApplication::processEvents();
    EXPECT_EQ(b->text(), "10");
    EXPECT_EQ(focused(), b);

    // 256 is cleared and the edit keeps the focus.
    w.editSubmaskIP[0]->setFocus();
    QTest::keyClicks(w.editSubmaskIP[0], "256");
    QApplication::processEvents();
    EXPECT_EQ(w.editSubmaskIP[0]->text(), "");
    EXPECT_EQ(focused(), w.editSubmaskIP[0]);

    // Emptied with Delete: the edit takes the focus back with its text selected.
    w.editDNSIP[2]->setText("7");
    // The focus is put elsewhere first, so that finding it on the emptied edit proves that the
    // edit took it back. The key event is sent straight to that edit, which has no focus then.
    w.editGateWayIP[0]->setFocus();
    w.editDNSIP[2]->setCursorPosition(0);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(w.editDNSIP[2], &del);
    QApplication::processEvents();
    EXPECT_EQ(w.editDNSIP[2]->text(), "");
    EXPECT_EQ(focused(), w.editDNSIP[2]);
}

namespace {

// One row of the table. The flags md, ti0 and ti3 switch the sources cbMD, cbTI and
// cbTIEnabled[2], mail and smtp the two boxes, and daily the schedule. Input numbers count from
// one and arrays from zero, so input3 is index 2 and input4 is index 3.
struct RuleCase {
    const char* name;
    bool md, ti0, ti3, mail, smtp, daily;
    // Expected.
    bool mailBox, server, login, triggerIp, timeEdits, sensitivity, input3, input4;
    QColor sizeColour;
};

class EnableRules : public MainWindowControls, public ::testing::WithParamInterface<RuleCase> {};

}  // namespace

TEST_P(EnableRules, FollowTheTriggerSourcesAndBoxes)
{
    const RuleCase& c = GetParam();
    TformMain& w = window();
    // A source first, so the mail and login boxes can be set from a state
    // the user could reach, then the sources as the case wants them.
    w.cbTI->setChecked(true);
    w.cbSendMailAfterTrigger->setChecked(c.mail);
    w.cbUseSMTPAUTH->setChecked(c.smtp);
    (c.daily ? w.rbDailySecurity : w.rb24HoursSecurity)->setChecked(true);
    // With ti0 false, the last of these three lines takes away the starting source.
    // NoSourceDisablesAll then has no source left: its mail and login boxes are still ticked, yet
    // every control checked below must be disabled.
    w.cbMD->setChecked(c.md);
    w.cbTIEnabled[2]->setChecked(c.ti3);
    w.cbTI->setChecked(c.ti0);

    // One or two controls stand for each group. Login does not depend on the mail box:
    // InputZeroAlways has mail off and smtp on, and expects server false but login true.
    EXPECT_EQ(w.cbSendMailAfterTrigger->isEnabled(), c.mailBox);
    EXPECT_EQ(w.editSMTPServer->isEnabled(), c.server);
    EXPECT_EQ(w.udSendMailNum->isEnabled(), c.server);
    EXPECT_EQ(w.rbSQVGAFormat->isEnabled(), c.server);
    EXPECT_EQ(w.editSMTPID->isEnabled(), c.login);
    EXPECT_EQ(w.labelSMTPPW->isEnabled(), c.login);
    EXPECT_EQ(w.editTriggerIP[0]->isEnabled(), c.triggerIp);
    EXPECT_EQ(w.labelTriggerIPDot[2]->isEnabled(), c.triggerIp);
    EXPECT_EQ(w.editSecurityStartHour->isEnabled(), c.timeEdits);
    EXPECT_EQ(w.labelSecurityToTime->isEnabled(), c.timeEdits);
    EXPECT_EQ(w.rbMDHigh->isEnabled(), c.sensitivity);
    EXPECT_EQ(textColour(w.gbSensitivity), c.sensitivity ? kBlue : kGrey);
    EXPECT_EQ(w.rbTIOpen[2]->isEnabled(), c.input3);
    EXPECT_EQ(w.labelTINormal[2]->isEnabled(), c.input3);
    // No row switches the fourth input on, so it must stay disabled even where the third is
    // enabled.
    EXPECT_EQ(w.rbTIClose[3]->isEnabled(), c.input4);
    EXPECT_EQ(textColour(w.gbSendMailFmt), c.sizeColour);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, EnableRules,
    ::testing::Values(
        //        name                  md     ti0    ti3    mail   smtp   daily  mailBox server login  trigIp times  sens   in3    in4
        RuleCase{"NoSourceDisablesAll", false, false, false, true,  true,  true,  false, false, false, false, false, false, false, false, kGrey},
        RuleCase{"MotionWithoutMail",   true,  false, false, false, false, false, true,  false, false, true,  false, true,  false, false, kGrey},
        RuleCase{"MailWithoutLogin",    true,  false, false, true,  false, true,  true,  true,  false, false, true,  true,  false, false, kBlue},
        RuleCase{"InputThreeWithLogin", false, false, true,  true,  true,  true,  true,  true,  true,  false, true,  false, true,  false, kBlue},
        RuleCase{"InputZeroAlways",     false, true,  false, false, true,  false, true,  false, true,  true,  false, false, false, false, kGrey}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(MainWindowControls, PppoeAndDhcpSwitchTheAddressEditsButNeverDns)
{
    TformMain& w = window();
    w.cbEnablePPPoE->setChecked(true);
    EXPECT_FALSE(w.editCameraIP[0]->isEnabled());
    EXPECT_FALSE(w.editGateWayIP[3]->isEnabled());
    EXPECT_TRUE(w.editDNSIP[0]->isEnabled());
    EXPECT_TRUE(w.editPPPoEID->isEnabled());
    EXPECT_EQ(textColour(w.labelPPPoEPW), kBlue);
    EXPECT_EQ(textColour(w.labelSubnetMask), kGrey);

    // Unticking must undo both sides. It also leaves PPPoE off for the last part, so what is
    // disabled there is the work of DHCP alone.
    w.cbEnablePPPoE->setChecked(false);
    EXPECT_TRUE(w.editSubmaskIP[1]->isEnabled());
    EXPECT_FALSE(w.editPPPoEPW->isEnabled());
    EXPECT_EQ(textColour(w.labelPPPoEID), kGrey);
    EXPECT_EQ(textColour(w.labelCameraIP), kBlue);

    w.cbEnableDHCP->setChecked(true);
    EXPECT_FALSE(w.editCameraIP[2]->isEnabled());
    EXPECT_TRUE(w.editDNSIP[3]->isEnabled());
    EXPECT_EQ(textColour(w.labelGatewayIP), kGrey);
}

TEST_F(MainWindowControls, ClockTicksOverTheYearAndArrowsKeepItValid)
{
    TformMain& w = window();
    // One second before the year ends, so a single tick must carry from the second up to the year.
    // Calling the timer slot directly saves waiting for a real second.
    w.CameraClock = *CameraTime::fromFields(2025, 12, 31, 23, 59, 59);
    w.Timer1Timer();
    EXPECT_EQ(w.editYear->text(), "2026");
    for (QLineEdit* e : {w.editMonth, w.editDate})
        EXPECT_EQ(e->text(), "01");
    for (QLineEdit* e : {w.editHour, w.editMinute, w.editSecond})
        EXPECT_EQ(e->text(), "00");
    EXPECT_EQ(w.cbDay->currentText(), "Thursday");

    // 31 in a 30-day month is shown, but the clock keeps its date.
    w.CameraClock = *CameraTime::fromFields(2025, 4, 30, 10, 0, 0);
    w.ShowCameraClock();
    // April 31 does not exist, so the arrow changes only the edit. The next tick writes the clock
    // back into the edits, which turns 31 into 30 and shows second 01.
    w.udDate->upButton()->click();
    EXPECT_EQ(w.editDate->text(), "31");
    EXPECT_EQ(w.CameraClock.date(), QDate(2025, 4, 30));
    w.Timer1Timer();
    EXPECT_EQ(w.editDate->text(), "30");
    EXPECT_EQ(w.editSecond->text(), "01");

    // Arrows stop at their ends and a valid step moves the clock.
    w.udMonth->downButton()->click();
    EXPECT_EQ(w.CameraClock.date(), QDate(2025, 3, 30));
    w.CameraClock = *CameraTime::fromFields(2025, 12, 1, 0, 0, 0);
    w.ShowCameraClock();
    // Month 12 and hour 0 are the ends of their ranges, and neither arrow may wrap round to 01 or
    // 23.
    w.udMonth->upButton()->click();
    w.udHour->downButton()->click();
    EXPECT_EQ(w.editMonth->text(), "12");
    EXPECT_EQ(w.editHour->text(), "00");
}

TEST_F(MainWindowControls, ElevenDoubleClicksOnTheStatusBarEnterServiceMode)
{
    TformMain& w = window();
    for (int i = 0; i < 10; ++i)
        QTest::mouseDClick(w.sbMain, Qt::LeftButton);
    EXPECT_FALSE(ServiceMode);
    EXPECT_TRUE(w.bLoadDefault->isHidden());
    EXPECT_TRUE(w.editMACAddr[3]->isReadOnly());
    EXPECT_EQ(w.StatusText(), "");

    // The eleventh click lands on the panel instead of the bar, so both must feed the same
    // counter.
    QTest::mouseDClick(w.sbMainPanel, Qt::LeftButton);
    EXPECT_TRUE(ServiceMode);
    EXPECT_FALSE(w.bLoadDefault->isHidden());
    for (int i = 3; i < 6; ++i)
        EXPECT_FALSE(w.editMACAddr[i]->isReadOnly());
    EXPECT_TRUE(w.editMACAddr[0]->isReadOnly());
    const QString credit = w.StatusText();
    EXPECT_FALSE(credit.isEmpty());

    // The text is overwritten so that its return proves that a further double click writes it
    // again. The counter runs on past eleven: 10 + 1 + 1 = 12.
    w.SetStatusText("other");
    QTest::mouseDClick(w.sbMain, Qt::LeftButton);
    EXPECT_EQ(w.StatusText(), credit);
    EXPECT_EQ(StatusBarDoubleClicks, 12);

    w.bLoadDefault->click();
    EXPECT_EQ(w.editCameraPort->text(), "80");
}

namespace {

// WCAG's contrast ratio of two colours: 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b)
{
    // Channels run from 0 to 1 and are made linear before weighting. The weights add up to 1, so
    // white gives 1 and black gives 0.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter, and 0.05 keeps
    // the divisor above zero. Black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast a field's text is drawn with, in the state it is in.
double textContrast(const QLineEdit* edit)
{
    // Chosen by the enabled state alone, so the result doesn't depend on whether the window
    // happens to be active.
    const QPalette::ColorGroup group = edit->isEnabled() ? QPalette::Active : QPalette::Disabled;
    return contrast(edit->palette().color(group, QPalette::Text), edit->palette().color(group, QPalette::Base));
}

}  // namespace

TEST_F(MainWindowControls, ReadOnlyFieldsReadLikeAnyFieldAndTakeNoTyping)
{
    TformMain& w = window();
    w.show();
    const double normal = textContrast(w.editCameraName);
    ASSERT_GE(normal, 4.5);
    // The fields the camera fills, and every other read-only one that an
    // enable rule leaves on.
    std::vector<QLineEdit*> readOnly;
    // Named outright so that they are checked even if the search below passes over them, for
    // example because they are disabled. A field found both ways is checked twice, which does no
    // harm.
    for (const char* name : {"editCameraFWA", "editCameraFWD", "editMACAddrA", "editMACAddrF"})
        readOnly.push_back(w.findChild<QLineEdit*>(name));
    // isVisibleTo() leaves out fields on tab pages that are not in front, since the tab widget
    // hides those pages.
    for (QLineEdit* e : w.findChildren<QLineEdit*>())
        if (e->isReadOnly() && e->isEnabled() && e->isVisibleTo(&w))
            readOnly.push_back(e);
    for (QLineEdit* e : readOnly) {
        SCOPED_TRACE(e->objectName().toStdString());
        EXPECT_TRUE(e->isReadOnly());
        EXPECT_GE(textContrast(e), 4.5);
        EXPECT_GE(textContrast(e), 0.9 * normal);
        e->setText("1");
        QTest::keyClicks(e, "23");
        EXPECT_EQ(e->text(), "1");
    }
}
