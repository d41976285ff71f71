/*
 * Sends name queries to the listed cameras and repeats them on timer ticks until names arrive or
 * the tries run out. Bookmarks get their records at once; search results get theirs a few ticks
 * later, and SearchTick can query their rows without any record. Replies come in through
 * HandleNameReply, which marks the matching record for Poll to read on its next pass. Records hold
 * plain row pointers, so ForgetRow has to be called when a row is deleted.
 */
#include "viewer/mainwindow/NamePolling.h"

#include "viewer/link/CameraDatagram.h"
#include "viewer/mainwindow/CameraConnection.h"

namespace viewer::mainwindow {

namespace {

// Queries before a camera is given up: a bookmark was asked at start-up,
// a search result already by the early passes.
constexpr int kBookmarkMaxTries = 3;
constexpr int kResultMaxTries = 9;
constexpr int kTicksBeforeResultTable = 3;
constexpr int kSearchRounds = 3;

using List = NamePollingLists::List;

stCameraPublisherName RecordFor(const NamePollingLists::RowInfo& row)
{
    stCameraPublisherName record;
    record.Host = row.Host;
    record.Port = row.Port;
    record.Row = row.Row;
    return record;
}

}  // namespace

void NamePolling::StartBookmarks()
{
    Free(List::Bookmarks);
    for (const NamePollingLists::RowInfo& row : Lists_.Rows(List::Bookmarks)) {
        stCameraPublisherName record = RecordFor(row);
        Lists_.ShowPlaceholder(List::Bookmarks, row.Row, NamePollingLists::Placeholder::Asking);
        record.Tries = Lists_.SendNameQuery(record.Host, record.Port) ? 1 : 0;
        BookmarkPolls.push_back(record);
        BookmarkPollingActive = true;
    }
}

void NamePolling::RestartResults()
{
    // The old records stay until the next build clears them; with the built flag down, neither
    // Poll nor a reply reaches them.
    ResultPollTicks = 0;
    ResultPollTableBuilt = false;
}

void NamePolling::Free(List list)
{
    (list == List::Bookmarks ? BookmarkPolls : ResultPolls).clear();
}

// The record is kept without a row instead of being erased; Poll and Apply skip it from then on.
void NamePolling::ForgetRow(const void* row)
{
    for (auto* table : {&BookmarkPolls, &ResultPolls})
        for (stCameraPublisherName& record : *table)
            if (record.Row == row)
                record.Row = nullptr;
}

bool NamePolling::Poll(List list, std::vector<stCameraPublisherName>& table, int maxTries)
{
    // An empty table, or one whose rows are all gone, counts as settled at once.
    bool allSettled = true;
    for (stCameraPublisherName& record : table) {
        // A record whose row was deleted has nobody left to ask for.
        if (!record.Row)
            continue;
        if (!(record.NameSeen && record.PublisherSeen) && Lists_.SendNameQuery(record.Host, record.Port))
            ++record.Tries;
        if (record.Tries > maxTries && !(record.NameSeen && record.PublisherSeen)) {
            // Setting both flags stops further queries. Apply does not look at them, so a late
            // reply still replaces the placeholder while the list is being polled.
            record.NameSeen = record.PublisherSeen = 1;
            Lists_.ShowPlaceholder(list, record.Row, NamePollingLists::Placeholder::NoAnswer);
        }
        if (!(record.NameSeen || record.PublisherSeen))
            allSettled = false;
    }
    return allSettled;
}

void NamePolling::BuildResultTable()
{
    ResultPollTableBuilt = true;
    Free(List::Results);
    for (const NamePollingLists::RowInfo& row : Lists_.Rows(List::Results)) {
        stCameraPublisherName record = RecordFor(row);
        if (!row.HasBothNames) {
            Lists_.ShowPlaceholder(List::Results, row.Row, NamePollingLists::Placeholder::Asking);
            record.Tries = Lists_.SendNameQuery(record.Host, record.Port) ? 1 : 0;
        } else {
            // A row that already has both names enters as settled and is never queried.
            record.NameSeen = record.PublisherSeen = 1;
        }
        ResultPolls.push_back(record);
    }
}

bool NamePolling::Tick()
{
    if (BookmarkPollingActive && Poll(List::Bookmarks, BookmarkPolls, kBookmarkMaxTries))
        BookmarkPollingActive = false;
    if (!ResultPollingActive)
        return false;
    ++ResultPollTicks;
    // Ticks 1 to 3 only count. The fourth builds the table and polls it in the same call, so a row
    // without names can be asked twice in that tick.
    if (ResultPollTicks > kTicksBeforeResultTable && !ResultPollTableBuilt)
        BuildResultTable();
    if (ResultPollTableBuilt && Poll(List::Results, ResultPolls, kResultMaxTries)) {
        ResultPollTableBuilt = false;
        ResultPollingActive = false;
        return true;
    }
    return false;
}

bool NamePolling::SearchTick()
{
    // Three passes send queries; the fourth only reports the end. These queries count towards no
    // record's Tries.
    if (++SearchNameRounds > kSearchRounds)
        return true;
    for (const NamePollingLists::RowInfo& row : Lists_.Rows(List::Results))
        if (!row.HasBothNames)
            Lists_.SendNameQuery(row.Host, row.Port);
    return false;
}

void NamePolling::Apply(NamePollingLists& lists, List list, std::vector<stCameraPublisherName>& table,
                        const QString& host, int port, const QString& name, int code)
{
    for (stCameraPublisherName& record : table) {
        if (!record.Row || record.Port != port || !SameHost(record.Host, host))
            continue;
        const bool publisher =
            code == link::CmdReply::PublisherName || code == link::CmdReply::PublisherNameSecondKind;
        (publisher ? record.PublisherSeen : record.NameSeen) = 1;
        lists.ShowName(list, record.Row, publisher, name);
        return;  // only the first record of that camera
    }
}

void NamePolling::HandleNameReply(const QString& host, int port, const QString& name, int code)
{
    // The same camera may be both bookmarked and found, so the reply is offered to both lists; a
    // list that is not being polled ignores it.
    if (BookmarkPollingActive)
        Apply(Lists_, List::Bookmarks, BookmarkPolls, host, port, name, code);
    if (ResultPollTableBuilt)
        Apply(Lists_, List::Results, ResultPolls, host, port, name, code);
}

}  // namespace viewer::mainwindow
