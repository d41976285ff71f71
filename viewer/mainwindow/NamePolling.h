#pragma once

// Asks the listed cameras for their names until they answer or are given
// up: the bookmarks from start-up, the search results after each search.

#include <cstdint>
#include <vector>

#include <QString>

namespace viewer::mainwindow {

// The polling record of one listed camera.
struct stCameraPublisherName {
    uint8_t NameSeen = 0;
    uint8_t PublisherSeen = 0;
    QString Host;
    int32_t Port = 0;
    int32_t Tries = 0;
    // The row the record belongs to; null once that row is gone, so no name
    // ever lands in a row of another camera.
    const void* Row = nullptr;
};

// The lists the polling works on; the main window is one.
class NamePollingLists {
public:
    enum List { Bookmarks = 0, Results = 1 };
    enum class Placeholder { Asking, NoAnswer };
    struct RowInfo {
        const void* Row = nullptr;
        QString Host;
        int Port = 0;
        bool HasBothNames = false;
    };

    virtual ~NamePollingLists() = default;
    virtual std::vector<RowInfo> Rows(List list) const = 0;
    // Asks the camera for its names; false while nothing could be sent yet
    // because the camera's host name is still being looked up, so the try
    // does not count.
    virtual bool SendNameQuery(const QString& host, int port) = 0;
    // Puts `text` into both name columns of `row`.
    virtual void ShowPlaceholder(List list, const void* row, Placeholder text) = 0;
    virtual void ShowName(List list, const void* row, bool publisher, const QString& name) = 0;
};

class NamePolling {
public:
    explicit NamePolling(NamePollingLists& lists) : Lists_(lists) {}

    // Asks every bookmark once and starts polling them.
    void StartBookmarks();
    // Search results arrived: they are polled from the fourth tick on.
    void StartResults() { ResultPollingActive = true; }
    // A search starts: the result table of the last search is done with.
    void RestartResults();
    void Free(NamePollingLists::List list);
    // A row is deleted: its record, if any, no longer belongs to a row.
    void ForgetRow(const void* row);

    // One tick of the polling timer; true when the timer is to stop.
    bool Tick();
    // One pass of the early search-result timer; true when it is to stop.
    bool SearchTick();
    void HandleNameReply(const QString& host, int port, const QString& name, int code);

    std::vector<stCameraPublisherName> BookmarkPolls;
    bool BookmarkPollingActive = false;
    std::vector<stCameraPublisherName> ResultPolls;
    bool ResultPollingActive = false;
    bool ResultPollTableBuilt = false;
    int ResultPollTicks = 0;
    int SearchNameRounds = 0;

private:
    // Queries and gives up over one table; true when every record settled.
    bool Poll(NamePollingLists::List list, std::vector<stCameraPublisherName>& table, int maxTries);
    void BuildResultTable();
    static void Apply(NamePollingLists& lists, NamePollingLists::List list,
                      std::vector<stCameraPublisherName>& table, const QString& host, int port,
                      const QString& name, int code);

    NamePollingLists& Lists_;
};

}  // namespace viewer::mainwindow
