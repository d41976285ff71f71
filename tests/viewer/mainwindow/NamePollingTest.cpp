// The polling schedule against lists held in plain vectors.
#include <map>

#include <gtest/gtest.h>

#include "viewer/link/CameraDatagram.h"
#include "viewer/mainwindow/NamePolling.h"

using namespace viewer::mainwindow;
namespace CmdReply = viewer::link::CmdReply;

namespace {

// The address of a Row is its identity in the polling, so each test keeps its rows as locals that
// outlive the polling and stay where they are.
struct Row {
    QString host;
    int port = 0;
    QString name;
    QString publisher;
};

class Lists : public NamePollingLists {
public:
    // Indexed by the List value: rows[0] holds the bookmarks and rows[1] the search results. The
    // pointers are not owned.
    std::vector<Row*> rows[2];
    std::vector<std::pair<QString, int>> queries;

    std::vector<RowInfo> Rows(List list) const override
    {
        std::vector<RowInfo> out;
        // The last field is true only when both texts are non-empty. Placeholders count as text
        // here, so a row showing "asking" is reported as having both names.
        for (Row* r : rows[list])
            out.push_back({r, r->host, r->port, !r->name.isEmpty() && !r->publisher.isEmpty()});
        return out;
    }
    bool SendNameQuery(const QString& host, int port) override
    {
        queries.emplace_back(host, port);
        return true;
    }
    void ShowPlaceholder(List, const void* row, Placeholder text) override
    {
        // The interface hands back the pointer that Rows gave out as const. The Row behind it was
        // never declared const, so writing through it is allowed.
        Row* r = const_cast<Row*>(static_cast<const Row*>(row));
        r->name = r->publisher = text == Placeholder::Asking ? "asking" : "no answer";
    }
    void ShowName(List, const void* row, bool publisher, const QString& name) override
    {
        // An empty name is stored as "empty", so a test can tell an empty reply from no call at
        // all.
        Row* r = const_cast<Row*>(static_cast<const Row*>(row));
        (publisher ? r->publisher : r->name) = name.isEmpty() ? "empty" : name;
    }
    // Counts by host alone, so a test that uses it must give each row its own host.
    int queriesTo(const QString& host) const
    {
        return static_cast<int>(std::count_if(queries.begin(), queries.end(),
                                              [&](const auto& q) { return q.first == host; }));
    }
};

}  // namespace

TEST(NamePolling, ABookmarkThatNeverAnswersIsAskedFourTimesThenGivenUp)
{
    Lists lists;
    Row a{"127.0.0.2", 1500}, b{"127.0.0.3", 1501};
    lists.rows[0] = {&a, &b};
    NamePolling polling(lists);
    polling.StartBookmarks();
    // Starting sends one query per row at once, before any tick.
    EXPECT_EQ(lists.queries.size(), 2u);
    EXPECT_EQ(a.name, "asking");
    EXPECT_TRUE(polling.BookmarkPollingActive);

    polling.HandleNameReply("127.0.0.3", 1501, "Gate", CmdReply::CameraName);
    polling.HandleNameReply("127.0.0.3", 1501, "Kestro", CmdReply::PublisherName);
    EXPECT_EQ(b.name, "Gate");
    EXPECT_EQ(b.publisher, "Kestro");

    // These two ticks bring the silent camera to three queries, one from the start and two from
    // here, which is not yet enough to give up.
    polling.Tick();
    polling.Tick();
    EXPECT_EQ(a.name, "asking");
    polling.Tick();  // the third tick sends the fourth query and gives up
    EXPECT_EQ(lists.queriesTo("127.0.0.2"), 4);
    EXPECT_EQ(lists.queriesTo("127.0.0.3"), 1);
    EXPECT_EQ(a.name, "no answer");
    EXPECT_EQ(a.publisher, "no answer");
    EXPECT_FALSE(polling.BookmarkPollingActive);
    polling.Tick();
    EXPECT_EQ(lists.queriesTo("127.0.0.2"), 4);
}

TEST(NamePolling, OneNameSettlesARecordAndOnlyTheFirstRecordOfACameraIsUpdated)
{
    Lists lists;
    Row first{"127.0.0.2", 1500}, twin{"127.0.0.2", 1500};
    lists.rows[0] = {&first, &twin};
    NamePolling polling(lists);
    polling.StartBookmarks();
    polling.HandleNameReply("127.0.0.2", 1500, "", CmdReply::CameraNameSecondKind);
    EXPECT_EQ(first.name, "empty");
    EXPECT_EQ(twin.name, "asking");
    // Only the port differs from the two records, so the reply must match neither of them.
    polling.HandleNameReply("127.0.0.2", 1501, "Other port", CmdReply::PublisherName);
    EXPECT_EQ(first.publisher, "asking");
    polling.Tick();
    EXPECT_TRUE(polling.BookmarkPollingActive);  // the twin is still unsettled
    EXPECT_EQ(first.publisher, "asking");
}

TEST(NamePolling, SearchResultsWaitThreeTicksThenAreGivenUpAfterTheTenthQuery)
{
    Lists lists;
    Row silent{"127.0.0.4", 1500}, named{"127.0.0.5", 1500, "Known", "Known too"};
    lists.rows[1] = {&silent, &named};
    NamePolling polling(lists);
    polling.StartResults();
    // The early passes ask the rows without both names.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_FALSE(polling.SearchTick());
    // The fourth pass reports the end of the early phase without another query, so the silent row
    // stands at three.
    EXPECT_TRUE(polling.SearchTick());
    EXPECT_EQ(lists.queriesTo("127.0.0.4"), 3);
    EXPECT_EQ(lists.queriesTo("127.0.0.5"), 0);

    for (int tick = 1; tick <= 3; ++tick)
        EXPECT_FALSE(polling.Tick());
    EXPECT_FALSE(polling.ResultPollTableBuilt);
    EXPECT_FALSE(polling.Tick());  // fourth tick: the table, asked twice
    EXPECT_TRUE(polling.ResultPollTableBuilt);
    // Three early queries and the two sent with the table make five.
    EXPECT_EQ(lists.queriesTo("127.0.0.4"), 5);
    EXPECT_EQ(silent.name, "asking");
    EXPECT_EQ(named.name, "Known");
    bool stopped = false;
    int ticks = 0;
    // The bound of 20 ends the loop even if Tick never reports the stop.
    while (!stopped && ticks < 20) {
        stopped = polling.Tick();
        ++ticks;
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(silent.name, "no answer");
    EXPECT_EQ(polling.ResultPolls[0].Tries, 10);
    EXPECT_FALSE(polling.ResultPollingActive);
}

TEST(NamePolling, ADeletedRowGetsNoNameAndNoQuery)
{
    Lists lists;
    Row gone{"127.0.0.2", 1500}, stays{"127.0.0.3", 1500};
    lists.rows[0] = {&gone, &stays};
    NamePolling polling(lists);
    polling.StartBookmarks();
    // The row object stays alive after it is forgotten, so a stray write would show up as a
    // changed name.
    polling.ForgetRow(&gone);
    lists.rows[0] = {&stays};
    gone.name = "untouched";
    polling.HandleNameReply("127.0.0.2", 1500, "Late", CmdReply::CameraName);
    EXPECT_EQ(gone.name, "untouched");
    // Drops the queries sent at the start, so the counts below cover the one tick alone.
    lists.queries.clear();
    polling.Tick();
    EXPECT_EQ(lists.queriesTo("127.0.0.2"), 0);
    EXPECT_EQ(lists.queriesTo("127.0.0.3"), 1);
    // A row added meanwhile is not in the table: a reply from it goes
    // nowhere through the polling.
    Row added{"127.0.0.6", 1500};
    // Inserting at the front moves the remaining row to index 1, so a table that went by position
    // would now name the wrong row.
    lists.rows[0].insert(lists.rows[0].begin(), &added);
    polling.HandleNameReply("127.0.0.6", 1500, "New", CmdReply::CameraName);
    EXPECT_EQ(added.name, "");
}
