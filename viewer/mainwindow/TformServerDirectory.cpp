// The directory client: the list of info servers from the directory
// servers, and the search that greets an info server and fills the result
// list.

#include <algorithm>
#include <functional>

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "common/CategoryList.h"
#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/PumpedWait.h"
#include "platform/ScreenCursor.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/DirectoryMessages.h"
#include "viewer/link/Globals.h"
#include "viewer/link/HostNames.h"
#include "viewer/link/InfoServerHello.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/NamePolling.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/mainwindow/ViewerSettings.h"

namespace viewer::mainwindow {

using namespace viewer::link;

namespace {

constexpr int kDirectoryWaitMs = 3000;
constexpr int kSearchCountdown = 5;
constexpr int kCheckInfoMs = 1000;
constexpr int kDirectoryRefreshMs = 60000;

enum DirectoryColumn { InfoSiteColumn = 0, DomainColumn, AddressColumn, PortColumn };

// Enter in the category list starts a search, as it does in the text edit.
class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), OnEnter_(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                OnEnter_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> OnEnter_;
};

}  // namespace

void TformServer::SetUpDirectoryClient()
{
    lvInfoserver = new QTreeWidget(tsInfoServer);
    lvInfoserver->setObjectName("lvInfoserver");
    lvInfoserver->setHeaderLabels({"InfoSite", "Domain Name", "IP", "Port"});
    lvInfoserver->hide();
    labNoDirectory = new QLabel(tsInfoServer);
    labNoDirectory->setObjectName("labNoDirectory");
    labNoDirectory->setTextFormat(Qt::PlainText);
    labNoDirectory->setWordWrap(true);
    labNoDirectory->hide();
    if (auto* grid = qobject_cast<QGridLayout*>(tsInfoServer->layout()))
        grid->addWidget(labNoDirectory, grid->rowCount(), 0, 1, 2);
    cbCategoryItem->addItems(common::CategoryNames());

    timerCheckInfo = new QTimer(this);
    timerCheckInfo->setInterval(kCheckInfoMs);
    connect(timerCheckInfo, &QTimer::timeout, this, platform::guarded([this] { timerCheckInfoTimer(); }));
    TimerGetonlineinfoserver = new QTimer(this);
    TimerGetonlineinfoserver->setInterval(kDirectoryRefreshMs);
    connect(TimerGetonlineinfoserver, &QTimer::timeout, this,
            platform::guarded([this] { TimerGetonlineinfoserverTimer(); }));
    TimerGetonlineinfoserver->start();

    connect(btnSearch, &QPushButton::clicked, this, platform::guarded([this] { btnSearchClick(); }));
    connect(editSearch, &QLineEdit::returnPressed, this, platform::guarded([this] { btnSearchClick(); }));
    cbCategoryItem->installEventFilter(
        new EnterKeyFilter(cbCategoryItem, platform::guarded([this] { btnSearchClick(); })));
    connect(PageControl1, &QTabWidget::currentChanged, this, platform::guarded([this] { PageControl1Change(); }));
    connect(cbServerIP, &QComboBox::currentIndexChanged, this, [this] {
        if (KeepingInfoServerChoice_)
            return;
        InfoServerChoice_ = cbServerIP->currentText();
        SavedInfoServerIndex_ = -1;
    });
}

void TformServer::KeepInfoServerChoice()
{
    // The list is filled anew by every directory request, and a list that
    // gets its first item selects it by itself: the choice is put back, by
    // name, or none when that server is no longer listed.
    KeepingInfoServerChoice_ = true;
    if (SavedInfoServerIndex_ >= 0 && SavedInfoServerIndex_ < cbServerIP->count()) {
        InfoServerChoice_ = cbServerIP->itemText(SavedInfoServerIndex_);
        SavedInfoServerIndex_ = -1;
    }
    cbServerIP->setCurrentIndex(InfoServerChoice_.isEmpty() ? -1 : cbServerIP->findText(InfoServerChoice_));
    KeepingInfoServerChoice_ = false;
}

// ------------------------------------------------------- the directory list

void TformServer::RequestDirectoryA()
{
    RequestDirectory(0);
}

void TformServer::RequestDirectoryB()
{
    RequestDirectory(1);
}

void TformServer::RequestDirectory(int which)
{
    // A page change or the refresh timer during a running request (its
    // lookup or its wait) would empty the list that request is filling.
    if (DirectoryRequestWaiting_)
        return;
    DirectoryServerList = DirectoryServers::Load(ViewerSettings::FilePath(ProgramFolder));
    const DirectoryEndpoint& server = DirectoryServerList[static_cast<size_t>(which)];
    if (!server.IsSet()) {
        // The word joiner keeps the file's path on one line where the text
        // wraps.
        labNoDirectory->setText(QStringLiteral("No directory server is set: name them in DATA/") + QChar(0x2060) +
                                QStringLiteral("Kestro.ini, section \"Directory Servers\", keys \"Server1\" "
                                               "and \"Server2\"."));
        labNoDirectory->show();
        return;
    }
    DirectoryRequestWaiting_ = true;
    const CameraEndpoint endpoint(server.Host, server.Port);
    if (endpoint.Usable()) {
        SendDirectoryRequest(which, endpoint);
        return;
    }
    // Looked up without waiting: the window stays usable meanwhile.
    HostNames::LookUp(server.Host, this, [this, which, server](std::optional<uint32_t> address) {
        if (!address) {
            DirectoryRequestWaiting_ = false;
            labNoDirectory->setText(QStringLiteral("The directory server ") + server.Host +
                                    QStringLiteral(" cannot be found."));
            labNoDirectory->show();
            return;
        }
        SendDirectoryRequest(which, CameraEndpoint(server.Host, server.Port).WithAddress(*address));
    });
}

void TformServer::SendDirectoryRequest(int which, const CameraEndpoint& server)
{
    labNoDirectory->hide();
    // Entries count from this server alone, and only until this wait ends.
    DirectoryServersAsked = {};
    DirectoryServersAsked[static_cast<size_t>(which)] = server;
    udpServer->Send(server, BuildDirectoryListRequest());
    lvInfoserver->clear();
    KeepingInfoServerChoice_ = true;
    cbServerIP->clear();
    KeepingInfoServerChoice_ = false;
    DirectoryEntryCount = 0;
    DirectoryListComplete = false;
    platform::pumpUntil([this] { return DirectoryListComplete; }, kDirectoryWaitMs);
    DirectoryServersAsked = {};
    // A choice saved from an earlier run counts for the first list only.
    SavedInfoServerIndex_ = -1;
    DirectoryRequestWaiting_ = false;
}

bool TformServer::DirectoryListOutstanding() const
{
    return !DirectoryListComplete && DirectoryEntryCount < MaxDirectoryEntries &&
           std::any_of(DirectoryServersAsked.begin(), DirectoryServersAsked.end(),
                       [](const CameraEndpoint& server) { return !server.IsEmpty(); });
}

void TformServer::AddDirectoryEntry(std::span<const uint8_t> data, const QString& address)
{
    const std::optional<DirectoryEntry> entry = ReadDirectoryEntry(data);
    if (!entry)
        return;
    auto* row = new QTreeWidgetItem(lvInfoserver);
    row->setText(InfoSiteColumn, entry->InfoSite);
    row->setText(DomainColumn, entry->DomainName);
    row->setText(AddressColumn, address);
    row->setText(PortColumn, entry->PortText());
    KeepingInfoServerChoice_ = true;
    cbServerIP->addItem(entry->InfoSite);
    KeepInfoServerChoice();
}

QString TformServer::LookupDirectoryIp(const QString& infoSite) const
{
    const QString wanted = infoSite.trimmed();
    for (int i = 0; i < lvInfoserver->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvInfoserver->topLevelItem(i);
        if (row->text(InfoSiteColumn).trimmed() == wanted)
            return row->text(DomainColumn);
    }
    return {};
}

void TformServer::TimerGetonlineinfoserverTimer()
{
    if (NextDirectoryServer == 1) {
        NextDirectoryServer = 2;
        RequestDirectoryA();
    } else {
        NextDirectoryServer = 1;
        RequestDirectoryB();
    }
}

// ----------------------------------------------------------------- search

void TformServer::btnSearchClick()
{
    // Enter in the search fields as well as the button: one search at a
    // time while its server is looked up.
    if (SearchLookupRunning_)
        return;
    Polling_->RestartResults();
    if (cbServerIP->currentText().isEmpty()) {
        platform::interaction().showMessage(this, GetLangString(170));
        return;
    }
    const bool byCategory = cbSearchMethod->currentIndex() == static_cast<int>(SearchMethod::Category);
    if ((byCategory && cbCategoryItem->currentIndex() == 0) || (!byCategory && editSearch->text().isEmpty())) {
        platform::interaction().showMessage(this, GetLangString(171));
        return;
    }
    for (int i = 0; i < lvResult->RowCount(); ++i)
        Polling_->ForgetRow(lvResult->Row(i));
    lvResult->clear();
    SearchServerHost = LookupDirectoryIp(cbServerIP->currentText());
    const CameraEndpoint server(SearchServerHost, InfoServerPort());
    if (server.Usable()) {
        SendHello(server);
        return;
    }
    // The search waits for its server's address with its button out of
    // reach, so a second click cannot start a second search.
    SearchLookupRunning_ = true;
    btnSearch->setEnabled(false);
    platform::SetHourglassCursor();
    HostNames::LookUp(SearchServerHost, this, [this, server](std::optional<uint32_t> address) {
        SearchLookupRunning_ = false;
        btnSearch->setEnabled(true);
        platform::SetNormalCursor();
        if (!address) {
            platform::interaction().showMessage(this, QStringLiteral("Host Lookup Canceled"));
            return;
        }
        SendHello(server.WithAddress(*address));
    });
}

void TformServer::SendHello(const CameraEndpoint& server)
{
    // Replies count only from the address the hello goes to.
    SearchServer_ = server;
    SearchRunning_ = true;
    udpServer->Send(SearchServer_, BuildInfoServerHello());
    SearchCountdown = kSearchCountdown;
    timerCheckInfo->start();
}

void TformServer::timerCheckInfoTimer()
{
    --SearchCountdown;
    if (SearchCountdown > 0) {
        SetStatusText(GetLangString(55) + QString::number(SearchCountdown) + GetLangString(23));
        return;
    }
    timerCheckInfo->stop();
    SearchRunning_ = false;
    platform::interaction().showMessage(this, GetLangString(172));
    SearchCountdown = kSearchCountdown;
    SetStatusText(QString());
}

void TformServer::SendSearchRequest()
{
    const int method = cbSearchMethod->currentIndex();
    if (method < 0 || method > static_cast<int>(SearchMethod::PublisherName))
        return;
    // No category chosen at all goes out as FF FF.
    const auto category = static_cast<uint16_t>(cbCategoryItem->currentIndex());
    udpServer->Send(SearchServer_, BuildSearchRequest(static_cast<SearchMethod>(method), category, editSearch->text()));
}

void TformServer::HandleInfoServerReply(std::span<const uint8_t> reply)
{
    // Only the server the hello went to answers a search (ReplyPeers.h).
    if (!SearchRunning_)
        return;
    if (IsHelloAcknowledgement(reply)) {
        timerCheckInfo->stop();
        SetStatusText(QString());
        SearchCountdown = kSearchCountdown;
        SendSearchRequest();
        return;
    }
    if (!IsSearchResult(reply))
        return;
    SearchRunning_ = false;
    const std::vector<SearchResultEntry> entries = ReadSearchResult(reply);
    if (entries.empty()) {
        platform::interaction().showMessage(this, GetLangString(152));
        return;
    }
    PageControl1->setCurrentWidget(tsSearchResult);
    Polling_->StartResults();
    TimerGetCameraName->start();
    for (const SearchResultEntry& entry : entries) {
        lvResult->addTopLevelItem(new CameraListItem(entry.Address, QString::number(entry.Port)));
        SendNameQuery(entry.Address, entry.Port);
    }
    Polling_->SearchNameRounds = 0;
    timerSearchName->start();
}

// ------------------------------------------------------------- the pages

void TformServer::PageControl1Change()
{
    if (PageControl1->currentWidget() == tsInfoServer) {
        btnSearch->setFocus();
        if (!DirectoryListComplete)
            RequestDirectoryA();
    }
    if (AlarmMode) {
        PageControl1->setCurrentWidget(tsBookmark);
        return;
    }
    if (ConnectedHost == "0")
        return;
    tbDisconnect->setEnabled(false);
    tbRecord->setEnabled(false);
    tbSetup->setEnabled(false);
    tbRecord->setChecked(false);
    // A manual recording ends with the page: left asked for, it would start
    // again by itself with the next picture.
    ManualRecordRequested = false;
    ClearListSelection();
    Timer2->stop();
    timerCheckInfo->stop();
    SetStatusText(QString());
    if (IsRecording)
        CloseRecording();
}

}  // namespace viewer::mainwindow
