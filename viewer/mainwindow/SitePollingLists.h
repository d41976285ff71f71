#pragma once

#include "viewer/mainwindow/NamePolling.h"

namespace viewer::mainwindow {

class TformServer;

// The main window's two camera lists as the name polling sees them.
class SitePollingLists : public NamePollingLists {
public:
    explicit SitePollingLists(TformServer& form) : Form_(form) {}

    std::vector<RowInfo> Rows(List list) const override;
    bool SendNameQuery(const QString& host, int port) override;
    void ShowPlaceholder(List list, const void* row, Placeholder text) override;
    void ShowName(List list, const void* row, bool publisher, const QString& name) override;

private:
    TformServer& Form_;
};

}  // namespace viewer::mainwindow
