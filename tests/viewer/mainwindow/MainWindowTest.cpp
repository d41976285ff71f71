/*
 * Builds the viewer's real main window against a prepared environment and checks start-up, port
 * choice, closing, receiving, captions and panel docking. Constructing the window already reads
 * settings, takes markers, binds both UDP sockets and may open dialogs, so a test sets up files,
 * taken ports and scripted answers before calling start(). Scripted answers are used up in the
 * order the prompts appear, and the recorded prompts are compared afterwards. Marker checks ask
 * whether another process could take a name, which tells what this viewer holds. The window has to
 * go before the global markers are dropped.
 */
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "platform/Marker.h"
#include "platform/UdpSocket.h"
#include "tests/support/FakeCamera.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/LocalPorts.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/ScreenLayout.h"
#include "viewer/mainwindow/TdlgPassWord.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/mainwindow/TfrmPort.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/panels/TForm9903.h"
#include "viewer/panels/TFormAbout.h"
#include "viewer/panels/TFormDuskhare.h"
#include "viewer/panels/TSwitchForm.h"

using platform::Answer;
using platform::Marker;
using testsupport::FakeCamera;
using testsupport::FreeUdpPort;
using testsupport::MarkerHolder;
using testsupport::OtherProcessCanTake;
using testsupport::T;
using testsupport::ViewerTestEnvironment;
using namespace viewer::link;
using namespace viewer::mainwindow;
using namespace viewer::panels;

namespace {

// Texts 142 and 143 enclose the number, so comparing with the whole string also proves that the
// right port is named.
QString portTakenMessage(int port)
{
    return T(142) + QString::number(port) + T(143);
}

// Answers the local-port dialog with `port`, ticking "Set as Default Port
// No." when asked.
std::function<void(QDialog*)> choosePort(int port, bool asDefault = false)
{
    // Both values are captured by copy because the function runs later, when the dialog opens, and
    // choosePort has returned by then.
    return [port, asDefault](QDialog* d) {
        auto* dialog = qobject_cast<TfrmPort*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->editPort->setText(QString::number(port));
        dialog->cbDefault->setChecked(asDefault);
        // Calls the OK handler itself, so the dialog's own acceptance of the typed port runs
        // instead of being bypassed.
        dialog->btnOkClick();
    };
}

// Ends the dialog without a choice. Tests of a refused port need it last, because the dialog opens
// again after the message.
void cancelDialog(QDialog* d)
{
    d->reject();
}

class MainWindow : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, which allows the window to be ended first
    // and the global markers after it.
    ~MainWindow() override
    {
        viewer.reset();
        // The markers are held by globals, not by the fixture; they are dropped here so that the
        // next test starts without them.
        InstanceMutex.reset();
        PortMutex.reset();
    }

    // Runs the whole start-up inside the constructor and returns a reference the fixture still
    // owns. After viewer.reset() that reference dangles, so tests that end the window early look
    // at files or counters from then on.
    TformServer& start()
    {
        viewer = std::make_unique<TformServer>();
        // Set after construction: it counts the requests to end the program that closing makes, so
        // the test process itself keeps running.
        viewer->RequestTerminate = [this] { ++terminateRequests; };
        return *viewer;
    }

    // Declared before the window and therefore destroyed after it, so folders and settings still
    // exist while the window writes its last state.
    ViewerTestEnvironment env;
    std::unique_ptr<TformServer> viewer;
    int terminateRequests = 0;
};

// ---------------------------------------------------------------- start-up

TEST_F(MainWindow, FirstViewerListensOnTheStartPortsAndHoldsBothMarkers)
{
    TformServer& w = start();
    EXPECT_TRUE(env.script.prompts().empty());
    EXPECT_TRUE(w.FirstInstance);
    EXPECT_EQ(w.udpServer1->localPort(), env.alarmPort);
    EXPECT_TRUE(w.udpServer1->isBound());
    EXPECT_EQ(w.udpServer->localPort(), env.viewingPort);
    EXPECT_TRUE(w.udpServer->isBound());
    EXPECT_EQ(w.IncomingPort, env.viewingPort);
    // Two markers are held: the plain name for the first viewer, and the name with the viewing
    // port appended, so port 5000 would give "Kestro5000".
    EXPECT_FALSE(OtherProcessCanTake("Kestro"));
    EXPECT_FALSE(OtherProcessCanTake(QString("Kestro%1").arg(env.viewingPort)));

    EXPECT_EQ(formServer, &w);
    ASSERT_NE(dlgPassWord, nullptr);
    EXPECT_EQ(dlgPassWord->parent(), &w);
    // The text "0", not an empty string, stands for having no camera.
    EXPECT_EQ(w.ConnectedHost, "0");
    EXPECT_EQ(w.SenderHost, "0");
    EXPECT_EQ(w.MotionIconState, 3);
    EXPECT_TRUE(w.EarlyServerFirmware);
    EXPECT_FALSE(w.tbRecord->isEnabled());
    EXPECT_FALSE(w.tbDisconnect->isEnabled());
    EXPECT_FALSE(w.tbSetup->isEnabled());
    EXPECT_TRUE(w.mmKestroFormat->isChecked());
    EXPECT_TRUE(std::filesystem::is_directory(env.programDir() / "Image"));
    // The connect countdown's timer runs from the start; the picture timer
    // and the device-information keep-alive wait for a camera.
    EXPECT_TRUE(w.timerMsg->isActive());
    EXPECT_EQ(w.timerMsg->interval(), 1000);
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_FALSE(w.CheckTimer->isActive());
    EXPECT_EQ(w.CheckTimer->interval(), 1000);
}

TEST_F(MainWindow, SecondViewerTakesTheSecondAlarmPortAndARandomViewingPort)
{
    // Taking the plain marker before the window exists is what makes this viewer a further one.
    MarkerHolder first("Kestro");
    ASSERT_TRUE(first.held);
    TformServer& w = start();

    EXPECT_TRUE(env.script.prompts().empty());  // no port message
    EXPECT_FALSE(w.FirstInstance);
    EXPECT_EQ(w.IncomingPort, 0);  // "Port" is not read
    EXPECT_EQ(w.udpServer1->localPort(), env.secondAlarmPort);
    EXPECT_TRUE(w.udpServer->isBound());
    EXPECT_GE(w.udpServer->localPort(), 1000);
    EXPECT_LE(w.udpServer->localPort(), 32767);
    EXPECT_NE(w.udpServer->localPort(), env.viewingPort);
    // A randomly drawn viewing port gets no marker of its own.
    EXPECT_EQ(PortMutex, nullptr);
}

TEST_F(MainWindow, TheWindowOpensAtTheNarrowLayoutAndTabGoesToTheBookmarksPastTheToolBar)
{
    TformServer& w = start();
    // Keyboard focus needs an active window, so the test waits for activation before it looks at
    // the focus widget.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Before any picture: the layout of the size the viewer asks for first,
    // frame included.
    const auto layout = LayoutFor(true, '0', false);
    // The layout comes back as an optional value; without this check the next line could
    // dereference an empty one.
    ASSERT_TRUE(layout);
    EXPECT_EQ(w.frameGeometry().size(), layout->Form);

    // The first stop of Tab is the bookmark list, and going round the
    // window never lands on a tool bar button.
    EXPECT_EQ(QApplication::focusWidget(), w.lvCam);
    for (int i = 0; i < 40; ++i) {
        // Each key goes to whichever widget has the focus at that moment, so the loop follows the
        // real tab order. The null check below stops it before a key would be sent to no widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        EXPECT_FALSE(w.ToolBar1->isAncestorOf(now)) << now->objectName().toStdString();
    }
}

TEST_F(MainWindow, AMarkerFolderThatCannotBeUsedIsReported)
{
    // Open to others, the folder could let another user fake markers.
    std::filesystem::permissions(env.markers(), std::filesystem::perms::owner_all |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::replace);
    // Queued before start(), because the message appears while the constructor is still running.
    env.script.answer(Answer::Ok);
    TformServer& w = start();
    ASSERT_EQ(env.script.prompts().size(), 1u);
    // The message has to name the folder, otherwise the user could not tell which one to correct.
    EXPECT_TRUE(env.script.prompts()[0].text.contains(QString::fromStdString(env.markers().string())));
    EXPECT_EQ(env.script.prompts()[0].title, T(369));
    // It runs on as a further viewer.
    EXPECT_FALSE(w.FirstInstance);
    EXPECT_TRUE(w.udpServer->isBound());
}

TEST(SecondViewerPort, DrawsStayInRangeAndSpreadOverIt)
{
    // glibc's rand() alone gives numbers far above 32767; the draw keeps to
    // 1000..32767 and reaches both ends of it.
    SecondViewerPortDraw draw;
    // The starting values lie outside the range on the opposite sides, so the first draw replaces
    // both.
    int low = 65535, high = 0;
    for (int i = 0; i < 20000; ++i) {
        const int port = draw.next();
        ASSERT_GE(port, 1000);
        ASSERT_LE(port, 32767);
        low = std::min(low, port);
        high = std::max(high, port);
    }
    // The range holds 31768 numbers, so an even spread puts about 63 of the 20000 draws (20000 *
    // 100 / 31768) into the lowest hundred and as many into the highest. Missing either end by
    // chance is practically impossible.
    EXPECT_LT(low, 1100);
    EXPECT_GT(high, 32667);
}

TEST_F(MainWindow, AViewingPortHeldByAnotherViewerAsksForAnotherPort)
{
    // Just the marker is taken here, no socket is bound, so the refusal comes from the marker and
    // not from a failed bind.
    MarkerHolder other(QString("Kestro%1").arg(env.viewingPort));
    ASSERT_TRUE(other.held);
    const uint16_t chosen = FreeUdpPort();
    // The message comes first and the port dialog second; the script has to list them in that
    // order.
    env.script.answer(Answer::Ok).modal(choosePort(chosen));
    TformServer& w = start();

    ASSERT_EQ(env.script.prompts().size(), 2u);
    EXPECT_EQ(env.script.prompts()[0].text, portTakenMessage(env.viewingPort));
    EXPECT_EQ(env.script.prompts()[0].title, T(369));
    EXPECT_EQ(env.script.prompts()[1].kind, testsupport::ScriptedInteraction::Kind::Modal);
    // The viewer goes on, on the port chosen.
    EXPECT_EQ(w.udpServer->localPort(), chosen);
    EXPECT_TRUE(w.udpServer->isBound());
    // The replacement port is marked in turn, so a later viewer is refused it as well.
    EXPECT_FALSE(OtherProcessCanTake(QString("Kestro%1").arg(chosen)));
}

TEST_F(MainWindow, ATakenViewingPortIsNamedAndTheLocalPortDialogOpens)
{
    // The opposite case to a held marker: the port is bound exclusively without any marker, so the
    // viewer finds out when its own bind fails.
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, env.viewingPort, QUdpSocket::DontShareAddress));
    QString offered;
    // Capturing by reference works because the dialog opens and closes within start(), while these
    // locals are alive. The offered text is copied out before the dialog is cancelled.
    env.script.answer(Answer::Ok).modal([&](QDialog* d) {
        offered = static_cast<TfrmPort*>(d)->editPort->text();
        cancelDialog(d);
    });
    TformServer& w = start();

    ASSERT_EQ(env.script.prompts().size(), 2u);
    EXPECT_TRUE(env.script.prompts()[0].text.contains(QString::number(env.viewingPort)));
    // The dialog starts from the port the viewer meant to use.
    EXPECT_EQ(offered, QString::number(env.viewingPort));
    EXPECT_FALSE(w.udpServer->isBound());
    EXPECT_TRUE(w.udpServer1->isBound());  // the viewer runs on
    // The port it could not use is not marked as its own.
    EXPECT_TRUE(OtherProcessCanTake(QString("Kestro%1").arg(env.viewingPort)));
}

TEST_F(MainWindow, ATakenAlarmPortIsNamedAndTheViewerRunsWithoutIt)
{
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, env.alarmPort, QUdpSocket::DontShareAddress));
    env.script.answer(Answer::Ok);
    TformServer& w = start();

    // One prompt and no dialog follows: a taken alarm port is reported, but no other one is asked
    // for.
    ASSERT_EQ(env.script.prompts().size(), 1u);
    EXPECT_TRUE(env.script.prompts()[0].text.contains(QString::number(env.alarmPort)));
    EXPECT_FALSE(w.udpServer1->isBound());
    EXPECT_TRUE(w.udpServer->isBound());
    EXPECT_EQ(w.udpServer->localPort(), env.viewingPort);
}

TEST_F(MainWindow, SettingsAreReadAtStartAndWrittenWhenTheWindowGoes)
{
    // "Mine" is a key the viewer does not use, there to show that writing keeps foreign entries.
    // "Use AVI=3" shows that a number other than 1 also counts as on.
    env.writeSettings("[Setup]\nPort=" + std::to_string(env.viewingPort) +
                      "\nRecording Time=45\nWave Time=12\nUse AVI=3\nMine=kept\n"
                      "[Info Server Setup]\nSearch By=1\nSearch Item=Harbour\n");
    TformServer& w = start();
    EXPECT_EQ(w.RecordingTime, 45);
    EXPECT_EQ(AlarmPlayTime, 12);
    EXPECT_TRUE(w.UseAviFormat);
    EXPECT_TRUE(w.mmAVI->isChecked());
    EXPECT_EQ(w.cbSearchMethod->currentIndex(), 1);
    EXPECT_EQ(w.editSearch->text(), "Harbour");
    // "Search By=1" searches by text, so the edit field is shown and the category list hidden.
    EXPECT_FALSE(w.editSearch->isHidden());
    EXPECT_TRUE(w.cbCategoryItem->isHidden());

    w.RecordingTime = 60;
    w.editSearch->setText("Quay");
    // Destroying the window writes the settings, so the file is opened only after this.
    viewer.reset();

    const platform::IniFile ini(env.settingsFile());
    EXPECT_EQ(ini.readString("Setup", "Recording Time"), "60");
    // The 3 read at the start comes back as 1, because what is kept in between is a yes or no.
    EXPECT_EQ(ini.readString("Setup", "Use AVI"), "1");
    // The default "x" tells a missing key from an empty one: an empty result proves that the key
    // was written with no value.
    EXPECT_EQ(ini.readString("Setup", "File Name", "x"), "");
    EXPECT_EQ(ini.readString("Setup", "Mine"), "kept");
    EXPECT_EQ(ini.readString("Setup", "Port"), std::to_string(env.viewingPort));
    EXPECT_EQ(ini.readString("Info Server Setup", "Search Item"), "Quay");
    EXPECT_EQ(ini.readString("Info Server Setup", "Info Server"), "-1");  // no directory entries
}

TEST_F(MainWindow, AStoredSearchTextLongerThanCanBeTypedIsKeptWhole)
{
    const std::string text = "Harbour and quay cameras north";  // 30 characters
    env.writeSettings("[Setup]\nPort=" + std::to_string(env.viewingPort) +
                      "\n[Info Server Setup]\nSearch By=2\nSearch Item=" + text + "\n");
    TformServer& w = start();
    // A QLineEdit with a maximum length also cuts text set by code, so the stored text must get in
    // without that limit in force; otherwise the shortened text would be written back on exit.
    EXPECT_EQ(w.editSearch->text().toStdString(), text);
    viewer.reset();
    EXPECT_EQ(platform::IniFile(env.settingsFile()).readString("Info Server Setup", "Search Item"),
              text);
}

TEST_F(MainWindow, ATypedSearchTextStopsAt23Characters)
{
    TformServer& w = start();
    // Keys arrive one at a time as from a user; of the 30 characters the last seven, "s north",
    // are refused.
    QTest::keyClicks(w.editSearch, "Harbour and quay cameras north");
    EXPECT_EQ(w.editSearch->text(), "Harbour and quay camera");
}

// ---------------------------------------------------------- incoming port

TEST_F(MainWindow, SetPortMovesTheViewingSocketAndKeepsTheOldPortMarked)
{
    TformServer& w = start();
    const uint16_t second = FreeUdpPort();
    env.script.modal(choosePort(second));
    // The dialog runs within this call, so its script must be queued before and the result can be
    // checked right after.
    w.mmSetPortClick();
    EXPECT_EQ(w.udpServer->localPort(), second);
    EXPECT_TRUE(w.udpServer->isBound());
    EXPECT_FALSE(OtherProcessCanTake(QString("Kestro%1").arg(second)));
    // Not ticked as default: the stored port stays.
    EXPECT_EQ(platform::IniFile(env.settingsFile()).readString("Setup", "Port"),
              std::to_string(env.viewingPort));

    // Back to the first port is refused: its marker still exists.
    env.script.modal(choosePort(env.viewingPort)).answer(Answer::Ok).modal(cancelDialog);
    w.mmSetPortClick();
    // messages() lists the message texts without the dialogs, so exactly one message was shown
    // between the two dialogs.
    EXPECT_EQ(env.script.messages(), QStringList{portTakenMessage(env.viewingPort)});
    EXPECT_EQ(w.udpServer->localPort(), second);
    EXPECT_FALSE(OtherProcessCanTake(QString("Kestro%1").arg(env.viewingPort)));
}

TEST_F(MainWindow, SetPortRefusesThePortInUseAndCancelKeepsIt)
{
    TformServer& w = start();
    // Three steps: the dialog picks the port already in use, the message refuses it, and the
    // dialog that opens again is cancelled.
    env.script.modal(choosePort(env.viewingPort)).answer(Answer::Ok).modal(cancelDialog);
    w.mmSetPortClick();
    ASSERT_EQ(env.script.prompts().size(), 3u);
    EXPECT_EQ(env.script.prompts()[1].text, portTakenMessage(env.viewingPort));
    EXPECT_EQ(env.script.prompts()[1].title, T(369));
    EXPECT_EQ(w.udpServer->localPort(), env.viewingPort);
    EXPECT_TRUE(w.udpServer->isBound());
}

TEST_F(MainWindow, SetPortAsDefaultWritesOnlyThePort)
{
    env.writeSettings("[Setup]\nPort=" + std::to_string(env.viewingPort) + "\nRecording Time=45\n");
    TformServer& w = start();
    const uint16_t chosen = FreeUdpPort();
    env.script.modal(choosePort(chosen, true));
    w.mmSetPortClick();
    // The window is still alive here, so the port must have been written on OK and not merely at
    // exit.
    const platform::IniFile ini(env.settingsFile());
    EXPECT_EQ(ini.readString("Setup", "Port"), std::to_string(chosen));
    EXPECT_EQ(ini.readString("Setup", "Recording Time"), "45");
    // With the default box ticked the value in memory follows the file; a stale one could bring
    // the old port back later.
    EXPECT_EQ(w.IncomingPort, chosen);
}

TEST_F(MainWindow, SetPortToAPortThatCannotBeBoundStaysOnTheOldOne)
{
    TformServer& w = start();
    // The number is fetched while free and then bound exclusively, so no marker exists for it and
    // the bind is what fails.
    const uint16_t busy = FreeUdpPort();
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, busy, QUdpSocket::DontShareAddress));
    env.script.modal(choosePort(busy)).answer(Answer::Ok).modal(cancelDialog);
    w.mmSetPortClick();
    ASSERT_EQ(env.script.prompts().size(), 3u);
    EXPECT_TRUE(env.script.prompts()[1].text.contains(QString::number(busy)));
    // The old socket has to survive the failed attempt, or the viewer would be left without a
    // viewing port after a cancel.
    EXPECT_EQ(w.udpServer->localPort(), env.viewingPort);
    EXPECT_TRUE(w.udpServer->isBound());
    // A marker for a port that could not be bound must not stay behind, as it would keep other
    // viewers off that port.
    EXPECT_TRUE(OtherProcessCanTake(QString("Kestro%1").arg(busy)));
}

TEST_F(MainWindow, SetPortLogsOutOfTheConnectedCameraFirst)
{
    FakeCamera camera;
    TformServer& w = start();
    // The connected state is set by hand, without a login exchange, so the logout is the one
    // request the test waits for.
    w.ConnectedHost = QString::fromStdString(camera.address());
    w.ConnectedPort = camera.port();
    // The last datagram came from elsewhere; the logout still goes to the
    // camera's own port.
    w.SenderPort = camera.port() + 1;
    w.LoggedIn = true;
    // The dialog is cancelled and the logout is expected all the same: it does not depend on a new
    // port being chosen.
    env.script.modal(cancelDialog);
    w.mmSetPortClick();
    ASSERT_TRUE(camera.waitForRequests(1, Kind::LogoutRequest, {}, 5000));
    const auto logout = camera.received(Kind::LogoutRequest).front();
    EXPECT_EQ(logout.data.size(), 32u);
    EXPECT_EQ(logout.byte(18), 2);
    EXPECT_FALSE(w.LoggedIn);
}

// ----------------------------------------------------------------- closing

TEST_F(MainWindow, ClosingWhileLoggedInLogsOutThenReleasesTheMarkers)
{
    FakeCamera camera;
    TformServer& w = start();
    const uint16_t second = FreeUdpPort();
    env.script.modal(choosePort(second));
    w.mmSetPortClick();  // leaves the first port's marker held
    w.LoggedIn = true;
    w.ConnectedHost = QString::fromStdString(camera.address());
    w.ConnectedPort = camera.port();

    // close() returns true when the close event was accepted; the test while waiting for a stop
    // gets false here.
    EXPECT_TRUE(w.close());
    ASSERT_TRUE(camera.waitForRequests(1, Kind::LogoutRequest, {}, 5000));
    const auto logout = camera.received(Kind::LogoutRequest).front();
    // The whole datagram is compared, so stray contents would show: apart from the two leading
    // bytes, just byte 18 (2) and the last byte, 31 (1), differ from zero.
    EXPECT_EQ(logout.data, (testsupport::Bytes{0x21, 0x4A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(terminateRequests, 1);
    // A viewer started now is the first one again.
    EXPECT_TRUE(OtherProcessCanTake("Kestro"));
    // Both ports used during the run are released, the one left behind as well as the current one.
    EXPECT_TRUE(OtherProcessCanTake(QString("Kestro%1").arg(env.viewingPort)));
    EXPECT_TRUE(OtherProcessCanTake(QString("Kestro%1").arg(second)));
}

TEST_F(MainWindow, ClosingDuringTheStopWaitIsRefusedButTheViewerStillEnds)
{
    TformServer& w = start();
    w.WaitingForStop = true;
    // The window stays because the event is refused, yet the request to end and the release of the
    // markers go ahead.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(terminateRequests, 1);
    EXPECT_TRUE(OtherProcessCanTake("Kestro"));
}

// A recording window's close writes its file's end record.
class RecordingWindowStandIn : public QWidget {
public:
    // The counter is borrowed, so it has to outlive the window; the tests keep it in a local and
    // end the recording or the viewer before returning.
    explicit RecordingWindowStandIn(int* closed) : m_closed(closed) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++*m_closed;
        event->accept();
    }

private:
    int* m_closed;
};

TEST_F(MainWindow, ClosingFinishesEveryRunningAlarmRecording)
{
    TformServer& w = start();
    int closed = 0;
    // Slot 2 is left free on purpose: a loop that stopped at the first unused slot would miss slot
    // 3.
    for (int i : {0, 1, 3}) {
        w.TriggerSlots[i].InUse = true;
        w.TriggerSlots[i].CameraAddress = "10.0.0.9";
        w.TriggerSlots[i].Port = 80 + i;
        w.TriggerSlots[i].Window = new RecordingWindowStandIn(&closed);
    }
    EXPECT_TRUE(w.close());
    EXPECT_EQ(closed, 3);
    // Slots are checked including the ones never used, so each must read as empty and ready for a
    // new recording.
    for (const stRecStatus& slot : w.TriggerSlots) {
        EXPECT_FALSE(slot.InUse);
        EXPECT_TRUE(slot.Window.isNull());
        EXPECT_TRUE(slot.CameraAddress.isEmpty());
    }
}

TEST_F(MainWindow, ARefusedCloseStillFinishesTheRecordingsWhenTheWindowGoes)
{
    TformServer& w = start();
    int closed = 0;
    w.TriggerSlots[2].InUse = true;
    w.TriggerSlots[2].Window = new RecordingWindowStandIn(&closed);
    w.WaitingForStop = true;
    EXPECT_FALSE(w.close());
    EXPECT_EQ(terminateRequests, 1);
    // A refused close leaves the recording running; it is the window's destruction below that
    // finishes it.
    EXPECT_EQ(closed, 0);
    viewer.reset();  // the program ends
    EXPECT_EQ(closed, 1);
}

TEST_F(MainWindow, AFinishedRecordingSlotIsFreedOnePerMessage)
{
    TformServer& w = start();
    int closed = 0;
    for (int i : {1, 2}) {
        w.TriggerSlots[i].InUse = true;
        w.TriggerSlots[i].Done = true;
        w.TriggerSlots[i].Window = new RecordingWindowStandIn(&closed);
    }
    QEvent done(WM_TRIGGER_SLOT_DONE);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the slots can be checked at once. Of the two finished slots the lower one is
    // freed, and the other needs a message of its own.
    QCoreApplication::sendEvent(&w, &done);
    EXPECT_FALSE(w.TriggerSlots[1].InUse);
    EXPECT_TRUE(w.TriggerSlots[2].InUse);
    // A finished recording's window is not closed a second time when the
    // main window goes.
    viewer.reset();
    // Slot 2 is still InUse at this point, so it is its Done flag that keeps its window from being
    // closed.
    EXPECT_EQ(closed, 0);
}

// ------------------------------------------------------------ receiving

TEST_F(MainWindow, TheReceiveHandlerDropsOverlongDatagramsAndZeroesTheBufferFirst)
{
    TformServer& w = start();
    QUdpSocket camera;
    // Left unbound, so it sends from a port of its own. Both sockets use the loopback address, and
    // just the port tells them apart.
    QUdpSocket stranger;
    ASSERT_TRUE(camera.bind(QHostAddress::LocalHost, 0));
    w.ConnectedHost = "127.0.0.1";
    w.ConnectedPort = camera.localPort();
    w.PublishLiveView();
    const auto sendAndWait = [&](QUdpSocket& from, const QByteArray& datagram) {
        // 0xEE occurs in none of the datagrams, so a first byte that is still 0xEE means the
        // handler did not touch the buffer.
        w.IoBuffer.fill(0xEE);
        from.writeDatagram(datagram, QHostAddress::LocalHost, w.udpServer->localPort());
        // Delivery is one queued event per datagram.
        QTest::qWait(50);
        // Ends as soon as the buffer changes. For a dropped datagram it runs the full time, about
        // one second, which gives a late delivery the chance to show up.
        for (int i = 0; i < 100 && w.IoBuffer[0] == 0xEE; ++i)
            QTest::qWait(10);
    };
    QByteArray reply(32, 0x21);
    reply[1] = char(0x91);
    // One byte more than the 992 the buffer checks reach, so this is the shortest overlong
    // datagram, sent by the right camera.
    sendAndWait(camera, QByteArray(993, 0x21));
    EXPECT_EQ(w.IoBuffer[0], 0xEE);  // never read
    EXPECT_EQ(w.IoBuffer[992 - 1], 0xEE);
    // The same bytes are accepted from the camera below, so the sender is the sole reason for
    // dropping them here.
    sendAndWait(stranger, reply);
    EXPECT_EQ(w.IoBuffer[0], 0xEE);  // nobody the window talks to

    sendAndWait(camera, reply);
    EXPECT_EQ(w.IoBuffer[31], 0x21);
    // The reply fills bytes 0 to 31; from byte 32 on the 0xEE pattern must have been replaced by
    // zeros, or later code could read leftovers as data.
    EXPECT_EQ(w.IoBuffer[32], 0);  // nothing of the earlier fill stays
    EXPECT_EQ(w.IoBuffer[991], 0);
}

// ------------------------------------------------------------ the window

TEST_F(MainWindow, AboutShowsTheProgramVersionInAMessage)
{
    TformServer& w = start();
    TFormAbout about;
    env.script.answer(Answer::Ok);
    w.mmAbout->trigger();
    // The macro is joined to the text at compile time, which requires it to be a string literal.
    const QString expected = "Software Version : " KESTRO_PROJECT_VERSION;
    EXPECT_EQ(env.script.messages(), QStringList{expected});
    EXPECT_EQ(w.VersionText, expected);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.windowTitle(), T(65));
}

TEST_F(MainWindow, LanguageTextsGoOntoTheControls)
{
    TformServer& w = start();
    // The test texts carry their own number, so a control given the wrong text fails here instead
    // of matching by accident.
    EXPECT_EQ(w.windowTitle(), T(75));
    EXPECT_EQ(w.mmFile->title(), T(85));
    EXPECT_EQ(w.mmExit->text(), T(86));
    EXPECT_EQ(w.mmCameraSetting->text(), T(81));
    EXPECT_EQ(w.mmScreenSize->title(), T(98));
    EXPECT_EQ(w.mmAbout->text(), T(88));
    // One text serves three menu entries, and two serve both popups.
    EXPECT_EQ(w.pmChangeIPorPort->text(), T(113));
    EXPECT_EQ(w.pmChangeCameraIPorPortNo->title(), T(113));
    EXPECT_EQ(w.pmEdit->text(), T(113));
    EXPECT_EQ(w.pmConnect1->text(), T(104));
    EXPECT_EQ(w.pmDisconnect1->text(), T(105));
    EXPECT_EQ(w.tbNormal->toolTip(), T(124));
    EXPECT_EQ(w.tbTriggout4B->toolTip(), T(412));
    EXPECT_EQ(w.PageControl1->tabText(2), T(131));
    // This heading is fixed and does not come from the language file.
    EXPECT_EQ(w.lvCam->headerItem()->text(0), "No.");
    EXPECT_EQ(w.lvCam->headerItem()->text(4), T(135));
    EXPECT_EQ(w.lvResult->headerItem()->text(1), T(132));
    EXPECT_EQ(w.btnReset->text(), T(140));
    EXPECT_EQ(w.cbSearchMethod->itemText(2), T(377));
    EXPECT_EQ(w.GetLangString(369), T(369));
}

TEST_F(MainWindow, WithoutALanguageFileTheCaptionsAreEmpty)
{
    // Removed before start(), since the captions are set during construction.
    std::filesystem::remove(env.programDir() / env.languageFileName());
    TformServer& w = start();
    EXPECT_EQ(w.windowTitle(), "");
    EXPECT_EQ(w.mmFile->title(), "");
    EXPECT_EQ(w.tbFullSize->toolTip(), "");
    EXPECT_EQ(w.cbSearchMethod->itemText(0), "");
}

TEST_F(MainWindow, CancellingThePasswordPromptClearsTheListSelection)
{
    start();
    auto* item = new CameraListItem("10.0.0.2", "80", "Cam", "Pub");
    // The tree takes ownership of the row, so the test must not delete it.
    viewer->lvCam->addTopLevelItem(item);
    PasswordPromptReason = PasswordReasonPublic;
    // Escape is the Cancel button's key and cancels the same way.
    for (const bool byEscape : {false, true}) {
        // Selected anew in each round, because the cancel before it has cleared the selection.
        item->setSelected(true);
        // show() returns at once, unlike exec(), so the test can send the key or the click itself.
        dlgPassWord->show();
        if (byEscape)
            QTest::keyClick(dlgPassWord->Password, Qt::Key_Escape);
        else
            dlgPassWord->CancelBtn->click();
        EXPECT_FALSE(item->isSelected()) << byEscape;
        EXPECT_EQ(dlgPassWord->result(), QDialog::Rejected) << byEscape;
        EXPECT_FALSE(dlgPassWord->isVisible()) << byEscape;
    }
}

class Docking : public MainWindow {
protected:
    Docking()
    {
        // The panels are reached through globals and must exist before the window is moved; they
        // have no parent, so the fixture deletes them.
        SwitchForm = new TSwitchForm;
        ChannelForm = new TChannelForm;
        Form9903 = new TForm9903;
        FormDuskhare = new TFormDuskhare;
    }
    ~Docking() override
    {
        delete SwitchForm;
        delete ChannelForm;
        delete Form9903;
        delete FormDuskhare;
        // This destructor runs before that of the base fixture, while the main window still
        // exists; the cleared pointers keep it from reaching deleted panels.
        SwitchForm = nullptr;
        ChannelForm = nullptr;
        Form9903 = nullptr;
        FormDuskhare = nullptr;
    }
    TformServer& startMoved()
    {
        TformServer& w = start();
        // Room right of it on the offscreen platform's 800 x 600 screen for
        // the panels side by side.
        w.setGeometry(20, 50, 330, 500);
        w.show();
        // The offscreen platform gives windows a frame of 2 pixels.
        EXPECT_EQ(w.frameGeometry(), QRect(18, 48, 334, 504));
        return w;
    }
};

TEST_F(Docking, MovingTheWindowCarriesTheVisiblePanels)
{
    TformServer& w = startMoved();
    w.SidePanelsDocked = true;
    SwitchForm->show();
    ChannelForm->show();
    w.WMMove();
    // Docked panels start one pixel right of the frame: 18 + 334 + 1 = 353. Measured from the
    // frame's top at 48, the switch panel sits 33 lower (81) and the channel selector 66 lower
    // (114).
    EXPECT_EQ(SwitchForm->pos(), QPoint(353, 81));
    EXPECT_EQ(ChannelForm->pos(), QPoint(353, 114));

    // The decoder panel (250 x 190) takes the selector's place; the
    // selector moves right of it, the pan/tilt/zoom panel below it.
    Form9903->show();
    FormDuskhare->show();
    w.WMMove();
    EXPECT_EQ(Form9903->pos(), QPoint(353, 114));
    // One pixel is left between neighbours: 353 + 250 + 1 = 604 across for the selector, and 114 +
    // 190 + 1 = 305 down for the panel below.
    EXPECT_EQ(ChannelForm->pos(), QPoint(604, 114));
    EXPECT_EQ(FormDuskhare->pos(), QPoint(353, 305));

    Form9903->hide();
    ChannelForm->hide();
    w.WMMove();
    // With decoder and selector both hidden, the remaining panel moves up into the first free
    // place.
    EXPECT_EQ(FormDuskhare->pos(), QPoint(353, 114));
}

TEST_F(Docking, ANewWindowSizeCarriesTheDockedPanelsToTheNewEdge)
{
    TformServer& w = startMoved();
    w.SidePanelsDocked = true;
    SwitchForm->show();
    w.WMMove();
    ASSERT_EQ(SwitchForm->pos(), QPoint(353, 81));
    // The first picture's layout makes the window narrower.
    w.resize(322, 550);
    // Lets the resize take effect; WMMove() is not called here, so the new size alone has to carry
    // the panel along.
    QCoreApplication::processEvents();
    ASSERT_LT(w.frameGeometry().width(), 334);
    // Computed from the actual frame, since the window may not get exactly the width asked for;
    // 322 plus the 2-pixel borders would give 18 + 326 + 1 = 345.
    EXPECT_EQ(SwitchForm->pos(), QPoint(w.x() + w.frameGeometry().width() + 1, 81));
}

TEST_F(Docking, TheChannelSelectorGoesRightOfAnOpenDecoderPanel)
{
    TformServer& w = startMoved();
    Form9903->show();
    // The first pass runs undocked and the second docked, so the decoder panel is in its place
    // before the selector appears.
    w.WMMove();
    w.SidePanelsDocked = true;
    w.WMMove();
    ASSERT_EQ(Form9903->pos(), QPoint(353, 114));
    // A four-channel server's device information shows the selector; the
    // screen-size steps dock it again.
    ChannelForm->show();
    viewer::link::Datagram info(32, 0);
    info[0] = 0x21;
    info[1] = viewer::link::Kind::CommandReply;
    info[3] = viewer::link::CmdReply::DeviceInfo;
    info[11] = 5;
    info[12] = 1;
    info[31] = 1;
    // The reply is handed straight to the handler, so no camera or socket is involved.
    w.HandleStatusReply(info, "127.0.0.1", 80);
    ASSERT_TRUE(w.FourChannelServer);
    // Nothing called WMMove() after the selector was shown, so handling the reply must have docked
    // it.
    EXPECT_EQ(ChannelForm->pos(), QPoint(604, 114));
    w.SizeCode = 'A';
    w.tbNormalClick();
    QCoreApplication::processEvents();
    // The layout step may change the window's size, so the place is derived from its present
    // frame; 251 is the decoder panel's 250 plus the one-pixel gap.
    EXPECT_EQ(ChannelForm->pos(), QPoint(w.x() + w.frameGeometry().width() + 1 + 251, w.y() + 66));
}

TEST_F(Docking, TheChannelSelectorStaysOnTheScreenBesideAWindowAtItsEdge)
{
    TformServer& w = startMoved();
    const QRect area = w.screen()->availableGeometry();
    // QRect::right() is the last column inside, so adding 1 gives the edge; on an 800-pixel screen
    // the 334-wide frame lands at 466, with no room left beside it.
    w.move(area.right() + 1 - w.frameGeometry().width(), 48);
    ChannelForm->show();
    w.SidePanelsDocked = true;
    w.WMMove();
    // The usual place would lie off the screen, so the selector is pulled back until its right
    // side meets the screen's edge, over the main window. The height stays the usual one.
    EXPECT_EQ(ChannelForm->pos(), QPoint(area.right() + 1 - ChannelForm->width(), w.y() + 66));
}

TEST_F(Docking, UndockedPanelsStayWhereTheyAre)
{
    TformServer& w = startMoved();
    ChannelForm->move(5, 5);
    ChannelForm->show();
    // Set before WMMove(), which would otherwise move the visible selector to the window's edge.
    w.SidePanelsDocked = false;
    w.WMMove();
    EXPECT_EQ(ChannelForm->pos(), QPoint(5, 5));
}

}  // namespace
