#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QMainWindow>
#include <QMargins>
#include <QSize>
#include <QStringList>

#include "common/LangFile.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/LivePictureLoop.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/mainwindow/CameraConnection.h"
#include "viewer/mainwindow/DirectoryServers.h"
#include "viewer/mainwindow/LivePictureReader.h"
#include "viewer/mainwindow/MainRecording.h"
#include "viewer/mainwindow/OverlayLine.h"
#include "viewer/mainwindow/ReplyPeers.h"
#include "viewer/mainwindow/ViewingPortKeeper.h"
#include "viewer/mainwindow/stRecStatus.h"

class QAction;
class QPainter;
class QRect;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace platform {
class Marker;
class WavePlayer;
}

namespace viewer::videoserver {
class TForm4ChannelSetup;
class TFormDuskhareSetup;
}

namespace viewer::panels {
class YDataPicture;
}

namespace viewer::recording {
class TFrmFilesplit;
class TFormPlayer;
}

namespace viewer::mainwindow {

class CameraListItem;
class CameraListView;
struct ScreenLayout;
class NamePolling;
class SitePollingLists;

// Posted by a recording window when it has closed, so that the main window
// frees its slot.
inline constexpr QEvent::Type WM_TRIGGER_SLOT_DONE = static_cast<QEvent::Type>(QEvent::User + 11);

// The viewer's main window: its two sockets, its lists and menus, and the
// state that the other parts of the camera link share.
class TformServer : public QMainWindow, public link::MainWindowServices {
    Q_OBJECT
    Q_DISABLE_COPY(TformServer)
public:
    explicit TformServer(QWidget* parent = nullptr);
    ~TformServer() override;

    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void FormDestroy();
    void WMMove();
    // Puts every visible side panel in its place right of the window.
    void DockSidePanels();
    QPoint ChannelDockPoint() const;
    void WMTriggerSlotDone();

    // ---- Main-window services ----
    link::CameraSocket& ViewingSocket() override { return *udpServer; }
    link::CameraSocket& AlarmListener() override { return *udpServer1; }
    int ViewingPort() const override;
    void SendLogin(const QString& host, int port) override;
    void SendLogout(const QString& host, int port) override;
    void RequestNextImage() override;
    std::optional<QString> ShowPasswordPrompt(const link::CameraEndpoint& camera) override;
    bool PasswordPromptVisible() const override;
    void ClearListSelection() override;
    QWidget* MainWindow() override { return this; }
    QString GetLangString(int number) const override;
    void SetStatusText(const QString& text) override;
    void RepaintStatusBar() override;
    void HideNoSignal() override;
    void SelectVideoChannel(int index) override;
    void NotifySlotDone() override;

    void mmExitClick();
    void mmAboutClick();
    void mmSetPortClick();
    // The image-data player, shown modally; the main window's own traffic
    // waits while it is open.
    void mmPlayImageClick();
    void ToolButton2Click();
    // Shows the recording browser (made the first time), modeless.
    void VormisPlayer1Click();
    recording::TFormPlayer* FormPlayer = nullptr;

    // ---- Receiving (both sockets) ----
    void udpServerDataReceived(int NumberBytes, const QString& FromIP, int Port);
    // Returns 0 when the datagram fails the length rule, else 1.
    int DispatchReply(std::span<const uint8_t> data, int port, const QString& host);

    // ---- The connection to the camera ----
    void SendNameQuery(const QString& host, int port);
    void SendStatusQuery(const QString& host, int port);
    void HandleLoginReply(std::span<const uint8_t> reply);
    // Sender: 0 the bookmarks (and the keys of either list), 1 the results.
    void lvCamClick(int senderTag);
    // Sender: 0 the bookmarks, 1 the results.
    void lvCamKeyUp(int key, int senderTag = 0);
    // A chosen camera's name is being looked up before its connect step.
    bool ConnectPending() const;
    void timerMsgTimer();
    void Timer2Timer();
    void CheckTimerTimer();
    void tbDisconnectClick();
    void pmDisconnectClick();
    void mmConnectClick();
    void mmDisconnectClick();
    // Connect from a popup: 0 the bookmarks, 1 the results.
    void pmConnectClick(int senderTag);
    // Ends the connection to the chosen camera at the endpoint its login
    // went to, whoever sent last.
    void LogoutConnectedCamera();
    // The camera's session with this viewer has ended: its row no longer
    // counts as connected and the tool bar offers nothing of it.
    void ShowSessionEnded(const QString& host);

    // ---- Handlers that other work fills ----
    void HandleInfoServerReply(std::span<const uint8_t> reply);
    void HandleImageFragment(std::span<const uint8_t> fragment);
    // Tells both reading threads what the window decides now: whom it hears,
    // and whether they collect the chosen camera's pictures. Every datagram
    // the window handles and every request it sends does so; whoever
    // changes whom it hears by other means calls it.
    void PublishLiveView();
    void HandleNameReply(const QString& host, int port, const QString& name, int code);
    void AddDirectoryEntry(std::span<const uint8_t> entry, const QString& address);

    // ---- Command replies ----
    void HandleStatusReply(std::span<const uint8_t> reply, const QString& host, int port);
    void HandleGprsReply(std::span<const uint8_t> reply);
    // The output-state query (channel query) to the sender of the reply
    // being handled.
    void SendMultiOutputQuery();
    void SendTriggerOutQuery(const QString& host, int port);
    void SendLoopingQuery(const QString& host, int port);
    // Names and report flags of the listed cameras. Names go to the rows of
    // the sender of the reply being handled: code 1 camera name, 2 publisher
    // name, 3 and 4 the same from a camera of the second kind.
    void SetItemNames(const QString& name, int code);
    // Codes as TCamStat::SetFlag; a search result is preferred to a bookmark.
    void SetCameraStateFlag(const QString& host, int code);
    void pmDeleteClick();
    // The PC alarm sound of an alarm and of a camera-alarm recording.
    void StartPcAlarm();

    // ---- Camera commands of the tool bar ----
    // Sender: the button clicked; anything else sends nothing.
    void tbGetImageClick(QObject* Sender);
    void tbTriggerOutClick();
    void tbTriggout2BClick();
    void tbTriggout3BClick();
    void tbTriggout4BClick();
    void tbLoopingClick();
    // Kinds 1/2 trigger input on/off, 3/4 trigger output on/off, 5/6 motion
    // detection on/off, 7 stop sending alarm pictures.
    void SendSwitchCommand(const QString& host, int kind);
    void tbCloseConnectClick();
    void mmRZ62FuncClick();

    // ---- Launching the setup, flow-control and colour windows ----
    void mmCameraSettingClick();
    void tbSetupClick();
    void pmChangeSettingClick();
    void mmFlowControlClick();
    void mmColorAdjustClick();

    void cbSearchMethodChange();

    // Status bar panel 1.
    QString StatusText() const;

    // What the program does to end; tests replace it.
    std::function<void()> RequestTerminate;

    // ---- Shared main-window state ----
    // The sender of the last datagram that the main window took from a peer
    // it talks to (ReplyPeers.h); strangers' datagrams leave it as it was.
    QString SenderHost;
    int SenderPort = 0;
    link::CameraEndpoint Sender() const { return link::CameraEndpoint(SenderHost, SenderPort); }
    // The countdown, the login's endpoint and what the camera accepted.
    CameraConnection Connection;
    bool IgnoreTraffic = false;
    // The file splitter, made on first use and kept, so it remembers its
    // part count.
    recording::TFrmFilesplit* FrmFilesplit = nullptr;
    bool WaitingForStop = false;
    bool AlarmListenerActive = false;
    bool ReplyOnAlarmListener = false;
    bool AlarmMode = false;
    std::array<stRecStatus, 4> TriggerSlots{};
    bool DeviceInfoReceived = false;
    bool SidePanelsDocked = false;
    std::array<bool, 4> PendingOutputToggle{};
    int MotionIconState = 3;
    int TriggerInIconState = 3;
    int TriggerOutIconState = 3;
    bool Heartbeat = false;
    int ResetClickCount = 0;
    int DirectoryEntryCount = 0;
    bool DirectoryListComplete = false;
    int AlarmSoundCountdown = 0;
    int NextDirectoryServer = 1;
    // The size code of the last picture-size command ('0', '1', '2').
    char RequestedSizeCode = '0';
    bool FourChannelView = false;

    // ---- Alarm-camera state; the main-window recording keeps it up to
    // date ----
    // The one camera whose alarm pictures the main window follows now, empty
    // when none: its picture requests and its stop command go there, not to
    // whoever sent last. It never becomes the connected camera: that stays
    // the camera the user chose, and no dialog is opened for this one.
    link::CameraEndpoint AlarmCamera;

    // The most entries one directory list may bring.
    static constexpr int MaxDirectoryEntries = 256;

    // Settings (DATA/Kestro.ini).
    std::filesystem::path ProgramFolder;
    bool UseAviFormat = false;
    bool IsRecording = false;
    // The configured viewing port; 0 in a second viewer.
    int IncomingPort = 0;
    // Whether this viewer found no other one running at start.
    bool FirstInstance = false;

    // ---- Components ----
    link::CameraSocket* udpServer;   // viewing socket, Tag 0
    link::CameraSocket* udpServer1;  // alarm listener, Tag 1

    QMenu* mmFile;
    QAction* mmExit;
    QMenu* mmFunction;
    QAction* mmConnect;
    QAction* mmDisconnect;
    QAction* mmPlayImage;
    QAction* VormisPlayer1;
    QAction* mmRZ62Func;
    QAction* Ydata1;
    QMenu* mmBookmark;
    QAction* mmAddSite;
    QAction* pmChangeIPorPort;
    QMenu* mmSettings;
    QMenu* mmSetImageFormat;
    QAction* mmKestroFormat;
    QAction* mmAVI;
    QAction* mmSetDirectory;
    QAction* mmSetRecTime;
    QAction* Set1;
    QAction* mmSetPort;
    QAction* mmPCAlarm;
    QMenu* miViewModelForVormis;
    QAction* miOneChannel;
    QAction* miFourChannel;
    QMenu* mmCamera;
    QAction* mmCameraSetting;
    QAction* mmFlowControl;
    QAction* mmColorAdjust;
    QMenu* mmImageSize;
    QAction* mmFullSize;
    QAction* mmHalfSize;
    QAction* mmSmallSize;
    QMenu* mmScreenSize;
    QAction* mmNormal;
    QAction* mmDouble;
    QMenu* mmHelp;
    QAction* mmAbout;

    QMenu* pmCam;
    QAction* pmConnect;
    QAction* pmDisconnect;
    QMenu* pmChangeCameraIPorPortNo;
    QAction* pmChangeIP;
    QAction* pmChangePort;
    QAction* pmChangeSetting;
    QAction* pmEdit;
    QAction* pmChangeEMail;
    QAction* pmMoveToBottom;
    QAction* pmMoveToTop;
    QAction* pmDelete;

    QMenu* pmResult;
    QAction* pmAddBookmark;
    QAction* pmConnect1;
    QAction* pmDisconnect1;

    QToolBar* ToolBar1;
    QToolButton* tbFullSize;
    QToolButton* tbHalfSize;
    QToolButton* tbSmallerSize;
    QToolButton* tbNormal;
    QToolButton* tbDouble;
    QToolButton* tbSetup;
    QToolButton* tbDisconnect;
    QToolButton* tbRecord;
    QToolButton* ToolButton2;
    QToolButton* ToolButton4;
    QToolButton* tbJpeg;
    QToolButton* tbLooping;
    QToolButton* tbTriggerOut;
    QToolButton* tbTriggout2B;
    QToolButton* tbTriggout3B;
    QToolButton* tbTriggout4B;
    QToolButton* tbCloseConnect;  // GPRS cameras only

    QTabWidget* PageControl1;
    QWidget* tsBookmark;
    QWidget* tsInfoServer;
    QWidget* tsSearchResult;
    CameraListView* lvCam;     // Tag 0
    CameraListView* lvResult;  // Tag 1

    QLabel* labInfoServer;
    QComboBox* cbServerIP;
    QLabel* labSearchBy;
    QComboBox* cbSearchMethod;
    QLabel* labSearchItem;
    QComboBox* cbCategoryItem;
    QLineEdit* editSearch;
    QPushButton* btnSearch;
    QPushButton* btnReset;

    QWidget* PicturePanel;
    QLabel* Image;  // the live picture
    QLabel* Image3;
    QWidget* PaintBox2;
    QLabel* fcLabelMessage;  // "No Signal"

    QStatusBar* sbServer;
    QTimer* Timer2;
    QTimer* timerMsg;
    QTimer* CheckTimer;
    QTimer* timerChgImgSize;

    // ---- Live pictures and screen sizes ----
    // The dispatcher's picture fragments: filed per frame id; a completed
    // picture is rebuilt, decoded, shown and the next one asked for.
    // `picture` is a freshly decoded picture that nothing else holds: the
    // overlay line may be drawn into it.
    void ShowFrame(QImage& picture, uint32_t frameId);
    // Applies the layout of the current screen size for `SizeCode`.
    void ReapplyScreenSize();
    void StartQuadSizeCycle();
    void ShowChannelImage(const QImage& bitmap, int channel);
    void SetChannelFrame(int channel);
    void SendQuadImageSize();
    void SendChannelSelect(uint8_t code);
    void PlaceChannelPanel(const QString& name, int rowOffset, int columnOffset);
    void tbNormalClick();
    void tbDoubleClick();
    // Tag 0 "Normal", 1 "Double".
    void mmScreenSizeClick(int tag);
    // Tag 0 full, 1 half, 2 small.
    void mmImageSizeClick(int tag);
    void miFourChannelClick();
    void miOneChannelClick();
    void timerChgImgSizeTimer();
    void timerChangeChannelTimer();

    std::unique_ptr<link::LivePictureLoop> PictureList;
    char SizeCode = 0;
    bool SkipNextPicture = false;
    bool NormalScreenSize = true;
    QImage FrameBitmap;
    // Live pictures are decoded into these in turn: while one is on the
    // screen, the other is free to take the next picture without a fresh
    // buffer.
    std::array<QImage, 2> DecodedFrames;
    size_t NextDecodedFrame = 0;
    // The rebuilt JPEG of the picture being shown.
    QByteArray PictureStream;
    QString OverlayText;
    OverlayLine LiveOverlay;
    std::array<bool, 8> TriggerInputs{};
    int FrameChannel = 0;
    bool FrameChannelPending = false;
    // The video-server dialogs while they are open; their picture boxes
    // then take the live pictures.
    videoserver::TForm4ChannelSetup* Form4ChannelSetup = nullptr;
    videoserver::TFormDuskhareSetup* FormDuskhareSetup = nullptr;
    QWidget* pnlViewPanel;
    QWidget* pnlChannelOne;
    QWidget* pnlChannelTwo;
    QWidget* pnlChannelThree;
    QWidget* pnlChannelFour;
    QLabel* imgChannelOne;
    QLabel* imgChannelTwo;
    QLabel* imgChannelThree;
    QLabel* imgChannelFour;
    QTimer* timerChangeChannel;
    // ---- The site list and bookmarks (TformServerSites.cpp) ----
    void mmAddSiteClick();
    void pmChangeCameraIPorPortNoClick();
    void pmEditClick() { pmChangeCameraIPorPortNoClick(); }
    void pmAddBookmarkClick();
    // Opening either popup stops a running connect countdown.
    void pmCamPopup();
    // A context menu asked for on a list (Tag 0 bookmarks, 1 results);
    // false when it is refused.
    bool lvCamContextPopup(int senderTag, const QPoint& globalPos);
    // Deletes a row and its place in the name polling.
    void DeleteRow(CameraListItem* row);
    NamePolling& Polling() { return *Polling_; }
    void TimerGetCameraNameTimer();
    void timerSearchNameTimer();
    QTimer* TimerGetCameraName;
    QTimer* timerSearchName;

    // ---- The directory client (TformServerDirectory.cpp) ----
    void RequestDirectoryA();
    void RequestDirectoryB();
    QString LookupDirectoryIp(const QString& infoSite) const;
    void SendSearchRequest();
    void btnSearchClick();
    void timerCheckInfoTimer();
    void TimerGetonlineinfoserverTimer();
    void PageControl1Change();
    // Puts the info server chosen back after the list changed.
    void KeepInfoServerChoice();
    // The directory servers as configured, and the addresses they were
    // asked at, which their entries must come from.
    std::array<DirectoryEndpoint, 2> DirectoryServerList;
    std::array<link::CameraEndpoint, 2> DirectoryServersAsked;
    QString SearchServerHost;
    int SearchCountdown = 5;
    QTreeWidget* lvInfoserver;
    QLabel* labNoDirectory;
    QTimer* timerCheckInfo;
    QTimer* TimerGetonlineinfoserver;
    // ---- Status bar ----
    void sbServerDrawPanel(QPainter& painter, int panel, const QRect& rect);
    // `x` in the bar's own coordinates.
    void sbServerMouseMove(int x);
    void sbServerDblClick();
    // The live view calls this for every picture it shows.
    void PictureShown();
    QWidget* sbHeartbeatPanel = nullptr;  // panel 0
    QWidget* sbStatePanel = nullptr;      // panel 2

    // ---- PC alarm sound ----
    void timerAlarmTimer();
    void ToolButton4Click();
    void mmPCAlarmClick();
    QTimer* timerAlarm = nullptr;
    std::unique_ptr<platform::WavePlayer> AlarmSound;

    // ---- Region overlay and Y-data display ----
    // Edges as the mouse left them: right and bottom may lie left of or
    // above left and top.
    struct RegionRectangle {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
    };
    // x and y in PaintBox2's coordinates.
    void PaintBox2MouseDown(int x, int y);
    void PaintBox2MouseMove(int x, int y);
    void PaintBox2MouseUp();
    void PaintBox2Paint(QPainter& painter);
    void TimerPaintTimer();
    void Ydata1Click();
    // The live view hands every complete picture stream (stored header and
    // payload) here before showing it. Returns whether the Y-data display
    // took it: shown, or dropped when it did not decode.
    bool ShowYDataFrame(std::span<const uint8_t> stream, char sizeCode);
    RegionRectangle RegionRect;
    bool RegionDragging = false;
    bool YDataDisplay = false;
    QTimer* TimerPaint = nullptr;
    std::unique_ptr<panels::YDataPicture> YData;

    // ---- Main-window recording ----
    void tbRecordClick();
    void timerRecordTimer();
    void timerWaitTriggerTimer();
    void mmSetRecTimeClick();
    void mmSetDirectoryClick();
    void mmKestroFormatClick();
    void mmAVIClick();
    void tbJpegClick();
    bool ManualRecordRequested = false;
    bool ManualStopRequested = false;
    bool StopRequested = false;
    bool AlarmStopPause = false;
    int32_t RecordCountdown = 10;
    int32_t FrameDelayTicks = 0;
    QTimer* timerRecord = nullptr;
    QTimer* timerWaitTrigger = nullptr;
    // The image data file or AVI being recorded.
    std::unique_ptr<MainRecordingFile> RecordFile_;
    // How long the main window ignores traffic after a stop command; tests
    // shorten it.
    static int StopWaitMs;
    // How long a followed alarm camera may stay silent before the main
    // window goes back to the camera the user chose; tests shorten it.
    static int AlarmSilenceMs;
    // Since the followed alarm camera's last alarm picture.
    QElapsedTimer AlarmLastHeard;
    // ---- end of recording ----

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildPages();
    void BuildStatusBar();
    void SetUpAlarmSound();
    void SetUpRegionOverlay();
    void SetUpYData();
    void LoadLanguage();

    void TakeInstanceMarker();
    void OpenAlarmListener();
    void OpenViewingSocket();
    void ShowPortTakenMessage(int port);
    void ShowPortFailure(int port, const ViewingPortKeeper::Result& result);

    void ReadSettings();
    void SaveSettings();
    void LoadBookmarks();
    void SaveBookmarks();
    void StartNamePolling();
    // Builds the site list's and the directory client's timers, popups and
    // connections.
    void SetUpSitesAndDirectory();
    void SetUpDirectoryClient();
    void RequestDirectory(int which);
    // Asks `which` directory server (its address known) for the list and
    // waits for it.
    void SendDirectoryRequest(int which, const link::CameraEndpoint& server);
    // Greets the info server of a search (its address known).
    void SendHello(const link::CameraEndpoint& server);
    void CloseRecording();
    void CloseRecordingWindows();

    void HandleAlarmPush(const QString& host, int port);
    void PassToRunningRecording(std::span<const uint8_t> data, const QString& host, int port);
    void PassToRecordingWindow(int slot, std::span<const uint8_t> data);
    void StartAlarmRecording(int slot, const QString& host);
    void HandleRz62NameBlock(std::span<const uint8_t> data);
    void ShowConnectFailure();
    void BuildLiveView();
    // X1 (normal) or X2 for the current size code.
    void ApplyScreenSize(bool normal);
    void ApplyFirstLayout();
    void ApplyLayout(const ScreenLayout& layout);
    // Gives the window the outer size `outer`, frame included, as far as
    // the screen's available area lets it, and keeps it on the screen.
    void SetOuterSize(QSize outer);
    // Sizes the window again when the window manager's frame turns out
    // other than the one it was sized for.
    void KeepLayoutFramed();
    QRect AvailableArea() const;
    // The outer size the layout asked for, and the frame it was sized with.
    QSize LayoutOuterSize_;
    QMargins LayoutFrame_;
    QSize LayoutClient_;
    // What applying the screen size left, for the picture after: while
    // nothing of it has changed, applying it again would change nothing.
    struct AppliedScreen {
        bool Normal = true;
        char SizeCode = 0;
        bool Extra = false;
        QRect Screen;
        QRect Frame;
        QRect Client;
        QSize Panel;
        QRect Image;
        std::array<int, 8> Columns{};
        bool ChannelShown = false;
        QPoint ChannelAt;
        bool MessageShown = false;
        QPoint MessageAt;
        bool operator==(const AppliedScreen&) const = default;
    };
    AppliedScreen CurrentScreen() const;
    std::optional<AppliedScreen> ScreenApplied_;
    // Where the recording of the live pictures joins the picture path. The
    // filter may change the alarm byte; false drops the fragment.
    bool RecordingFilterFragment(uint8_t& alarmByte);
    void RecordingStartStop(uint8_t alarmByte);
    void RecordingStorePicture(const QByteArray& stream);
    void RecordingAppendFrame(const QImage& bitmap);
    void SetUpRecording();
    void StartRecording();
    void StopRecordingWithCommand();
    void EndManualRecording();
    void SendAlarmStop();
    void WaitForStop();
    // The main window follows an alarm no more: its recording is closed,
    // the menus come back, and the camera the user chose is shown again.
    // `tellCamera`: the alarm camera is told to stop sending its pictures.
    void EndAlarmFollowing(bool tellCamera);
    // Pictures of the camera the user chose flow again, if it is logged in.
    void ResumeUserCamera();
    bool UserCameraLoggedIn() const;
    bool ShowRecordingFailure();
    void SetRecordingFormat(bool avi);
    uint8_t RecordingAlarmByte_ = 0;
    void ApplyStamp(const link::ImageStamp& stamp, const link::StampDevice& device);
    link::StampDevice CurrentStampDevice() const;
    QString CaptionForSender() const;
    void ReportHeaderFailure(const QString& text);
    bool HeaderFailureReported_ = false;
    // The steps every finished picture takes, from either path: the
    // window's own collection (`requestNext`: it asks for the next picture
    // itself) or a reading thread's. A null `decoded` is decoded here.
    void CompletePicture(const QByteArray* stream, const QString& headerFailure, QImage* decoded, uint32_t frameId,
                         bool requestNext);

    // ---- the viewing sockets' reading threads (LivePictureReader.h) ----
    void SetUpLiveReading();
    void StopLiveReading();
    // Pictures collected so far are not shown: the view changed.
    void RestartLivePictures();
    // The plain live view of the chosen camera, which a reading thread may
    // collect for the window.
    bool LiveCollecting() const;
    void ShowLivePicture(LivePicture& picture);
    void SendOwedRequest(LivePictureReader& reader, link::CameraSocket& socket);
    std::unique_ptr<LivePictureReader> ViewingReader_;
    std::unique_ptr<LivePictureReader> ListenerReader_;
    uint64_t LiveGeneration_ = 1;
    link::CameraEndpoint LiveCamera_;
    // The peers whose datagrams the dispatcher takes now.
    PeerSet Peers() const;
    // A directory entry of the list being fetched.
    void HandleDirectoryEntry(std::span<const uint8_t> data);
    // A list request waits for its entries: from its send until the list is
    // complete, its wait is over or it has the most entries a list may have.
    bool DirectoryListOutstanding() const;
    // The camera as the user knows it: its bookmark's name where it has
    // one, and its address and port.
    QString CameraText(const link::CameraEndpoint& camera) const;
    // What the status bar says when a camera known only by its alarm asks
    // for a password.
    QString AlarmOnlyPasswordText(const link::CameraEndpoint& camera) const;
    // The cameras the main window asked for their names: only they may
    // name themselves.
    AskedCameras NamesAsked_;
    // Shows `text` in a plain message box unless a box of the same text is
    // open already: no camera can stack them.
    void ShowMessageOnce(const QString& text);
    // Asks for a password for the login that `host`:`port` refused and, on
    // OK, logs in there again with it.
    void RetryLoginWithPassword(link::PasswordKind kind, const QString& host, int port);
    // Runs `then` once a datagram can go to `row`'s camera: at once for an
    // address, after a lookup (that nothing waits for) for a name. A row
    // that cannot be used says why in the status text instead.
    void WhenReachable(CameraListItem* row, std::function<void()> then);
    // Drops a connect that waits for its name; no-op when none waits.
    void CancelPendingConnect();
    void EndPendingRow();
    // The rest of the connect step, once the row's camera can be reached.
    void ConnectToRow(CameraListItem* row);
    // Logs out of the connected camera and stops what belongs to it.
    void LeaveConnectedCamera();
    // The lookups' language texts, with an English default.
    enum { LookingUpText = 591, NameNotFoundText = 592, PortUnusableText = 593 };
    QString LookupText(int number, const QString& subject) const;
    // The row of either list that the connect step works on.
    CameraListItem* ChosenRow(int senderTag) const;
    void SetConnectedMark(const QString& host, uint8_t mark);
    void DisconnectCommon();

    void ShowToolButton(QToolButton* button, bool shown);
    // The tool bar's commands and the launchers, wired to their controls.
    void WireCommands();
    void SendToCamera(const link::Datagram& request);
    // Sub-command 70 with the down states of the four output buttons.
    void SendOutputStates();
    void tbTriggoutClick(int output);
    // The row of the camera the window is connected to (the selected one
    // where two rows name it); null when none is connected or listed.
    CameraListItem* ConnectedListItem() const;
    // Logs out of the camera a launched window is to talk to itself.
    void LeaveForLaunchedWindow(const QString& host, int port);
    // Moves the alarm listener, saying so when the port cannot be had.
    void MoveAlarmListener(uint16_t port);
    // Hands a launched window its camera and gets the main window out of
    // its way.
    void PrepareLaunch(const QString& host, int port, bool ignoreTraffic);
    // What follows a setup dialog, and what follows the flow-control and
    // colour windows.
    void AfterSetupDialog();
    void AfterAdjustWindow();

    void ApplyStatus(std::span<const uint8_t> reply);
    void ApplyDeviceInfo(std::span<const uint8_t> reply);
    void ShowNoSignal();
    // The black picture, in place of one that would pose as live.
    void ShowBlackPicture();
    // Asks for the supervisor password for the request that `host`:`port`
    // refused with `code` and, on OK, sends that request again.
    void RetryWithPassword(uint8_t code, const QString& host, int port);
    void SendRetry(uint8_t code, const link::Password& password, const QString& host, int port);

    std::unique_ptr<common::LangFile> LangFile_;
    QLabel* StatusPanels_[3] = {};
    std::unique_ptr<ViewingPortKeeper> PortKeeper_;
    bool Destroyed_ = false;
    bool RecordingFailureOpen_ = false;

    std::unique_ptr<SitePollingLists> PollingLists_;
    std::unique_ptr<NamePolling> Polling_;
    bool DirectoryRequestWaiting_ = false;
    // A search runs from its hello to its result or time-out; its replies
    // count only from the address the hello went to.
    bool SearchRunning_ = false;
    // The search's info server is being looked up.
    bool SearchLookupRunning_ = false;
    // The info server the user chose (by its listed name), and the index
    // saved by the last run, until the first list is long enough for it.
    QString InfoServerChoice_;
    int SavedInfoServerIndex_ = -1;
    bool KeepingInfoServerChoice_ = false;
    // A chosen camera's host name is being looked up: deleting the context
    // drops the wait.
    std::unique_ptr<QObject> PendingConnect_;
    CameraListItem* PendingRow_ = nullptr;
    QString PendingStatus_;
    link::CameraEndpoint SearchServer_;
};

}  // namespace viewer::mainwindow
