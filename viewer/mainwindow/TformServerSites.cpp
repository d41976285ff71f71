// The two camera lists: the bookmark file, the commands that add, edit,
// delete and copy rows, the popups, and the name polling's view of the rows.

#include <QAction>
#include <QStringList>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "common/Convert.h"
#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Paths.h"
#include "viewer/link/Globals.h"
#include "viewer/link/HostNames.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/NamePolling.h"
#include "viewer/mainwindow/SiteFile.h"
#include "viewer/mainwindow/SitePollingLists.h"
#include "viewer/mainwindow/SiteRows.h"
#include "viewer/mainwindow/TformAddSite.h"
#include "viewer/mainwindow/TformServer.h"

namespace viewer::mainwindow {

using namespace viewer::link;

namespace {

// Milliseconds between two polling ticks: the first interval drives the timer for the bookmarks,
// the second the one for the search results.
constexpr int kNameTimerMs = 1200;
constexpr int kSearchNameTimerMs = 1000;
// Texts the name columns show while polling: asking, no answer, empty name.
constexpr int kAskingText = 548;
constexpr int kNoAnswerText = 152;
constexpr int kEmptyNameText = 549;

// The same camera in whatever written form: "127.0.0.010" and port "0080"
// are 127.0.0.10 at port 80. `except` (the row being edited) does not count.
bool HasRow(const CameraListView* list, const QString& address, const QString& portText,
            const CameraListItem* except = nullptr)
{
    // Port text that is not a number counts as port 0, so the comparison is between parsed cameras
    // and never between the typed strings.
    const CameraEndpoint camera(address, common::TryStrToInt(portText.trimmed()).value_or(0));
    for (int i = 0; i < list->RowCount(); ++i)
        if (const CameraListItem* row = list->Row(i); row && row != except && row->Endpoint() == camera)
            return true;
    return false;
}

// Shows the add-site dialog with `caption` (its own when empty) and the
// given values; the address and port as typed, unless it was cancelled.
// A bookmark other than `editing` with the same camera is refused in the
// dialog, which says so.
std::optional<SiteRecord> AskNewSite(TformServer& form, const QString& caption, const QString& address,
                                     const QString& portText, const CameraListItem* editing = nullptr)
{
    TformAddSite dialog(&form);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.editIP->setText(address);
    dialog.editPort->setText(portText);
    // The dialog calls this with the values typed so far. The callback borrows the form and the
    // edited row, which is fine because the dialog is local and takes the callback with it when
    // this function returns.
    dialog.Exists = [&form, editing](const QString& a, const QString& p) { return HasRow(form.lvCam, a, p, editing); };
    if (platform::interaction().execModal(&dialog) != QDialog::Accepted)
        return std::nullopt;
    SiteRecord site{dialog.editIP->text().trimmed(), dialog.editPort->text().trimmed(), {}, {}};
    // The check is repeated on the trimmed values that will be stored. A duplicate found here
    // gives the same empty result as a cancelled dialog, so callers need only one test.
    if (HasRow(form.lvCam, site.Address, site.PortText, editing))
        return std::nullopt;
    return site;
}

// Only the pointer is compared and it is never dereferenced until a match is found, so asking for
// a row that has already been deleted gives null instead of touching freed memory.
CameraListItem* FindRow(const CameraListView* view, const void* row)
{
    for (int i = 0; i < view->RowCount(); ++i)
        if (CameraListItem* item = view->Row(i); item == row)
            return item;
    return nullptr;
}

}  // namespace

// ------------------------------------------------------------ the polling

std::vector<NamePollingLists::RowInfo> SitePollingLists::Rows(List list) const
{
    const CameraListView* view = list == Bookmarks ? Form_.lvCam : Form_.lvResult;
    std::vector<RowInfo> rows;
    for (int i = 0; i < view->RowCount(); ++i) {
        const CameraListItem* row = view->Row(i);
        if (!row)
            continue;
        // The row's own address is the key under which polling later hands back texts. The last
        // value is true only when both name columns hold text, and a placeholder counts as text
        // here.
        rows.push_back({row, row->Address(), row->Port(),
                        !row->text(CameraListItem::CameraNameColumn).isEmpty() &&
                            !row->text(CameraListItem::PublisherNameColumn).isEmpty()});
    }
    return rows;
}

// True means that this try is used up, whether or not a query went out; false means that the name
// is still being resolved and the row has to wait.
bool SitePollingLists::SendNameQuery(const QString& host, int port)
{
    const CameraEndpoint camera(host, port);
    // A numeric address needs no resolver, and with an unusable port a lookup would gain nothing,
    // so both go straight to the form.
    if (!camera.IsName() || !camera.PortUsable()) {
        Form_.SendNameQuery(host, port);
        return true;
    }
    // A name is asked again once its answer is old; the row waits for the
    // answer (as long as the resolver takes) and the others are polled
    // meanwhile. A name that cannot be found counts as a try.
    if (HostNames::Running(host))
        return false;
    // The outer optional is empty when no answer is remembered, the inner one when the lookup
    // failed. For a new name the first call starts a lookup and returns false, calls during the
    // lookup return false too, and a later one finds the answer: with an address it sends and
    // returns true, after a failure it returns true without sending.
    if (const std::optional<std::optional<uint32_t>> answer = HostNames::Remembered(host)) {
        if (*answer)
            Form_.SendNameQuery(host, port);
        return true;
    }
    // The callback has nothing to do, because the next call for this row picks the result up
    // through Remembered.
    HostNames::LookUp(host, &Form_, [](std::optional<uint32_t>) {});
    return false;
}

void SitePollingLists::ShowPlaceholder(List list, const void* row, Placeholder text)
{
    // A record names its row itself, never by position, so rows added or
    // deleted during the polling never get another camera's texts.
    if (CameraListItem* item = FindRow(list == Bookmarks ? Form_.lvCam : Form_.lvResult, row)) {
        const QString shown = Form_.GetLangString(text == Placeholder::Asking ? kAskingText : kNoAnswerText);
        item->setText(CameraListItem::CameraNameColumn, shown);
        item->setText(CameraListItem::PublisherNameColumn, shown);
    }
}

void SitePollingLists::ShowName(List list, const void* row, bool publisher, const QString& name)
{
    if (CameraListItem* item = FindRow(list == Bookmarks ? Form_.lvCam : Form_.lvResult, row)) {
        const int column = publisher ? CameraListItem::PublisherNameColumn : CameraListItem::CameraNameColumn;
        // The name is set before the notice for an empty one, so that the notice is the text left
        // standing in the column.
        item->SetRealName(column, name);
        if (name.isEmpty())
            item->setText(column, Form_.GetLangString(kEmptyNameText));
    }
}

// ------------------------------------------------------------- setting up

void TformServer::SetUpSitesAndDirectory()
{
    // The lists come first because the polling object is built on a reference to them; they must
    // stay alive as long as it does.
    PollingLists_ = std::make_unique<SitePollingLists>(*this);
    Polling_ = std::make_unique<NamePolling>(*PollingLists_);

    TimerGetCameraName = new QTimer(this);
    TimerGetCameraName->setInterval(kNameTimerMs);
    connect(TimerGetCameraName, &QTimer::timeout, this, platform::guarded([this] { TimerGetCameraNameTimer(); }));
    TimerGetCameraName->start();
    timerSearchName = new QTimer(this);
    timerSearchName->setInterval(kSearchNameTimerMs);
    // Unlike the bookmark timer, this one is only connected here and stays stopped.
    connect(timerSearchName, &QTimer::timeout, this, platform::guarded([this] { timerSearchNameTimer(); }));

    for (CameraListView* list : {lvCam, lvResult}) {
        // A view does not take ownership of its delegate, so the list is made its parent and
        // deletes it.
        list->setItemDelegate(new RowColourDelegate(list));
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // The list is captured by value since the loop variable changes. Scrolling views report
        // this position relative to their viewport, not the widget with its header, hence the
        // mapping through the viewport.
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
            platform::guarded([&] { lvCamContextPopup(list->Tag, list->viewport()->mapToGlobal(pos)); })();
        });
    }
    // These entries of the bookmark popup are kept but never shown.
    for (QAction* hidden : {pmChangeCameraIPorPortNo->menuAction(), pmChangeSetting, pmChangeEMail,
                            pmMoveToBottom, pmMoveToTop})
        hidden->setVisible(false);
    pmCam->insertSeparator(pmEdit);
    pmResult->insertSeparator(pmConnect1);
    for (QMenu* popup : {pmCam, pmResult})
        connect(popup, &QMenu::aboutToShow, this, [this] { pmCamPopup(); });

    connect(mmAddSite, &QAction::triggered, this, platform::guarded([this] { mmAddSiteClick(); }));
    connect(pmChangeIPorPort, &QAction::triggered, this,
            platform::guarded([this] { pmChangeCameraIPorPortNoClick(); }));
    connect(pmEdit, &QAction::triggered, this, platform::guarded([this] { pmEditClick(); }));
    connect(pmDelete, &QAction::triggered, this, platform::guarded([this] { pmDeleteClick(); }));
    connect(pmAddBookmark, &QAction::triggered, this, platform::guarded([this] { pmAddBookmarkClick(); }));

    SetUpDirectoryClient();
}

// ----------------------------------------------------------- the bookmarks

void TformServer::LoadBookmarks()
{
    // The bookmark loader makes the DATA folder that the settings live in.
    platform::ensureFolder(platform::resolveUnder(ProgramFolder, "DATA"));
    // Rows are appended in the order of the file, and the list owns each one from then on.
    for (const SiteRecord& site : SiteFile::Load(SiteFile::FilePath(ProgramFolder)))
        lvCam->addTopLevelItem(new CameraListItem(site.Address, site.PortText, site.CameraName, site.PublisherName));
}

void TformServer::SaveBookmarks()
{
    // The placeholder texts depend on the language, so they are fetched at each save. NameToStore
    // gets them together with the shown text and the row's last name, to tell a real name from a
    // polling notice.
    const QStringList placeholders = {GetLangString(kAskingText), GetLangString(kNoAnswerText),
                                      GetLangString(kEmptyNameText)};
    std::vector<SiteRecord> sites;
    for (int i = 0; i < lvCam->RowCount(); ++i) {
        const CameraListItem* row = lvCam->Row(i);
        if (!row)
            continue;
        sites.push_back({row->Address(), row->PortText(),
                         NameToStore(row->text(CameraListItem::CameraNameColumn), row->LastCameraName, placeholders),
                         NameToStore(row->text(CameraListItem::PublisherNameColumn), row->LastPublisherName,
                                     placeholders)});
    }
    // The whole list is written each time, in row order. A failure is reported to the user and
    // leaves the rows in the window as they are.
    std::string error;
    if (!SiteFile::Save(SiteFile::FilePath(ProgramFolder), sites, &error))
        platform::interaction().messageBox(
            this, QStringLiteral("The bookmarks could not be saved: ") + QString::fromStdString(error),
            GetLangString(369));
}

void TformServer::mmAddSiteClick()
{
    const std::optional<SiteRecord> site = AskNewSite(*this, QString(), QString(), "80");
    if (!site)
        return;
    // A camera typed by hand goes to the top of the list, whereas one taken over from the search
    // results is appended at the end.
    lvCam->insertTopLevelItem(0, new CameraListItem(site->Address, site->PortText));
    SendNameQuery(site->Address, common::TryStrToInt(site->PortText).value_or(0));
    SaveBookmarks();
}

void TformServer::pmChangeCameraIPorPortNoClick()
{
    CameraListItem* row = lvCam->SelectedRow();
    if (!row) {
        platform::interaction().messageBox(this, GetLangString(160), GetLangString(369));
        return;
    }
    SetStatusText(QString());
    // The edited row matches itself, so unchanged values change nothing.
    const std::optional<SiteRecord> site =
        AskNewSite(*this, GetLangString(32), row->Address(), row->PortText(), row);
    if (!site)
        return;
    // The row object stays the same and only its texts change, so a polling record that names this
    // row still finds it.
    row->setText(CameraListItem::AddressColumn, site->Address);
    row->setText(CameraListItem::PortColumn, site->PortText);
}

// Rows of both lists are deleted through here. The pending connect and the polling both refer to
// rows by pointer, so they must let go before the delete; deleting the item also takes it out of
// its list.
void TformServer::DeleteRow(CameraListItem* row)
{
    if (row == PendingRow_)
        CancelPendingConnect();
    Polling_->ForgetRow(row);
    delete row;
}

void TformServer::pmDeleteClick()
{
    if (ConnectedHost == "0")
        return;
    SendLogout(ConnectedHost, ConnectedPort);
    tbDisconnect->setEnabled(false);
    tbSetup->setEnabled(false);
    tbRecord->setChecked(false);
    CameraListItem* row = lvCam->SelectedRow();
    if (!row) {
        platform::interaction().messageBox(this, GetLangString(160), GetLangString(369));
        return;
    }
    Connection.Stop();
    SetStatusText(QString());
    DeleteRow(row);
}

void TformServer::pmAddBookmarkClick()
{
    CameraListItem* result = lvResult->SelectedRow();
    if (!result) {
        platform::interaction().messageBox(this, GetLangString(160), GetLangString(369));
        return;
    }
    // The result leaves the search list in either case. If its camera is already bookmarked,
    // nothing is added and the file is not rewritten.
    if (!HasRow(lvCam, result->Address(), result->PortText())) {
        auto* row = new CameraListItem(result->Address(), result->PortText(),
                                       result->text(CameraListItem::CameraNameColumn),
                                       result->text(CameraListItem::PublisherNameColumn));
        // The columns may be showing a placeholder at this moment. With the last names copied as
        // well, the save below still has them to work with.
        row->LastCameraName = result->LastCameraName;
        row->LastPublisherName = result->LastPublisherName;
        row->ImageIndex = result->ImageIndex;
        lvCam->addTopLevelItem(row);
        // This frees the result, so everything needed from it has to be copied into the new row
        // beforehand.
        DeleteRow(result);
        SaveBookmarks();
        return;
    }
    DeleteRow(result);
}

void TformServer::pmCamPopup()
{
    timerMsg->stop();
}

// Tag 0 is the bookmark list and any other tag the search results, whose popup still opens in
// alarm mode. The result tells whether a popup was opened; popup() returns at once, without
// waiting for a choice.
bool TformServer::lvCamContextPopup(int senderTag, const QPoint& globalPos)
{
    // No bookmark commands while an alarm camera's pictures are followed.
    if (senderTag == 0 && AlarmMode)
        return false;
    (senderTag == 0 ? pmCam : pmResult)->popup(globalPos);
    return true;
}

// ------------------------------------------------------------ name polling

void TformServer::StartNamePolling()
{
    Polling_->StartBookmarks();
}

void TformServer::HandleNameReply(const QString& host, int port, const QString& name, int code)
{
    Polling_->HandleNameReply(host, port, name, code);
}

void TformServer::TimerGetCameraNameTimer()
{
    // Tick does one step of the polling and returns true when the timer is no longer needed.
    if (Polling_->Tick())
        TimerGetCameraName->stop();
}

void TformServer::timerSearchNameTimer()
{
    if (Polling_->SearchTick())
        timerSearchName->stop();
}

}  // namespace viewer::mainwindow
