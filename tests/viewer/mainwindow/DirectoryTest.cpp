// The directory client of a whole main window against a fake directory
// server, a fake info server and fake cameras on loopback.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "tests/support/FakeDirectoryServer.h"
#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/mainwindow/NamePolling.h"

using testsupport::FakeCamera;
using testsupport::FakeDirectoryServer;
using testsupport::FakeSearchInfoServer;
using testsupport::T;
using namespace viewer::link;
using namespace viewer::mainwindow;

namespace {

// Each fake server has its own loopback address, because the viewer tells its servers from
// strangers by where a datagram comes from. The tests change the scripts of these fakes and then
// call start(), which brings up the window.
class Directory : public testsupport::ViewerWithCameras {
protected:
    Directory()
    {
        // The fakes are members and so already exist when this body runs, which is why their ports
        // can be read here. The variables have to be in place before start() builds the window.
        setenv("KESTRO_INFO_SERVER_PORT", std::to_string(info.socket().port()).c_str(), 1);
        first.list({{"First site", "127.0.0.6", {127, 0, 0, 6}, 80, 8080}});
        // The blanks around North are deliberate: the window is expected to list the name trimmed.
        // The two lists differ in length, one entry against two, so a count tells which server
        // answered last.
        second.list({{" North ", "127.0.0.6", {127, 0, 0, 6}, 80, 8080},
                     {"South", "127.0.0.7", {127, 0, 0, 7}, 81, 8081}});
        setenv("KESTRO_DIRECTORY_SERVERS", (first.endpoint() + "," + second.endpoint()).c_str(), 1);
    }
    ~Directory() override
    {
        // The window goes first, while the fakes it talks to still exist. Left to the base class,
        // it would outlive them, since members of this class are destroyed before those of the
        // base.
        viewer.reset();
        unsetenv("KESTRO_INFO_SERVER_PORT");
        unsetenv("KESTRO_DIRECTORY_SERVERS");
    }

    // Starts a search by category 1 on the first info server listed.
    void searchByCategory(TformServer& w)
    {
        // Category index 0 does not count as a choice and would end in a message instead of a
        // search, hence index 1.
        w.cbServerIP->setCurrentIndex(0);
        w.cbSearchMethod->setCurrentIndex(0);
        w.cbCategoryItem->setCurrentIndex(1);
        w.btnSearchClick();
    }

    FakeDirectoryServer first{"127.0.0.4"};
    FakeDirectoryServer second{"127.0.0.5"};
    FakeSearchInfoServer info{"127.0.0.6"};
};

TEST_F(Directory, StartUpFetchesTheListFromTheSecondServerAndStrangersAddNothing)
{
    TformServer& w = start();
    EXPECT_TRUE(w.DirectoryListComplete);
    EXPECT_EQ(second.socket().received(Kind::DirectoryRequest, 9).size(), 1u);
    EXPECT_TRUE(first.socket().received().empty());
    ASSERT_EQ(w.lvInfoserver->topLevelItemCount(), 2);
    EXPECT_EQ(w.cbServerIP->itemText(0), "North");
    EXPECT_EQ(w.lvInfoserver->topLevelItem(0)->text(1), "127.0.0.6");
    // The two ports are shown in reverse order of the listing: 80 and 8080 become "8080,80".
    EXPECT_EQ(w.lvInfoserver->topLevelItem(0)->text(3), "8080,80");
    EXPECT_EQ(w.LookupDirectoryIp(" South"), "127.0.0.7");

    FakeCamera stranger("127.0.0.9");
    // The entry is well formed and claims to complete a list of one, so nothing in its content
    // gives a reason to drop it. That nothing happens cannot be waited for, so the test gives it a
    // fixed 200 ms.
    stranger.sendTo("127.0.0.1", w.udpServer->localPort(),
                    FakeDirectoryServer::entry({"Fake", "127.0.0.9", {127, 0, 0, 9}, 80, 80}, 1));
    QTest::qWait(200);
    EXPECT_EQ(w.cbServerIP->count(), 2);

    // The refresh alternates, starting with the first server.
    w.TimerGetonlineinfoserverTimer();
    EXPECT_EQ(first.socket().received(Kind::DirectoryRequest, 9).size(), 1u);
    // The count falls from 2 to 1: a refresh replaces the list instead of adding to it.
    EXPECT_EQ(w.cbServerIP->count(), 1);
    w.TimerGetonlineinfoserverTimer();
    EXPECT_EQ(second.socket().received(Kind::DirectoryRequest, 9).size(), 2u);
}

TEST_F(Directory, WithoutDirectoryServersTheSearchPageSaysSo)
{
    // The fixture has already set the variable, so it has to be removed before start().
    unsetenv("KESTRO_DIRECTORY_SERVERS");
    TformServer& w = start();
    EXPECT_EQ(w.cbServerIP->count(), 0);
    EXPECT_FALSE(w.labNoDirectory->isHidden());
    EXPECT_TRUE(w.labNoDirectory->text().contains("No directory server"));
}

TEST_F(Directory, ASearchGreetsTheServerSendsTheCategoryAndListsTheCamerasWithTheirNames)
{
    FakeCamera gate("127.0.0.2"), door("127.0.0.3");
    gate.answerNames("Gate", "Kestro");
    door.answerNames("Door", "Kestro");
    // The middle result has port 70000, above the limit of 65535, and is dropped, so three results
    // give two rows. Cut to 16 bits it would have become port 4464.
    info.results({{{127, 0, 0, 2}, gate.port()}, {{127, 0, 0, 3}, 70000}, {{127, 0, 0, 3}, door.port()}});
    TformServer& w = start();
    searchByCategory(w);
    EXPECT_TRUE(w.timerCheckInfo->isActive());

    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvResult->RowCount() == 2; }));
    const auto searches = info.socket().received(Kind::DirectoryRequest, 0);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].byte(51), 1);
    EXPECT_EQ(searches[0].byte(52), 0);
    EXPECT_EQ(searches[0].data.size(), 64u);
    EXPECT_FALSE(w.timerCheckInfo->isActive());
    EXPECT_EQ(w.PageControl1->currentWidget(), w.tsSearchResult);
    EXPECT_TRUE(w.timerSearchName->isActive());
    EXPECT_TRUE(w.Polling().ResultPollingActive);
    // The names come from the cameras themselves, by polling that starts once the rows are there,
    // so they need a second wait.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return w.lvResult->Row(0)->text(CameraListItem::CameraNameColumn) == "Gate" &&
               w.lvResult->Row(1)->text(CameraListItem::CameraNameColumn) == "Door";
    }));
    EXPECT_EQ(w.lvResult->Row(1)->PortText(), QString::number(door.port()));
}

TEST_F(Directory, RepliesFromAnotherAddressAreIgnoredAndSilenceTimesOut)
{
    info.silent();
    TformServer& w = start();
    w.cbSearchMethod->setCurrentIndex(1);
    w.editSearch->setText("***");
    w.cbServerIP->setCurrentIndex(0);
    w.btnSearchClick();
    // The silent server still records the greeting. Once it has arrived, the search is known to be
    // waiting for a reply.
    ASSERT_TRUE(info.socket().waitForRequests(1, Kind::DirectoryRequest, 7, 5000));

    FakeSearchInfoServer impostor("127.0.0.8");
    impostor.socket().sendTo("127.0.0.1", w.udpServer->localPort(),
                             testsupport::CameraDatagram(0x22, 0x05, {{2, 7}}, 64));
    QTest::qWait(200);
    EXPECT_TRUE(w.timerCheckInfo->isActive());
    EXPECT_TRUE(info.socket().received(Kind::DirectoryRequest, 2).empty());

    env.script.answer(platform::Answer::Ok);
    QStringList shown;
    // The timer handler is called by hand to save the real waiting time. Four ticks count down
    // from 4 to 1; the fifth clears the status, shows the message and stops the timer.
    for (int tick = 0; tick < 5; ++tick) {
        w.timerCheckInfoTimer();
        shown << w.StatusText();
    }
    EXPECT_EQ(shown, QStringList({T(55) + "4" + T(23), T(55) + "3" + T(23), T(55) + "2" + T(23),
                                  T(55) + "1" + T(23), ""}));
    EXPECT_EQ(env.script.messages(), QStringList{T(172)});
    EXPECT_FALSE(w.timerCheckInfo->isActive());
}

TEST_F(Directory, ASearchNeedsAServerAndAnItemAndAnEmptyResultSaysSo)
{
    TformServer& w = start();
    for (int i = 0; i < 3; ++i)
        env.script.answer(platform::Answer::Ok);
    w.cbServerIP->setCurrentIndex(-1);
    w.btnSearchClick();
    w.cbServerIP->setCurrentIndex(0);
    w.cbSearchMethod->setCurrentIndex(0);
    w.cbCategoryItem->setCurrentIndex(0);
    w.btnSearchClick();
    // The first two attempts, without a server and without an item, end in a message before
    // anything is sent, not even a greeting.
    EXPECT_TRUE(info.socket().received().empty());

    w.cbCategoryItem->setCurrentIndex(1);
    w.btnSearchClick();  // the info server knows no camera
    // This message depends on the server's reply and so comes after btnSearchClick has returned,
    // unlike the two before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return env.script.messages().size() == 3; }));
    EXPECT_EQ(env.script.messages(), QStringList({T(170), T(171), T(152)}));
    EXPECT_EQ(w.lvResult->RowCount(), 0);
}

TEST_F(Directory, ARequestWhileOneWaitsIsNotStarted)
{
    // A list that never completes keeps the request waiting its full time.
    first.socket().clearScript();
    // One entry that announces a total of five: the list stays four short, so the request runs
    // until its time is up.
    first.socket().on(Kind::DirectoryRequest, 9, [](const testsupport::ReceivedDatagram&) {
        return std::vector<testsupport::Bytes>{
            FakeDirectoryServer::entry({"Partial", "127.0.0.6", {127, 0, 0, 6}, 80, 80}, 5)};
    });
    TformServer& w = start();
    // RequestDirectoryA runs the event loop while it waits, so this timer fires inside that call.
    // The nested request has to return without sending and without disturbing the list being
    // collected.
    QTimer::singleShot(300, &w, [&] { w.RequestDirectoryB(); });
    w.RequestDirectoryA();
    EXPECT_FALSE(w.DirectoryListComplete);
    EXPECT_EQ(second.socket().received(Kind::DirectoryRequest, 9).size(), 1u);  // the start-up's only
    // An incomplete list is kept: the one entry that came has replaced the two from the start-up.
    EXPECT_EQ(w.cbServerIP->count(), 1);
    EXPECT_EQ(w.cbServerIP->itemText(0), "Partial");
}

TEST_F(Directory, ShowingTheSearchPagePausesTheConnectionAndFetchesAMissingList)
{
    TformServer& w = start();
    w.DirectoryListComplete = false;
    w.ConnectedHost = "127.0.0.2";
    w.tbDisconnect->setEnabled(true);
    w.timerCheckInfo->start();
    w.SetStatusText("Connected");
    // The page change is handled inside this call, including the wait for the list, so the results
    // can be checked straight after it. The first server is asked because the start-up used the
    // second.
    w.PageControl1->setCurrentWidget(w.tsInfoServer);
    EXPECT_EQ(first.socket().received(Kind::DirectoryRequest, 9).size(), 1u);
    EXPECT_FALSE(w.tbDisconnect->isEnabled());
    EXPECT_FALSE(w.timerCheckInfo->isActive());
    EXPECT_EQ(w.StatusText(), "");

    // While an alarm camera is followed the bookmarks stay in front.
    w.AlarmMode = true;
    w.PageControl1->setCurrentWidget(w.tsSearchResult);
    EXPECT_EQ(w.PageControl1->currentWidget(), w.tsBookmark);
}

}  // namespace

namespace {

TEST_F(Directory, TheChosenInfoServerSurvivesEachRefreshWhileItIsListed)
{
    // The last run chose the second entry.
    env.writeSettings("[Setup]\nPort=" + std::to_string(env.viewingPort) + "\n[Info Server Setup]\nInfo Server=1\n");
    // The settings are read at start-up, so they are written before this. Info Server counts from
    // 0, which makes 1 the second entry, South.
    TformServer& w = start();
    EXPECT_EQ(w.cbServerIP->currentText(), "South");

    // The first server does not list it: nothing is chosen rather than its
    // first entry.
    w.TimerGetonlineinfoserverTimer();
    ASSERT_EQ(w.cbServerIP->count(), 1);
    EXPECT_EQ(w.cbServerIP->currentIndex(), -1);
    w.TimerGetonlineinfoserverTimer();
    ASSERT_EQ(w.cbServerIP->count(), 2);
    // South was remembered while it was missing from the list. Had the empty selection been taken
    // as the new choice, nothing would be chosen here.
    EXPECT_EQ(w.cbServerIP->currentText(), "South");

    // What the user chooses is kept the same way, and saved at exit.
    w.cbServerIP->setCurrentIndex(0);
    // Two refreshes, because they alternate: the first server's list lacks North and the second
    // one's brings it back.
    w.TimerGetonlineinfoserverTimer();
    w.TimerGetonlineinfoserverTimer();
    EXPECT_EQ(w.cbServerIP->currentText(), "North");
    // The choice is written when the window is destroyed, so this comes before the settings are
    // read back.
    viewer.reset();
    EXPECT_NE(env.readSettings().find("Info Server=0"), std::string::npos);
}

TEST_F(Directory, AnAlarmPushDuringTheStartUpRequestRecordsIntoTheRecordFolder)
{
    const std::filesystem::path records = env.dir.path() / "records";
    std::filesystem::create_directories(records);
    env.writeSettings("[Setup]\nPort=" + std::to_string(env.viewingPort) + "\nFile Dir=" + records.string() + "\n");
    // The camera's alarm reaches the viewer while it waits for the list.
    FakeCamera alarmed("127.0.0.9");
    const uint16_t alarmPort = env.alarmPort;
    // The push goes out as the request arrives, and no entry follows, so the viewer is still
    // waiting when the alarm reaches it. The record folder must be loaded from the settings before
    // the request starts, or the recording would have no proper place to go.
    second.socket().on(Kind::DirectoryRequest, 9, [&](const testsupport::ReceivedDatagram&) {
        alarmed.sendAlarmPush("127.0.0.1", alarmPort);
        return std::vector<testsupport::Bytes>{};
    });
    TformServer& w = start();
    ASSERT_TRUE(w.TriggerSlots[0].InUse);
    EXPECT_EQ(w.TriggerSlots[0].FilePath.parent_path(), records);
}

}  // namespace

namespace {

TEST_F(Directory, AListTakesEntriesOnlyWhileItIsAskedForAndOnlyAsManyAsAListMayHave)
{
    TformServer& w = start();
    ASSERT_EQ(w.lvInfoserver->topLevelItemCount(), 2);
    // A server that never stops: more entries than any list has, with a
    // total that is never reached.
    std::vector<FakeDirectoryServer::Listing> endless;
    // One hundred more than the limit, so the list can only stop at MaxDirectoryEntries by
    // refusing the rest.
    for (int i = 0; i < TformServer::MaxDirectoryEntries + 100; ++i)
        endless.push_back({"Site " + std::to_string(i), "127.0.0.6", {127, 0, 0, 6}, 80, 80});
    first.socket().on(Kind::DirectoryRequest, 9,
                      [](const testsupport::ReceivedDatagram&) { return std::vector<testsupport::Bytes>{}; });
    // Sent in short bursts while the request waits, so that none is lost
    // on the way.
    size_t sent = 0;
    // The timer fires while the request below runs the event loop, up to 20 entries every 5 ms.
    // The counter lives outside the lambda, so each burst goes on where the last one ended.
    QTimer burst;
    QObject::connect(&burst, &QTimer::timeout, [&] {
        for (int i = 0; i < 20 && sent < endless.size(); ++i, ++sent)
            first.socket().sendTo("127.0.0.1", w.udpServer->localPort(),
                                  FakeDirectoryServer::entry(endless[sent], 0xFFFF));
    });
    burst.start(5);
    w.TimerGetonlineinfoserverTimer();
    burst.stop();
    // All entries must have gone out during the request; otherwise the limit might not have been
    // reached by refusing any.
    ASSERT_EQ(sent, endless.size());
    EXPECT_EQ(w.lvInfoserver->topLevelItemCount(), TformServer::MaxDirectoryEntries);
    EXPECT_FALSE(w.DirectoryListComplete);

    // Once the request is over, the server is a stranger like any other.
    first.socket().sendTo("127.0.0.1", w.udpServer->localPort(), FakeDirectoryServer::entry(endless[0], 0xFFFF));
    syncAfter(first.socket(), false);
    EXPECT_EQ(w.lvInfoserver->topLevelItemCount(), TformServer::MaxDirectoryEntries);
}

}  // namespace
