/*
 * Drives the main window, its dialogs and its start-up against a fake serial camera, and compares
 * the requests the camera logs with the status texts, port rate and widget states. Most tests
 * begin after a first read, call a click handler or emit a signal, and then look at the log.
 * Questions and modal dialogs are answered by a script, which must be filled in before the call
 * that opens them, since that call blocks. TransferBusy ties the tests together: it keeps received
 * bytes in the port's buffer for a running transfer and must be false again when a command ends,
 * even after an error.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/LimitedEdit.h"
#include "platform/ScreenCursor.h"
#include "platform/Version.h"
#include "serialsetup/SerialLink.h"
#include "serialsetup/SettingsTransfer.h"
#include "serialsetup/TdlgComSetup.h"
#include "serialsetup/TformAdjOV7620.h"
#include "serialsetup/TformAdjTW9903.h"
#include "serialsetup/TformGetImage.h"
#include "serialsetup/TformWait.h"
#include "serialsetup/UpDownEdit.h"
#include "tests/serialsetup/WindowOnCamera.h"

using namespace serialsetup;
using platform::Answer;
using testsupport::SerialFault;
using Bytes = std::vector<uint8_t>;

namespace {

// The window after a first read from a camera of model 1, firmware 4.3.1.
class Commands : public WindowOnCamera {
protected:
    // TransferBusy is held by hand because the two transfer functions are called directly: with
    // the flag false, the window's idle handler would drop the camera's replies. FormReady is set
    // to 1 because baud choices are refused while it is 0. The log is cleared last, so a test sees
    // just its own requests.
    Commands()
    {
        camera->setItem('c', {4, 3, 1, 0});
        camera->setItem('X', {5});
        window->TransferBusy = true;
        EXPECT_TRUE(IdentifyDevice(*window) && TransferSettings(*window, kRead));
        window->TransferBusy = false;
        window->FormReady = 1;
        camera->clearLog();
    }

    // Looks at buttons and menu items alike, since a command has to give back both kinds.
    bool commandsEnabled() const
    {
        return window->bGetParameters->isEnabled() && window->bSetParameters->isEnabled() &&
               window->miGetParameters->isEnabled() && window->miAdjustImage->isEnabled() &&
               window->bGetImage->isEnabled();
    }
};

}  // namespace

TEST_F(Commands, UpdateWritesAllPausesRebootsWithACountDownAndReopensAtTheChosenRate)
{
    window->cbBaudRate->setCurrentIndex(10);  // 57600
    bool rebootBeforeCountDown = false;
    // Records each pause and the status text shown during it instead of waiting, so the count-down
    // runs at once.
    window->Sleep = [&](int ms) {
        sleeps.push_back(ms);
        statusAtSleep.push_back(window->StatusText());
        // The first pause follows the update and the second is the first count-down step. The log
        // is polled for up to 100 times 10 ms, because the request may reach the camera a little
        // after the window has sent it.
        if (statusAtSleep.size() == 2) {
            // The reboot command has left before the first count-down text.
            for (int i = 0; i < 100 && !rebootBeforeCountDown; ++i) {
                for (const auto& r : camera->requests())
                    rebootBeforeCountDown |= r.code() == 'j';
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    };
    window->bSetParametersClick();

    const std::string w = codes('W');
    ASSERT_GE(w.size(), 2u);
    // The baud rate is the last item written, directly before the reboot; the settings ahead of it
    // still travel at the old rate.
    EXPECT_EQ(w.substr(w.size() - 2), "{j");
    EXPECT_TRUE(rebootBeforeCountDown);
    // One pause after the update, three for the count-down, and one before the port is reopened at
    // the new rate.
    EXPECT_EQ(sleeps, (std::vector<int>{1000, 1000, 1000, 1000, 1000}));
    EXPECT_EQ(statusAtSleep, (QStringList{"Update Successfully.", "Please Wait...3 Second !", "Please Wait...2 Second !",
                                          "Please Wait...1 Second !", "Reboot Device OK !"}));
    EXPECT_EQ(window->ApdComPort1.baud(), 57600);
    EXPECT_TRUE(script.messages().isEmpty());  // no question before the reboot
    EXPECT_TRUE(commandsEnabled());
    EXPECT_FALSE(window->TransferBusy);
    EXPECT_FALSE(platform::HourglassCursorShown());

    // The camera now talks at the new rate.
    camera->clearLog();
    // The read can succeed only if the port and the camera have both moved to 57600.
    window->bGetParametersClick();
    EXPECT_EQ(window->StatusText(), "Read Successfully.");
}

TEST_F(Commands, UpdateWithoutABaudChoiceSendsAllOnesAndKeepsThePortsRate)
{
    window->cbBaudRate->setCurrentIndex(-1);
    window->bSetParametersClick();
    // Index -1 cut down to one byte is 0xFF.
    EXPECT_EQ(writes('{'), (std::vector<Bytes>{{0xFF}}));
    EXPECT_EQ(sleeps.size(), 4u);  // the pause and the count-down; no reopening
    EXPECT_EQ(window->ApdComPort1.baud(), 115200);
}

TEST_F(Commands, AFailedUpdateNeitherRebootsNorReopensAndLeavesTheWindowUsable)
{
    window->cbBaudRate->setCurrentIndex(10);
    // Faults are used up one per request: the identity request is answered normally, the next one
    // gets no reply.
    camera->addFaults({SerialFault::None, SerialFault::Silent});  // identity, then DNS
    window->bSetParametersClick();
    // The update stops at the first item that fails, so nothing follows the Z request, neither the
    // remaining items nor the reboot.
    EXPECT_EQ(allCodes(), "dZ");
    EXPECT_EQ(window->StatusText(), "UpdateDNS IP AddressFailed !");
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(window->ApdComPort1.baud(), 115200);
    EXPECT_TRUE(commandsEnabled());
    EXPECT_FALSE(window->TransferBusy);
}

TEST_F(Commands, UpdateRefusesAFieldItCannotSendAndNamesIt)
{
    // Each row spoils one field and returns it, so the test can check that the focus lands there;
    // the label is the text the message has to contain.
    const struct {
        const char* what;
        std::function<QWidget*(TformMain&)> spoil;
        const char* label;
    } rows[] = {
        {"empty octet", [](TformMain& w) { w.editCameraIP[2]->setText(""); return w.editCameraIP[2]; }, "Camera IP Address"},
        {"port above 65535", [](TformMain& w) { w.editCameraPort->setText("70000"); return w.editCameraPort; }, "Camera Port"},
        {"delay out of range", [](TformMain& w) { w.editSecurityLag->setText("300"); return w.editSecurityLag; }, "Security Function Delay"},
        {"count below its range", [](TformMain& w) {
             // A disabled count is not checked, so both boxes are ticked to bring the field into
             // use before it gets the value 0.
             w.cbMD->setChecked(true);
             w.cbSendMailAfterTrigger->setChecked(true);
             w.editSendMailNum->setText("0");
             return w.editSendMailNum;
         }, "Number of Images"},
        {"hour 24", [](TformMain& w) { w.editSecurityStartHour->setText("24"); return w.editSecurityStartHour; }, "From"},
        {"minute not digits", [](TformMain& w) { w.editSecurityEndMinute->setText("6x"); return w.editSecurityEndMinute; }, ""},
        {"MAC not hexadecimal", [](TformMain& w) {
             // With the count already at 10, one more double click turns on service mode, in which
             // the MAC address is part of the update.
             StatusBarDoubleClicks = 10;
             w.sbMainDblClick();
             w.editMACAddr[4]->setText("G1");
             return w.editMACAddr[4];
         }, "MAC Address"},
        {"MAC letter the counter cannot step", [](TformMain& w) {
             StatusBarDoubleClicks = 10;
             w.sbMainDblClick();
             // 0A is valid hexadecimal, but the counter steps the last octets as pairs of decimal
             // digits, from 99 to 00 with a carry, and has no next value for a letter.
             w.editMACAddr[5]->setText("0A");
             return w.editMACAddr[5];
         }, "MAC Address"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Every row starts again from a good read, so a field spoiled by an earlier row cannot be
        // the one that stops this update.
        start(1);
        camera->setItem('X', {5});
        ASSERT_TRUE(IdentifyDevice(*window) && TransferSettings(*window, kRead));
        window->show();
        camera->clearLog();
        QWidget* field = r.spoil(*window);
        // The script keeps the messages of earlier rows, so the check below is for exactly one
        // more.
        const qsizetype shown = script.messages().size();
        script.answer(Answer::Ok);
        window->bSetParametersClick();
        ASSERT_EQ(script.messages().size(), shown + 1);
        const QString message = script.messages().back();
        // An empty label matches any message; such a row rests on the message count and the focus.
        EXPECT_TRUE(message.contains(QString::fromLatin1(r.label))) << message.toStdString();
        EXPECT_EQ(window->focusWidget(), field);
        // Not even the identity request is sent: the fields are checked before the camera is
        // spoken to.
        EXPECT_TRUE(allCodes().empty());
        EXPECT_TRUE(commandsEnabled());
        // These two are not part of the window and would carry service mode over into the next
        // row.
        ServiceMode = false;
        StatusBarDoubleClicks = 0;
    }
}

TEST_F(Commands, AnErrorInsideACommandLeavesTheWindowUsable)
{
    window->ApdComPort1.close();
    window->ApdComPort1.setDevice(QStringLiteral("/nonexistent/tty"));
    // The error is passed on to the caller, yet the busy flag, the hourglass and the disabled
    // commands must be undone on the way out. Three handlers run in a row, so one that left the
    // window busy would also spoil the next.
    EXPECT_THROW(window->bGetParametersClick(), platform::ComPortError);
    EXPECT_THROW(window->bSetParametersClick(), platform::ComPortError);
    EXPECT_THROW(window->bSystemResetClick(false), platform::ComPortError);
    EXPECT_TRUE(commandsEnabled());
    EXPECT_FALSE(window->TransferBusy);
    EXPECT_FALSE(platform::HourglassCursorShown());
}

TEST_F(Commands, ADisabledCountOutsideItsRangeGoesBackAsTheCameraHeldIt)
{
    // The value 0 is refused in an enabled count field, as the table of refused fields shows. Here
    // the field is disabled, so the update raises no message and writes back the same 0 that was
    // read.
    camera->setItem('X', {0});
    window->bGetParametersClick();
    ASSERT_FALSE(window->editSendMailNum->isEnabled());  // no mail after a trigger
    camera->clearLog();
    window->bSetParametersClick();
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(writes('X'), (std::vector<Bytes>{{0}}));
}

TEST_F(Commands, ServiceModeUpdateWritesTheMacAndStepsTheCounterUntilItRunsOut)
{
    ServiceMode = true;
    const QString mac[] = {"02", "A7", "5C", "00", "00", "99"};
    for (size_t i = 0; i < 6; ++i)
        window->editMACAddr[i]->setText(mac[i]);
    window->bSetParametersClick();
    // The address goes out as typed, and the counter is stepped after the write: 00 99 becomes 01
    // 00 in the last two fields, while the status text names the address just recorded.
    EXPECT_EQ(writes('k'), (std::vector<Bytes>{{0x02, 0xA7, 0x5C, 0x00, 0x00, 0x99}}));
    EXPECT_EQ(window->StatusText(), "MAC Address - 0x02A75C000099 already recorded.");
    EXPECT_EQ(window->editMACAddr[4]->text(), "01");
    EXPECT_EQ(window->editMACAddr[5]->text(), "00");

    // With 99 99 99 the step carries out of the last two octets, and the fourth cannot go above
    // 99. It keeps its 99 while the fifth returns to 00, and the message reports that the range
    // has run out.
    for (size_t i = 3; i < 6; ++i)
        window->editMACAddr[i]->setText("99");
    script.answer(Answer::Ok);
    window->bSetParametersClick();
    EXPECT_EQ(script.messages(), QStringList{QString::fromUtf8("MAC Address 錯誤!")});
    EXPECT_EQ(window->editMACAddr[3]->text(), "99");
    EXPECT_EQ(window->editMACAddr[4]->text(), "00");

    // The next address would repeat one already programmed: refused.
    settle();
    camera->clearLog();
    script.answer(Answer::Ok);
    window->bSetParametersClick();
    EXPECT_EQ(script.messages().size(), 2);
    EXPECT_TRUE(allCodes().empty());

    // Lowering the fourth octet to 98 is enough to be accepted again, and 98 00 00 is written.
    window->editMACAddr[3]->setText("98");
    window->bSetParametersClick();
    EXPECT_EQ(writes('k'), (std::vector<Bytes>{{0x02, 0xA7, 0x5C, 0x98, 0x00, 0x00}}));
}

TEST_F(Commands, RebootFromTheMenuAsksAndCountsDownInRealTime)
{
    // Cancelling the question must leave the camera untouched, so the log stays empty.
    script.answer(Answer::Cancel);
    window->miSystemReset->trigger();
    EXPECT_EQ(script.messages(), QStringList{"Restart Device Confirmation!"});
    EXPECT_TRUE(allCodes().empty());

    QStringList shown;
    // Notes the text and then really waits, so the camera goes through the reboot in real time.
    window->Sleep = [&](int ms) {
        shown << window->StatusText();
        plainSleep(ms);
    };
    script.answer(Answer::Ok);
    window->miSystemReset->trigger();
    EXPECT_EQ(allCodes(), "j");
    // Three pauses, not five: there is no update before the reboot and no new rate to reopen the
    // port at.
    EXPECT_EQ(shown, (QStringList{"Please Wait...3 Second !", "Please Wait...2 Second !", "Please Wait...1 Second !"}));
    EXPECT_EQ(window->StatusText(), "Reboot Device OK !");
    EXPECT_TRUE(commandsEnabled());
}

TEST_F(Commands, ABaudChoiceWritesTheRateAndReopensOnlyWhenTheCameraTookIt)
{
    // Shortens each wait to 100 ms but does not skip it, leaving the camera some time to change
    // its rate.
    window->Sleep = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    const int before = window->cbBaudRate->currentIndex();
    ASSERT_EQ(before, 11);

    // Refused before the first read has finished.
    window->FormReady = 0;
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the signal is emitted by hand after it.
    window->cbBaudRate->setCurrentIndex(10);
    emit window->cbBaudRate->activated(10);
    EXPECT_TRUE(allCodes().empty());
    window->FormReady = 1;

    // A write the camera never gets: it listens at another rate meanwhile.
    camera->setRate(57600);
    window->cbBaudRate->setCurrentIndex(9);
    emit window->cbBaudRate->activated(9);
    camera->setRate(115200);
    EXPECT_EQ(window->StatusText(), "UpdateCom Port Baud RateFailed !");
    // The box returns from 9 to the entry it showed before this choice, which is the 10 left by
    // the refused attempt above.
    EXPECT_EQ(window->cbBaudRate->currentIndex(), 10);
    EXPECT_EQ(window->ApdComPort1.baud(), 115200);

    window->cbBaudRate->setCurrentIndex(10);
    emit window->cbBaudRate->activated(10);
    // The item holds the index of the entry and not the rate: entry 10 goes out as the byte 10,
    // and the port then reopens at 57600.
    EXPECT_EQ(writes('{').back(), Bytes{10});
    EXPECT_EQ(window->StatusText(), "Change Baud Rate Successful !");
    EXPECT_EQ(window->ApdComPort1.baud(), 57600);
    EXPECT_FALSE(window->TransferBusy);
    camera->clearLog();
    // A full read at the new rate shows that both ends made the change.
    window->bGetParametersClick();
    EXPECT_EQ(window->StatusText(), "Read Successfully.");
}

TEST_F(Commands, AFailedWriteOfTheShownBaudEntryKeepsIt)
{
    ASSERT_EQ(window->cbBaudRate->currentIndex(), 11);  // as the read found it
    camera->addFaults({SerialFault::Silent});
    // Choosing the entry already shown also sends a write. When it fails there is no other entry
    // to go back to, so 11 has to stay.
    emit window->cbBaudRate->activated(11);
    EXPECT_EQ(window->StatusText(), "UpdateCom Port Baud RateFailed !");
    EXPECT_EQ(window->cbBaudRate->currentIndex(), 11);
    // The next update sends the index again, which shows that 11 is also what the window would
    // write, not just what the box displays.
    window->bSetParametersClick();
    EXPECT_EQ(writes('{').back(), Bytes{11});
}

TEST_F(Commands, TheTriggerOutputButtonWritesItsStateEachClick)
{
    // Starting from the unchecked state fixes the order of the values: the first click writes 1,
    // the second 0.
    window->sbTO->setChecked(false);
    window->sbTO->click();
    window->sbTO->click();
    EXPECT_EQ(writes(']'), (std::vector<Bytes>{{1}, {0}}));
    EXPECT_EQ(window->StatusText(), "");
    // During a transfer a click must not put a request between those already running, so the count
    // of writes stays at two.
    window->TransferBusy = true;
    window->sbTO->click();
    EXPECT_EQ(writes(']').size(), 2u);
    window->TransferBusy = false;
}

TEST_F(Commands, ThePictureViewerRunsInImageModeAndHandsTheDataEventBack)
{
    int viewerBytes = 0;
    // Registered before the click, because the handler does not return until the viewer is closed;
    // the checks inside run while the viewer is open.
    script.modal([&](QDialog* d) {
        auto* viewer = dynamic_cast<TformGetImage*>(d);
        ASSERT_NE(viewer, nullptr);
        // Image mode is already on when the viewer opens; the matching 0 is checked after it has
        // closed.
        EXPECT_EQ(writes('_'), (std::vector<Bytes>{{1}}));
        // The camera sends in order: once the end marker it sends now ends a
        // frame, the image mode's acknowledgement has come and gone.
        camera->send({'+', '-', '*', '/'});
        ASSERT_TRUE(platform::pumpUntil([&] { return viewer->FramesRead == 1; }, 2000));
        // The viewer's data event counts what it collects in panel 2.
        const int before = viewer->PanelText(2).toInt();
        camera->send({1, 2, 3});
        platform::pumpUntil([&] { return viewer->PanelText(2).toInt() >= before + 3; }, 2000);
        // The difference is taken because the panel may already count bytes from before the frame
        // ended.
        viewerBytes = viewer->PanelText(2).toInt() - before;
        d->reject();
    });
    window->miGetImageClick();
    EXPECT_EQ(viewerBytes, 3);
    EXPECT_EQ(writes('_'), (std::vector<Bytes>{{1}, {0}}));

    // The main window's handler is back: idle data is dropped.
    camera->send({4, 5});
    platform::pumpFor(100);
    EXPECT_EQ(window->ApdComPort1.InBuffUsed(), 0);
}

TEST_F(Commands, ConfigureOpensTheModelsAdjustmentWindowWithTheMainWindowHidden)
{
    // Models 2 and 5 have an adjustment window, model 0 has none. In all three rows image mode is
    // switched on and off again.
    const struct {
        int model;
        const char* window;
    } rows[] = {{2, "serialsetup::TformAdjOV7620"}, {5, "serialsetup::TformAdjTW9903"}, {0, nullptr}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.model);
        start(r.model);
        ASSERT_TRUE(IdentifyDevice(*window));
        window->show();
        camera->clearLog();
        bool hiddenMeanwhile = false;
        // The prompts of earlier rows stay in the script, so the row without a window compares
        // with this count and not with zero.
        const size_t promptsBefore = script.prompts().size();
        if (r.window)
            script.modal([&](QDialog* d) {
                // Has to be noted while the dialog is open, since the main window is shown again
                // by the time the click returns.
                hiddenMeanwhile = window->isHidden();
                EXPECT_EQ(writes('_'), (std::vector<Bytes>{{1}}));
                d->reject();
            });
        window->bAdjustImageClick();
        if (r.window) {
            ASSERT_FALSE(script.prompts().empty());
            EXPECT_EQ(script.prompts().back().text, r.window);
            EXPECT_TRUE(hiddenMeanwhile);
            EXPECT_EQ(writes('_'), (std::vector<Bytes>{{1}, {0}}));
        } else {
            // No window between them: the flush right after the first
            // command must not drop it on its way.
            EXPECT_EQ(writes('_'), (std::vector<Bytes>{{1}, {0}}));
            EXPECT_EQ(script.prompts().size(), promptsBefore);
        }
        EXPECT_FALSE(window->isHidden());
        // The windows read their registers back; nothing but image mode is written.
        EXPECT_EQ(codes('W').find_first_not_of('_'), std::string::npos);
        EXPECT_FALSE(camera->imageMode());
        window->hide();
    }
}

TEST_F(Commands, IdleDataIsDroppedOnlyWhileNoTransferRuns)
{
    // Stands for a running transfer, whose reply bytes must stay in the buffer until the transfer
    // reads them.
    window->TransferBusy = true;
    camera->send({1, 2, 3});
    platform::pumpUntil([&] { return window->ApdComPort1.InBuffUsed() == 3; }, 2000);
    EXPECT_EQ(window->ApdComPort1.InBuffUsed(), 3);
    window->TransferBusy = false;
    // One more byte sets off the handler, which then empties the whole buffer, including the three
    // bytes held back before.
    camera->send({4});
    platform::pumpUntil([&] { return window->ApdComPort1.InBuffUsed() == 0; }, 2000);
    EXPECT_EQ(window->ApdComPort1.InBuffUsed(), 0);
}

TEST_F(Commands, DestroyingTheWindowLeavesImageModeBeforeThePortCloses)
{
    // The camera outlives the window, so its log can still be read after the window is gone. The
    // request can get there only if it is sent while the port is open.
    window.reset();
    EXPECT_EQ(allCodes(), "_");
    // The value after the code is 0, which switches image mode off, and a carriage return ends the
    // request.
    EXPECT_EQ(camera->requests().back().bytes, (Bytes{'A', 'T', '+', 'W', '_', 0, 0, 0, 0x0D}));
    EXPECT_FALSE(camera->imageMode());
}

TEST_F(Commands, ClosingDuringATransferEndsItsWaits)
{
    // The first request is answered and the second is not, so the read is sitting in a wait when
    // the window closes.
    camera->addFaults({SerialFault::None, SerialFault::Silent});
    platform::ComPort::setTickMs(55);
    // The timer can fire only because the wait keeps processing events. With a tick of 55 ms, the
    // close at 100 ms falls inside the wait for the silent reply.
    QTimer::singleShot(100, window.get(), [&] { window->close(); });
    window->bGetParametersClick();
    EXPECT_TRUE(platform::terminating());
    EXPECT_FALSE(window->TransferBusy);
    // The wait that was cut short counts as a failed item, so the command ends by its normal
    // failure path and clears the busy flag.
    EXPECT_EQ(window->StatusText(), "ReadFirmware VersionFailed !");
}

TEST(WaitBanner, IsASmallFramelessRedBannerThatBlinks)
{
    // Declared before the banner so that it is destroyed after it; a banner still alive when its
    // parent goes would be deleted by the parent.
    QWidget owner;
    TformWait banner(&owner);
    EXPECT_EQ(banner.size(), QSize(308, 21));
    EXPECT_TRUE(banner.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(banner.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(banner.labelWait->font().bold());
    EXPECT_EQ(banner.labelWait->font().pixelSize(), 16);
    EXPECT_EQ(banner.labelWait->palette().color(QPalette::WindowText), QColor(Qt::red));
    banner.show();
    EXPECT_EQ(banner.labelWait->text(), "Reading Data Please Wait...");
    EXPECT_TRUE(banner.Timer1.isActive());
    EXPECT_EQ(banner.Timer1.interval(), 200);
    const QString first = banner.labelWait->text();
    // The handler is called directly, so the blinking is checked without waiting for the 200 ms
    // timer; two calls must give two different texts.
    banner.Timer1Timer();
    const QString second = banner.labelWait->text();
    banner.Timer1Timer();
    EXPECT_NE(first + second, QString());
    EXPECT_NE(second, banner.labelWait->text());
    // Only the letters show, with or without a compositor to honour the
    // transparent background: the window is cut to them, and to nothing
    // while the text is blank.
    for (int tick = 0; tick < 2; ++tick) {
        // The loop runs twice to meet both phases, the words and the blank. The region is cut to
        // the banner's rectangle, since a mask may reach beyond it.
        const QRegion seen = banner.mask().intersected(banner.rect());
        if (banner.labelWait->text().isEmpty()) {
            EXPECT_TRUE(seen.isEmpty());
        } else {
            EXPECT_FALSE(seen.isEmpty());
            // These points are opposite corners of the 308 by 21 banner, where no letter is drawn.
            EXPECT_FALSE(seen.contains(QPoint(0, 0)));
            EXPECT_FALSE(seen.contains(QPoint(307, 20)));
            EXPECT_NE(seen, QRegion(banner.rect()));
        }
        banner.Timer1Timer();
    }
}

namespace {

// The shown window's start-up against a camera at 115200.
class StartUp : public ::testing::Test {
protected:
    // The window member already exists when this body runs, but its start-up waits until it is
    // shown, so the port name and the scripted dialog are still in time. The dialog for the port
    // is accepted by clicking its OK button.
    StartUp()
    {
        qputenv("KESTRO_SERIAL_PORTS", QByteArray::fromStdString(camera.path()));
        window.DrainMs = 0;
        script.modal([](QDialog* d) { static_cast<TdlgComSetup*>(d)->bOk->click(); });
    }
    // The environment variable, the tick and the terminate flag belong to the whole process and
    // would otherwise reach the tests that follow.
    ~StartUp() override
    {
        qunsetenv("KESTRO_SERIAL_PORTS");
        platform::ComPort::setTickMs(55);
        platform::clearTerminate();
    }
    // Start-up runs from the event loop, so events are pumped until the window is ready or the
    // program is ending. The second wait is for prompts that appear after that point: one for the
    // port dialog, two when an error message follows it.
    void showAndWait(int prompts)
    {
        window.show();
        // Bounds only: a loaded machine takes most of them.
        platform::pumpUntil([&] { return window.FormReady == 1 || platform::terminating(); }, 120000);
        platform::pumpUntil([&] { return int(script.prompts().size()) >= prompts; }, 10000);
    }

    // The order matters: the guard points to the script and so comes after it, and the window
    // comes last so that it is destroyed first, while the camera and the script still exist for
    // its closing requests.
    testsupport::FakeSerialCamera camera;
    testsupport::ScriptedInteraction script;
    testsupport::ScopedInteraction guard{&script};
    TformMain window;
};

}  // namespace

TEST_F(StartUp, IdentifiesReadsEverythingAndIsReady)
{
    // The zeros fill up the item and must not reach the edit field, which shows just "cam".
    camera.setItem('p', {'c', 'a', 'm', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    camera.setItem('X', {5});
    showAndWait(1);
    EXPECT_FALSE(platform::terminating());
    EXPECT_EQ(window.StatusText(), "Read Successfully.");
    EXPECT_EQ(window.editCameraName->text(), "cam");
    EXPECT_EQ(window.FormReady, 1);
    EXPECT_FALSE(window.TransferBusy);
    EXPECT_TRUE(window.Timer1.isActive());
    EXPECT_EQ(window.pcSetting->currentIndex(), 0);
    EXPECT_EQ(window.windowTitle(), "ZorovaZAV Setup");

    // The port dialog has used up its own scripted reply, so the message from the about command
    // needs another.
    script.answer(Answer::Ok);
    window.miAboutClick();
    EXPECT_EQ(script.messages().back(),
              "ZorovaZAV Setup Version" + QString::fromStdString(platform::programVersion()));
}

TEST_F(StartUp, AnUnansweredIdentificationSaysErrorAndEndsWithAFailureStatus)
{
    camera.addFaults({SerialFault::None, SerialFault::Silent});  // the probe, then the identity
    script.answer(Answer::Ok);
    showAndWait(2);
    // The port dialog counts as a prompt but not as a message, so two prompts leave a single
    // message here.
    EXPECT_EQ(script.messages(), QStringList{"Error !"});
    EXPECT_TRUE(platform::terminating());
    // A status other than 0 lets whoever started the program tell this ending from a normal close.
    EXPECT_NE(window.exitCode(), 0);
    EXPECT_EQ(window.StatusText(), "");
}
