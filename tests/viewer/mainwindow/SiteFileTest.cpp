/*
 * Checks that camera bookmarks survive being saved to and reloaded from an INI file, and that a
 * row of the camera list takes its colour from its state digit. The SiteFile tests work in a
 * temporary directory, and the ones that save also load the result again. The SiteRows tests check
 * the colour and name rules first, then the paint events of a list on screen.
 */
#include <QHeaderView>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/SiteFile.h"
#include "viewer/mainwindow/SiteRows.h"

using namespace viewer::mainwindow;

TEST(SiteFile, LoadsEverySectionInFileOrderWithPortEightyByDefault)
{
    testsupport::TempDir dir;
    // zeta stands before alpha to show that sections are not sorted, and addresses come from the
    // IP keys, not the section names. alpha has no Port, and 080 has to come back as 80.
    dir.write("site.ini",
              "[zeta]\nIP=127.0.0.9\nCamera Name=Gate\nPublisher Name=Kestro\nPort=1500\n"
              "[alpha]\nIP=127.0.0.2\nPublic Password=secret\n"
              "[127.0.0.3:080]\nIP=127.0.0.3\nPort=080\n");
    const std::vector<SiteRecord> sites = SiteFile::Load(dir.path() / "site.ini");
    ASSERT_EQ(sites.size(), 3u);
    EXPECT_EQ(sites[0].Address, "127.0.0.9");
    EXPECT_EQ(sites[0].CameraName, "Gate");
    EXPECT_EQ(sites[0].PublisherName, "Kestro");
    EXPECT_EQ(sites[0].PortText, "1500");
    EXPECT_EQ(sites[1].Address, "127.0.0.2");
    EXPECT_EQ(sites[1].PortText, "80");
    EXPECT_EQ(sites[2].PortText, "80");
    EXPECT_TRUE(SiteFile::Load(dir.path() / "missing.ini").empty());
}

TEST(SiteFile, SavesItsLayoutWithEmptyPasswordsAndOneSectionPerAddressAndPort)
{
    testsupport::TempDir dir;
    dir.write("site.ini", "[old]\nIP=10.0.0.1\nPublic Password=secret\n");
    // The third record repeats the address and port of the first: its name replaces the earlier
    // one, but the entry keeps the first place. The section name keeps 080 as given, while the
    // Port value is written as 80.
    const std::vector<SiteRecord> sites = {
        {"127.0.0.2", "080", "Gate", "Kestro"},
        {"127.0.0.3", "1500", "", ""},
        {"127.0.0.2", "080", "Gate again", "Kestro"},
    };
    ASSERT_TRUE(SiteFile::Save(dir.path() / "site.ini", sites));
    std::string text = dir.read("site.ini");
    // Blank lines are not part of the check. The search restarts after each erase, so three
    // newlines in a row shrink to one.
    for (size_t at; (at = text.find("\n\n")) != std::string::npos;)
        text.erase(at, 1);
    EXPECT_EQ(text,
              "[127.0.0.2:080]\nIP=127.0.0.2\nCamera Name=Gate again\nPublisher Name=Kestro\n"
              "Public Password=\nSupervisor Password=\nPort=80\n"
              "[127.0.0.3:1500]\nIP=127.0.0.3\nCamera Name=\nPublisher Name=\n"
              "Public Password=\nSupervisor Password=\nPort=1500\n");
    EXPECT_EQ(SiteFile::Load(dir.path() / "site.ini").size(), 2u);
}

TEST(SiteFile, ANameCanNeverAddASectionOrKey)
{
    testsupport::TempDir dir;
    const QString hostile = QString("Cam\r\n[evil]\nIP=1.2.3.4\x01");
    // Control characters are removed, line breaks among them, so the brackets and equals signs
    // that remain stay inside a single value.
    ASSERT_TRUE(SiteFile::Save(dir.path() / "site.ini", {{"127.0.0.2", "1500", hostile, "Pub\tlisher"}}));
    const std::vector<SiteRecord> back = SiteFile::Load(dir.path() / "site.ini");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].CameraName, "Cam[evil]IP=1.2.3.4");
    EXPECT_EQ(back[0].PublisherName, "Publisher");
    EXPECT_EQ(CleanCameraName(hostile), "Cam[evil]IP=1.2.3.4");
}

// Addresses from a hand-written file that the bookmark file cannot tell
// apart by section name (names there match without regard to case, blanks
// at either end and brackets) stay bookmarks of their own across restarts:
// none shows another's address. Equal bookmarks still make one.
TEST(SiteFile, BookmarksThatTheFileCannotTellApartKeepTheirOwnAddresses)
{
    testsupport::TempDir dir;
    const std::vector<SiteRecord> rows = {
        {"cam", "80", "plain", ""},    {"; cam", "80", "semicolon", ""}, {"# cam", "80", "hash", ""},
        {" cam", "80", "blank", ""},   {"CAM", "80", "upper", ""},       {"a[b", "80", "open", ""},
        {"a]b", "80", "close", ""},    {"cam", "80", "plain again", ""},
    };
    ASSERT_TRUE(SiteFile::Save(dir.path() / "site.ini", rows));
    // The last row equals the first in address and port, so eight rows make seven bookmarks and
    // the first takes the later name.
    std::vector<SiteRecord> expected(rows.begin(), rows.end() - 1);
    expected[0].CameraName = "plain again";
    // The second pass reads what was saved from the first pass's result, so a bookmark that
    // changed or merged on resaving would show up.
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart);
        const std::vector<SiteRecord> back = SiteFile::Load(dir.path() / "site.ini");
        ASSERT_EQ(back.size(), expected.size()) << dir.read("site.ini");
        for (size_t i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].Address, expected[i].Address) << i;
            EXPECT_EQ(back[i].CameraName, expected[i].CameraName) << i;
            EXPECT_EQ(back[i].PortText, expected[i].PortText) << i;
        }
        ASSERT_TRUE(SiteFile::Save(dir.path() / "site.ini", back));
    }
}

TEST(SiteRows, StateDigitsColourTheRowAndPlaceholdersAreNotStored)
{
    // An empty state is coloured like 1; a digit without a colour, such as 2, gives a result that
    // tests false.
    EXPECT_EQ(RowColour(""), QColor(255, 0, 0));
    EXPECT_EQ(RowColour("1"), QColor(255, 0, 0));
    EXPECT_EQ(RowColour("3"), QColor(0, 0, 128));
    EXPECT_FALSE(RowColour("2"));

    const QStringList placeholders = {"asking", "no answer", "empty"};
    // While a placeholder is shown, the stored name is kept, even an empty one.
    EXPECT_EQ(NameToStore("asking", "Gate", placeholders), "Gate");
    EXPECT_EQ(NameToStore("no answer", "", placeholders), "");
    EXPECT_EQ(NameToStore("Gate 2", "Gate", placeholders), "Gate 2");
}

namespace {

// Collects what a widget is asked to paint.
class PaintedRegion : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // False lets the event go on to the widget, which paints as usual.
        return false;
    }
};

}  // namespace

TEST(SiteRows, ANewStateDigitRepaintsEveryCellOfItsRow)
{
    CameraListView list(nullptr, "lvCam", 0);
    list.setItemDelegate(new RowColourDelegate(&list));
    list.resize(500, 200);
    for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
        auto* row = new CameraListItem(address, "1500", "Waiting", "Waiting");
        row->setText(CameraListItem::StateColumn, "1");
        list.addTopLevelItem(row);
    }
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // The first camera answers; the list settles after its first change.
    list.SetNamesOf(list.Row(0)->Endpoint(), CameraListItem::CameraNameColumn, "Yard", "3");
    // Lets pending repaints finish before the filter is installed, so that painted holds nothing
    // from the first row's change.
    QTest::qWait(100);

    PaintedRegion watch;
    // Item views paint on their viewport, so the filter has to sit there.
    list.viewport()->installEventFilter(&watch);
    CameraListItem* row = list.Row(1);
    list.SetNamesOf(row->Endpoint(), CameraListItem::CameraNameColumn, "Gate", "3");
    QTest::qWait(100);
    // The digit goes from 1 to 3 while these columns keep their text, so repainting just the
    // renamed cell would leave them in the old colour.
    for (int column : {CameraListItem::PublisherNameColumn, CameraListItem::AddressColumn,
                       CameraListItem::PortColumn}) {
        // Cuts the row's rectangle to the column's span; 10000 is simply tall enough not to limit
        // the height.
        const QRect cell = list.visualItemRect(row).intersected(
            QRect(list.header()->sectionViewportPosition(column), 0, list.header()->sectionSize(column), 10000));
        EXPECT_TRUE(watch.painted.contains(cell)) << "column " << column;
    }
}
