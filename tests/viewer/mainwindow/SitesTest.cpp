// The bookmark and result lists of a whole main window, with fake cameras
// answering the name queries over real UDP.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/viewer/mainwindow/ViewerWithCameras.h"
#include "viewer/mainwindow/NamePolling.h"
#include "viewer/mainwindow/TformAddSite.h"

using testsupport::FakeCamera;
using testsupport::T;
using namespace viewer::link;
using namespace viewer::mainwindow;

namespace {

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Builds one site.ini section with its keys in the order the saved file is compared against. Both
// password keys stay empty, and the text ends in a single newline, so sections can be joined
// without a blank line between them, which is the form readSites() returns.
std::string section(const FakeCamera& c, const std::string& camera, const std::string& publisher)
{
    return "[" + c.address() + ":" + std::to_string(c.port()) + "]\nIP=" + c.address() +
           "\nCamera Name=" + camera + "\nPublisher Name=" + publisher +
           "\nPublic Password=\nSupervisor Password=\nPort=" + std::to_string(c.port()) + "\n";
}

// Fixture for tests that fill the bookmark list through site.ini. A test writes the file before it
// calls start(), because the window reads its bookmarks while starting, and it compares the saved
// file through readSites().
class Sites : public testsupport::ViewerWithCameras {
protected:
    void writeSites(const std::string& content) { env.dir.write("program/DATA/site.ini", content); }
    // The file without its blank lines.
    std::string readSites()
    {
        std::string text = env.dir.read("program/DATA/site.ini");
        // The search restarts from the beginning after each erased newline, so longer runs shrink
        // to one: three newlines become two, then one.
        for (size_t at; (at = text.find("\n\n")) != std::string::npos;)
            text.erase(at, 1);
        return text;
    }
    static QString name(const CameraListItem* row) { return row->text(CameraListItem::CameraNameColumn); }
    static QString publisher(const CameraListItem* row) { return row->text(CameraListItem::PublisherNameColumn); }
    static QString digit(const CameraListItem* row) { return row->text(CameraListItem::StateColumn); }
    // Answers the add-site dialog with an address and port, as typed.
    void typeSite(const QString& address, const QString& port)
    {
        // The handler has to be queued before the click that opens the dialog. It runs after this
        // function has returned, so address and port are captured by value.
        env.script.modal([address, port](QDialog* d) {
            auto* dialog = qobject_cast<TformAddSite*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->editIP->setText(address);
            dialog->editPort->setText(port);
            // accept() closes the dialog without pressing its OK button, so the typed values reach
            // the window even where the button would have refused them.
            dialog->accept();
        });
    }
    // Types into the dialog and presses OK as a user would; a dialog that
    // refuses (and says why) is then cancelled.
    void typeSiteAndPressOk(const QString& address, const QString& port)
    {
        env.script.modal([address, port](QDialog* d) {
            auto* dialog = qobject_cast<TformAddSite*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->editIP->setText(address);
            dialog->editPort->setText(port);
            // The click runs the dialog's own check. A dialog still visible afterwards has refused
            // the input and must be rejected, or its modal loop would not end.
            dialog->btnOk->click();
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    void select(CameraListView* list, int row) { list->Row(row)->setSelected(true); }
};

TEST_F(Sites, BookmarksLoadInFileOrderAndThePollingFillsOrGivesUpTheirNames)
{
    FakeCamera gate("127.0.0.2"), silent("127.0.0.3"), door("127.0.0.4");
    gate.answerNames("Gate", "Kestro");
    // Answers one name query with two replies: 73 carries the camera name from byte 7 on, 74 a
    // publisher name with no characters. The row should then show "D" and the text T(549).
    door.on(Kind::CommandRequest, Cmd::NameQuery, [](const testsupport::ReceivedDatagram&) {
        // A camera of the second kind, with an empty publisher name.
        // A control character in a name never reaches the row or the file.
        return std::vector<testsupport::Bytes>{FakeCamera::reply(Kind::CommandReply, 0, 73, {{7, 'D'}, {8, '\n'}}),
                                               FakeCamera::reply(Kind::CommandReply, 0, 74)};
    });
    // The first section has a free-form heading and lacks the publisher and password keys. The
    // address and port must therefore come from the IP and Port values, not from the heading.
    writeSites("[hand written]\nIP=" + gate.address() + "\nCamera Name=Old gate\nPort=" +
               std::to_string(gate.port()) + "\n" + section(silent, "Stored", "Names") + section(door, "", ""));
    TformServer& w = start();
    ASSERT_EQ(w.lvCam->RowCount(), 3);
    EXPECT_EQ(w.lvCam->Row(0)->Address(), q(gate.address()));
    EXPECT_EQ(w.lvCam->Row(1)->Address(), q(silent.address()));
    // The stored name "Stored" is covered by the placeholder while the query is open, but it must
    // be kept for the save at exit.
    EXPECT_EQ(name(w.lvCam->Row(1)), T(548));  // being asked

    ASSERT_TRUE(QTest::qWaitFor([&] { return name(w.lvCam->Row(0)) == "Gate" && name(w.lvCam->Row(2)) == "D"; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher(w.lvCam->Row(2)) == T(549); }));
    EXPECT_EQ(publisher(w.lvCam->Row(0)), "Kestro");
    // The state cell tells the two kinds of answer apart: 3 for the camera set up with
    // answerNames(), 1 for the one that replied with 73 and 74.
    EXPECT_EQ(digit(w.lvCam->Row(0)), "3");
    EXPECT_EQ(digit(w.lvCam->Row(2)), "1");

    // Calls the timer's handler directly rather than waiting for the timer. After three ticks the
    // silent camera is given up, both its cells show T(152), and polling ends because no row is
    // left to ask.
    for (int tick = 0; tick < 3; ++tick)
        w.TimerGetCameraNameTimer();
    EXPECT_EQ(name(w.lvCam->Row(1)), T(152));
    EXPECT_EQ(publisher(w.lvCam->Row(1)), T(152));
    EXPECT_FALSE(w.Polling().BookmarkPollingActive);
    EXPECT_TRUE(silent.waitForRequests(4, Kind::CommandRequest, Cmd::NameQuery, 5000));

    // At exit the placeholders give way to the last real names.
    viewer.reset();
    // The hand-written heading has become address and port, the silent camera keeps its stored
    // names, and the door's publisher is saved empty instead of as the text T(549). The line break
    // sent after "D" is gone.
    EXPECT_EQ(readSites(), section(gate, "Gate", "Kestro") + section(silent, "Stored", "Names") +
                               section(door, "D", ""));
}

TEST_F(Sites, AddSitePutsANewCameraOnTopAsksItsNamesAndSaves)
{
    FakeCamera old("127.0.0.2"), added("127.0.0.3");
    added.answerNames("New one", "Kestro");
    writeSites(section(old, "Old", "Kestro"));
    TformServer& w = start();

    typeSite(q(added.address()), QString::number(added.port()));
    w.mmAddSiteClick();
    ASSERT_EQ(w.lvCam->RowCount(), 2);
    EXPECT_EQ(w.lvCam->Row(0)->Address(), q(added.address()));
    // ImageIndex holds the row's port number, not the number of a picture.
    EXPECT_EQ(w.lvCam->Row(0)->ImageIndex, added.port());
    // The file is written as soon as the row is added, before the name reply is handled, so the
    // new section still has empty names.
    EXPECT_EQ(readSites(), section(added, "", "") + section(old, "Old", "Kestro"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return name(w.lvCam->Row(0)) == "New one"; }));

    // A dialog that passes the same camera on adds nothing either.
    typeSite("127.000.0.03", "0" + QString::number(added.port()));
    w.mmAddSiteClick();
    EXPECT_EQ(w.lvCam->RowCount(), 2);
    // No message appears because typeSite() goes round the OK button, and it is that button's
    // check which reports T(594).
    EXPECT_TRUE(env.script.messages().isEmpty());
}

TEST_F(Sites, AddSiteSaysWhenTheCameraIsListedInAnyWrittenForm)
{
    TformServer& w = start();
    typeSite("127.0.0.2", "80");
    w.mmAddSiteClick();
    ASSERT_EQ(w.lvCam->RowCount(), 1);
    // Zero-padded parts or port, blanks as pasted: the same camera, which
    // the dialog says is listed; nothing is added.
    for (const auto& [address, port] : std::vector<std::pair<QString, QString>>{
             {"127.0.0.2", "80"}, {"127.0.0.2", "0080"}, {"127.0.0.02", "80"}, {" 127.0.0.2 ", "80"}}) {
        // Each refusal opens a message box, so its answer must be queued before the click that
        // leads to it.
        env.script.answer(platform::Answer::Ok);
        typeSiteAndPressOk(address, port);
        w.mmAddSiteClick();
        EXPECT_EQ(w.lvCam->RowCount(), 1) << address.toStdString() << ":" << port.toStdString();
        EXPECT_EQ(env.script.messages().back(), T(594));
    }
    EXPECT_EQ(env.script.messages().size(), 4);
    // Another port of the same address is another camera.
    typeSiteAndPressOk("127.0.0.2", "1000");
    w.mmAddSiteClick();
    EXPECT_EQ(w.lvCam->RowCount(), 2);
    // The count is still the four refusals from the loop: the new port raised no message, and no
    // answer was queued for one.
    EXPECT_EQ(env.script.messages().size(), 4);
}

TEST_F(Sites, EditChangesTheSelectedRowUnlessItWouldDuplicateOne)
{
    FakeCamera a("127.0.0.2"), b("127.0.0.3");
    writeSites(section(a, "A", "") + section(b, "B", ""));
    TformServer& w = start();

    // With no row selected the command reports T(160) and opens no dialog, so only a message
    // answer is queued here.
    env.script.answer(platform::Answer::Ok);
    w.pmChangeCameraIPorPortNoClick();
    EXPECT_EQ(env.script.messages(), QStringList{T(160)});

    select(w.lvCam, 0);
    // Types camera b's address and port into row a's edit. The row must stay as it was, since two
    // rows would otherwise name one camera.
    typeSite(q(b.address()), QString::number(b.port()));
    w.pmEditClick();
    EXPECT_EQ(w.lvCam->Row(0)->Address(), q(a.address()));

    typeSite("127.0.0.9", "1500");
    w.pmEditClick();
    EXPECT_EQ(w.lvCam->Row(0)->Address(), "127.0.0.9");
    EXPECT_EQ(w.lvCam->Row(0)->PortText(), "1500");
    // Editing uses the same dialog class as adding, under the title T(32).
    EXPECT_EQ(env.script.prompts().back().title, T(32));
}

TEST_F(Sites, DeleteNeedsAChosenCameraAndNeverTouchesTheResults)
{
    FakeCamera a("127.0.0.2"), b("127.0.0.3");
    writeSites(section(a, "A", "") + section(b, "B", ""));
    TformServer& w = start();
    select(w.lvCam, 1);
    // Row 1 is selected, yet nothing is deleted: a selection alone does not count until
    // ConnectedHost and ConnectedPort name the camera, as they do below.
    w.pmDeleteClick();  // no camera chosen yet
    EXPECT_EQ(w.lvCam->RowCount(), 2);

    w.ConnectedHost = q(b.address());
    w.ConnectedPort = b.port();
    w.lvResult->addTopLevelItem(new CameraListItem("127.0.0.7", "1500"));
    select(w.lvResult, 0);
    // The second argument tells which list had the key: 1 is the result list, 0 the bookmarks.
    // Delete in the result list removes nothing from either.
    w.lvCamKeyUp(Qt::Key_Delete, 1);
    EXPECT_EQ(w.lvCam->RowCount(), 2);
    EXPECT_EQ(w.lvResult->RowCount(), 1);

    w.lvCamKeyUp(Qt::Key_Delete, 0);
    ASSERT_EQ(w.lvCam->RowCount(), 1);
    EXPECT_EQ(w.lvCam->Row(0)->Address(), q(a.address()));
    // The deleted row was the connected camera, so deleting it also logs out and disables the
    // disconnect button.
    EXPECT_TRUE(b.waitForRequests(1, Kind::LogoutRequest, std::nullopt, 5000));
    EXPECT_FALSE(w.tbDisconnect->isEnabled());
    // The row's camera answering late changes no other row.
    w.HandleNameReply(q(b.address()), b.port(), "Late", CmdReply::CameraName);
    EXPECT_EQ(name(w.lvCam->Row(0)), T(548));
}

TEST_F(Sites, AddToBookmarkMovesAResultToTheBottomOnce)
{
    FakeCamera a("127.0.0.2");
    writeSites(section(a, "A", ""));
    TformServer& w = start();
    // The first result is new and already has names; the second has the address and port of
    // bookmark a. The two cover the add and the duplicate case.
    auto* found = new CameraListItem("127.0.0.8", "1500", "Found", "Kestro");
    w.lvResult->addTopLevelItem(found);
    w.lvResult->addTopLevelItem(new CameraListItem(q(a.address()), QString::number(a.port())));

    select(w.lvResult, 0);
    w.pmAddBookmarkClick();
    ASSERT_EQ(w.lvCam->RowCount(), 2);
    EXPECT_EQ(w.lvCam->Row(1)->Address(), "127.0.0.8");
    // The name moves over with the row instead of being replaced by the placeholder of a running
    // query.
    EXPECT_EQ(name(w.lvCam->Row(1)), "Found");
    EXPECT_EQ(w.lvResult->RowCount(), 1);
    EXPECT_NE(readSites().find("[127.0.0.8:1500]"), std::string::npos);

    select(w.lvResult, 0);  // already a bookmark: only the result goes
    w.pmAddBookmarkClick();
    EXPECT_EQ(w.lvCam->RowCount(), 2);
    EXPECT_EQ(w.lvResult->RowCount(), 0);
}

TEST_F(Sites, PopupsStopTheCountdownAndAlarmModeRefusesTheBookmarkPopup)
{
    TformServer& w = start();
    w.timerMsg->start();
    w.pmCamPopup();
    EXPECT_FALSE(w.timerMsg->isActive());

    w.AlarmMode = true;
    // In alarm mode the bookmark list (0) refuses its popup while the result list (1) still opens
    // one.
    EXPECT_FALSE(w.lvCamContextPopup(0, {}));
    EXPECT_TRUE(w.lvCamContextPopup(1, {}));
    w.pmResult->close();
    // An action's visible flag belongs to the action, not to the open menu, so it can be read
    // after the popup is closed.
    EXPECT_FALSE(w.pmChangeSetting->isVisible());
    EXPECT_FALSE(w.pmMoveToTop->isVisible());
    EXPECT_TRUE(w.pmEdit->isVisible());
}

}  // namespace
