#include "viewer/mainwindow/TformServer.h"

#include <algorithm>
#include <climits>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/Convert.h"
#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Latin1.h"
#include "platform/Marker.h"
#include "platform/Paths.h"
#include "platform/PumpedWait.h"
#include "platform/Version.h"
#include "platform/WavePlayer.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/AlarmSlots.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/LocalPorts.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/PictureBox.h"
#include "viewer/mainwindow/SitePollingLists.h"
#include "viewer/mainwindow/TdlgPassWord.h"
#include "viewer/mainwindow/TfrmPort.h"
#include "viewer/mainwindow/ToolBarImages.h"
#include "viewer/mainwindow/ViewerSettings.h"
#include "viewer/mainwindow/ViewingPortKeeper.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/panels/TForm9903.h"
#include "viewer/panels/TFormDuskhare.h"
#include "viewer/panels/TSwitchForm.h"
#include "viewer/panels/YDataPicture.h"

namespace viewer::mainwindow {

using namespace viewer::link;
using namespace viewer::panels;

namespace {

// Drawing a free port for a second viewer gives up after this many tries;
// with 31768 ports to choose from it only ends when binding fails for a
// reason of its own.
constexpr int kMaxPortDraws = 200;
constexpr uint64_t kMegabyte = 1024 * 1024;

bool visible(const QWidget* w)
{
    return w && w->isVisible();
}

// Keeps a tool button's status tip the same as its hint, whoever changes
// the hint (the camera's replies do).
class StatusTipFollowsHint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTipChange)
            if (auto* w = qobject_cast<QWidget*>(watched))
                w->setStatusTip(w->toolTip());
        return false;
    }
};

}  // namespace

TformServer::TformServer(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("formServer");
    setWindowTitle("Kestro AP");
    RequestTerminate = [] { platform::requestTerminate(); };

    udpServer = new CameraSocket(this);
    udpServer->setObjectName("udpServer");
    udpServer1 = new CameraSocket(this);
    udpServer1->setObjectName("udpServer1");
    connect(udpServer, &platform::UdpSocket::dataReceived, this, &TformServer::udpServerDataReceived);
    connect(udpServer1, &platform::UdpSocket::dataReceived, this, &TformServer::udpServerDataReceived);
    PortKeeper_ = std::make_unique<ViewingPortKeeper>(*udpServer, PortMutex);

    Timer2 = new QTimer(this);  // picture timer, off until pictures flow
    // The connect countdown's timer runs from the start; its handler does
    // nothing until a connection is being made.
    timerMsg = new QTimer(this);
    timerMsg->setInterval(1000);
    timerMsg->start();
    CheckTimer = new QTimer(this);
    CheckTimer->setInterval(1000);
    timerChgImgSize = new QTimer(this);  // the four-channel view's size cycle
    timerChgImgSize->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, &TformServer::Timer2Timer);
    connect(timerMsg, &QTimer::timeout, this, &TformServer::timerMsgTimer);
    connect(CheckTimer, &QTimer::timeout, this, &TformServer::CheckTimerTimer);

    BuildMenus();
    BuildToolBar();
    BuildPages();
    BuildStatusBar();
    SetUpSitesAndDirectory();
    WireCommands();
    SetUpAlarmSound();
    SetUpRegionOverlay();
    SetUpYData();
    SetUpRecording();
    BuildLiveView();

    LangFile_ = std::make_unique<common::LangFile>();
    SidePanelsDocked = false;
    ExtraToolButtons = false;
    PendingOutputToggle.fill(false);
    DirectoryListComplete = false;
    NextDirectoryServer = 1;
    // Floating-point exceptions are masked by default on this platform, so
    // the decoders' arithmetic needs no setting here.
    dlgPassWord = new TdlgPassWord(this);
    // No camera is chosen and no password is known at start.
    PublicPassword.fill(0);
    SupervisorPassword.fill(0);
    ConnectedHost = "0";
    SenderHost = "0";
    WaitingForStop = false;
    IsRecording = false;
    AlarmListenerActive = false;
    AlarmMode = false;
    IgnoreTraffic = false;
    // Recording, disconnecting and setup need a camera first.
    tbRecord->setEnabled(false);
    tbDisconnect->setEnabled(false);
    tbSetup->setEnabled(false);
    Connection.Connecting = false;
    MotionIconState = TriggerInIconState = TriggerOutIconState = 3;
    ProgramFolder = platform::programFolder();
    UseAviFormat = false;
    Connection.LoginAccepted = true;
    Connection.SupervisorAccepted = true;
    // Until a device tells otherwise it is taken for an early server, whose
    // dialogs leave out the video names.
    EarlyServerFirmware = true;
    RZ62Attached = FourChannelServer = MotionUponTriggerAvailable = DuskhareAC = DuskhareB = false;
    TriggerSlots = {};

    SetUpLiveReading();
    FormCreate();
    ApplyFirstLayout();
    // The keyboard starts on the bookmark list, not on the page tabs above
    // it.
    lvCam->setFocus();
    // Only a whole main window is shown to the other forms: one whose
    // construction failed must never be reached through formServer.
    formServer = this;
}

TformServer::~TformServer()
{
    StopLiveReading();
    FormDestroy();
    if (formServer == static_cast<MainWindowServices*>(this))
        formServer = nullptr;
}

void TformServer::BuildMenus()
{
    auto action = [](QMenu* menu, const char* name, const QString& text) {
        auto* a = menu->addAction(text);
        a->setObjectName(name);
        return a;
    };
    auto submenu = [](QWidget* parent, const char* name, const QString& title) {
        auto* m = new QMenu(title, parent);
        m->setObjectName(name);
        return m;
    };

    mmFile = submenu(this, "mmFile", "&File");
    mmExit = action(mmFile, "mmExit", "&Exit");
    connect(mmExit, &QAction::triggered, this, platform::guarded([this] { mmExitClick(); }));

    mmFunction = submenu(this, "mmFunction", "Function");
    mmConnect = action(mmFunction, "mmConnect", "Connect");
    mmDisconnect = action(mmFunction, "mmDisconnect", "Disconnect");
    connect(mmConnect, &QAction::triggered, this, platform::guarded([this] { mmConnectClick(); }));
    connect(mmDisconnect, &QAction::triggered, this, platform::guarded([this] { mmDisconnectClick(); }));
    mmPlayImage = action(mmFunction, "mmPlayImage", "Play Stored Images ...");
    connect(mmPlayImage, &QAction::triggered, this, platform::guarded([this] { mmPlayImageClick(); }));
    VormisPlayer1 = action(mmFunction, "VormisPlayer1", "Play Stored Images for Vormis");
    connect(VormisPlayer1, &QAction::triggered, this, platform::guarded([this] { VormisPlayer1Click(); }));
    mmRZ62Func = action(mmFunction, "mmRZ62Func", "RZ62  Func.");
    mmRZ62Func->setVisible(false);  // shown when a camera reports an RZ62 controller
    Ydata1 = action(mmFunction, "Ydata1", "Y data");
    Ydata1->setVisible(false);  // nothing shows it

    mmBookmark = submenu(this, "mmBookmark", "Bookmark");
    mmAddSite = action(mmBookmark, "mmAddSite", "Add Site ...");
    pmChangeIPorPort = action(mmBookmark, "pmChangeIPorPort", "Edit  ...");

    mmSettings = submenu(this, "mmSettings", "Settings");
    mmSetImageFormat = submenu(mmSettings, "mmSetImageFormat", "Set Recorded Image Format");
    mmSettings->addMenu(mmSetImageFormat);
    mmKestroFormat = action(mmSetImageFormat, "mmKestroFormat", "Kestro Player Format");
    mmAVI = action(mmSetImageFormat, "mmAVI", "DivX AVI");
    auto* formats = new QActionGroup(this);
    for (QAction* a : {mmKestroFormat, mmAVI}) {
        a->setCheckable(true);
        formats->addAction(a);
    }
    mmKestroFormat->setChecked(true);
    mmSetDirectory = action(mmSettings, "mmSetDirectory", "Set Recorded Image Files Directory...");
    mmSetRecTime = action(mmSettings, "mmSetRecTime", "Set Recording Time ...");
    Set1 = action(mmSettings, "Set1", "Set AVI Options");
    // The main window's AVI recordings take their compressor without asking:
    // the item has nothing to do.
    Set1->setVisible(false);
    mmSetPort = action(mmSettings, "mmSetPort", "Set Computer Incoming Port ...");
    connect(mmSetPort, &QAction::triggered, this, platform::guarded([this] { mmSetPortClick(); }));
    mmPCAlarm = action(mmSettings, "mmPCAlarm", "PC Alarm Settings");
    miViewModelForVormis = submenu(mmSettings, "miViewModelForVormis", "Change View Model for Vormis");
    mmSettings->addMenu(miViewModelForVormis);
    miOneChannel = action(miViewModelForVormis, "miOneChannel", "One Channel");
    miFourChannel = action(miViewModelForVormis, "miFourChannel", "Four Channel");
    // Offered once a four-channel server reports itself.
    miViewModelForVormis->setEnabled(false);

    mmCamera = submenu(this, "mmCamera", "Camera");
    mmCameraSetting = action(mmCamera, "mmCameraSetting", "Change Camera Settings ...");
    mmSettings->insertAction(miViewModelForVormis->menuAction(), mmCameraSetting);
    mmFlowControl = action(mmCamera, "mmFlowControl", "Camera Flow Control...");
    mmFlowControl->setVisible(false);  // nothing shows it
    mmColorAdjust = action(mmCamera, "mmColorAdjust", "Color Adjust");

    mmImageSize = submenu(this, "mmImageSize", "Image Size");
    mmFullSize = action(mmImageSize, "mmFullSize", "Full Size");
    mmHalfSize = action(mmImageSize, "mmHalfSize", "Half Size");
    mmSmallSize = action(mmImageSize, "mmSmallSize", "Small Size");
    mmScreenSize = submenu(mmImageSize, "mmScreenSize", "Screen Size");
    mmImageSize->addMenu(mmScreenSize);
    mmNormal = action(mmScreenSize, "mmNormal", "Normal");
    mmDouble = action(mmScreenSize, "mmDouble", "Double");
    // Each of these menus is one choice.
    const std::vector<std::vector<QAction*>> choices{
        {mmFullSize, mmHalfSize, mmSmallSize}, {mmNormal, mmDouble}, {miOneChannel, miFourChannel}};
    for (const std::vector<QAction*>& choice : choices) {
        auto* group = new QActionGroup(this);
        for (QAction* a : choice) {
            a->setCheckable(true);
            group->addAction(a);
        }
    }

    mmHelp = submenu(this, "mmHelp", "&Help");
    mmAbout = action(mmHelp, "mmAbout", "&About ...");
    connect(mmAbout, &QAction::triggered, this, platform::guarded([this] { mmAboutClick(); }));

    for (QMenu* m : {mmFile, mmFunction, mmBookmark, mmSettings, mmCamera, mmImageSize, mmHelp})
        menuBar()->addMenu(m);

    pmCam = submenu(this, "pmCam", QString());
    pmConnect = action(pmCam, "pmConnect", "Connect !");
    pmDisconnect = action(pmCam, "pmDisconnect", "Disconnect");
    pmChangeCameraIPorPortNo = submenu(pmCam, "pmChangeCameraIPorPortNo", "Change Camera IP or Port No. ...");
    pmCam->addMenu(pmChangeCameraIPorPortNo);
    pmChangeIP = action(pmChangeCameraIPorPortNo, "pmChangeIP", "Change Camera IP");
    pmChangePort = action(pmChangeCameraIPorPortNo, "pmChangePort", "Change Camera Port");
    pmChangeSetting = action(pmCam, "pmChangeSetting", "Change Camera Setting ...");
    pmEdit = action(pmCam, "pmEdit", "Edit ...");
    pmChangeEMail = action(pmCam, "pmChangeEMail", "Change e-mail Settings ...");
    pmMoveToBottom = action(pmCam, "pmMoveToBottom", "Move To Bottom");
    pmMoveToTop = action(pmCam, "pmMoveToTop", "Move to Top");
    pmDelete = action(pmCam, "pmDelete", "Delete");
    connect(pmConnect, &QAction::triggered, this, platform::guarded([this] { pmConnectClick(0); }));
    connect(pmDisconnect, &QAction::triggered, this, platform::guarded([this] { pmDisconnectClick(); }));

    pmResult = submenu(this, "pmResult", QString());
    pmAddBookmark = action(pmResult, "pmAddBookmark", "Add to Bookmark");
    pmConnect1 = action(pmResult, "pmConnect1", "Connect !");
    pmDisconnect1 = action(pmResult, "pmDisconnect1", "Disconnect");
    connect(pmConnect1, &QAction::triggered, this, platform::guarded([this] { pmConnectClick(1); }));
    connect(pmDisconnect1, &QAction::triggered, this, platform::guarded([this] { pmDisconnectClick(); }));
}

void TformServer::BuildToolBar()
{
    ToolBar1 = addToolBar(QString());
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize({ToolBarImageSize, ToolBarImageSize});
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Images with the language texts as hints: every button fits the narrow
    // window. The faces stay as the buttons' names for screen readers.
    auto* tips = new StatusTipFollowsHint(this);
    auto button = [this, tips](const char* name, const QString& face, const QIcon& image, const QString& hint) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(name);
        b->setText(face);
        b->setIcon(image);
        b->installEventFilter(tips);
        b->setToolTip(hint);
        // Tab goes from the window straight to the site lists.
        b->setFocusPolicy(Qt::NoFocus);
        // A little tighter than the style's own frame round the image, so
        // that a GPRS camera's close button fits the narrow window too.
        b->setFixedSize(ToolBarImageSize + 6, ToolBarImageSize + 6);
        ToolBar1->addWidget(b);
        return b;
    };
    auto fixed = [&](const char* name, const QString& face, ToolImage image, const QString& hint) {
        return button(name, face, ToolBarIcon(image), hint);
    };
    tbFullSize = fixed("tbFullSize", "Full", ToolImage::FullSize, "Full Size 320 X 240");
    tbHalfSize = fixed("tbHalfSize", "Half", ToolImage::HalfSize, "Half Size 160 X 120");
    tbSmallerSize = fixed("tbSmallerSize", "Small", ToolImage::SmallSize, "Minimum Size 120 X 96");
    tbNormal = fixed("tbNormal", "X1", ToolImage::Normal, QString());
    tbDouble = fixed("tbDouble", "X2", ToolImage::Double, QString());
    ToolBar1->addSeparator();
    tbSetup = fixed("tbSetup", "Setup", ToolImage::Setup, "Change Camera Setting");
    tbDisconnect = fixed("tbDisconnect", "Disconnect", ToolImage::Disconnect, "Disconnect");
    connect(tbDisconnect, &QToolButton::clicked, this, platform::guarded([this] { tbDisconnectClick(); }));
    tbRecord = fixed("tbRecord", "Record", ToolImage::Record, "Record Images");
    tbRecord->setCheckable(true);
    ToolButton2 = fixed("ToolButton2", "Play", ToolImage::Play, "Play Recorded Images");
    connect(ToolButton2, &QToolButton::clicked, this, platform::guarded([this] { ToolButton2Click(); }));
    ToolButton4 = fixed("ToolButton4", "Alarm", ToolImage::Alarm, "Close PC Alarm");
    tbJpeg = fixed("tbJpeg", "JPEG", ToolImage::Jpeg, QString());
    // These show the state the camera reports, by their place in the image
    // list (the command replies switch them).
    auto listed = [&](const char* name, const QString& face, int image, const QString& hint) {
        QToolButton* b = button(name, face, ToolBarListIcon(image), hint);
        b->setProperty("ImageIndex", image);
        b->setCheckable(true);
        return b;
    };
    tbLooping = listed("tbLooping", "Loop", ToolBarImageIndex::LoopingOff, "Video out looping/stop ");
    tbTriggerOut = listed("tbTriggerOut", "Out", ToolBarImageIndex::TriggerOutOff, "Turn on Trigger Out");
    tbTriggout2B = listed("tbTriggout2B", "2B", ToolBarImageIndex::TriggerOut2BOff, "Turn on Trigger Out  For 2B");
    tbTriggout3B = listed("tbTriggout3B", "3B", ToolBarImageIndex::TriggerOut2BOff + 2, "Turn on Trigger Out  For 3B");
    tbTriggout4B = listed("tbTriggout4B", "4B", ToolBarImageIndex::TriggerOut2BOff + 4, "Turn on Trigger Out  For 4B");
    tbCloseConnect = fixed("tbCloseConnect", "Close", ToolImage::CloseConnect, "Close the Mobile Connection");
    // Shown by the camera's own report: looping and the extra outputs for a
    // video server, the close button for a GPRS camera.
    for (QToolButton* b : {tbLooping, tbTriggout2B, tbTriggout3B, tbTriggout4B, tbCloseConnect})
        ShowToolButton(b, false);
}

void TformServer::ShowToolButton(QToolButton* button, bool shown)
{
    // A widget on a tool bar is shown and hidden through its action.
    for (QAction* a : ToolBar1->actions()) {
        if (ToolBar1->widgetForAction(a) == button) {
            a->setVisible(shown);
            return;
        }
    }
}

void TformServer::BuildPages()
{
    auto* splitter = new QSplitter(this);
    setCentralWidget(splitter);

    PageControl1 = new QTabWidget(splitter);
    PageControl1->setObjectName("PageControl1");
    tsBookmark = new QWidget;
    tsInfoServer = new QWidget;
    tsSearchResult = new QWidget;
    PageControl1->addTab(tsBookmark, "Bookmarks");
    PageControl1->addTab(tsInfoServer, "Search");
    PageControl1->addTab(tsSearchResult, "Search Result");

    // The lists fill their pages: the narrow window has no width to spare.
    auto fill = [](QWidget* page, QWidget* list) {
        auto* box = new QVBoxLayout(page);
        box->setContentsMargins(2, 2, 2, 2);
        box->addWidget(list);
    };
    lvCam = new CameraListView(tsBookmark, "lvCam", 0);
    fill(tsBookmark, lvCam);
    lvResult = new CameraListView(tsSearchResult, "lvResult", 1);
    fill(tsSearchResult, lvResult);
    for (CameraListView* list : {lvCam, lvResult}) {
        connect(list, &CameraListView::Click, this, platform::guarded([this, list] { lvCamClick(list->Tag); }));
        connect(list, &CameraListView::KeyUp, this,
                [this, list](int key) { platform::guarded([this, key, list] { lvCamKeyUp(key, list->Tag); })(); });
    }

    labInfoServer = new QLabel("Info. Server : ", tsInfoServer);
    cbServerIP = new QComboBox(tsInfoServer);
    cbServerIP->setObjectName("cbServerIP");
    labSearchBy = new QLabel("Search by :", tsInfoServer);
    cbSearchMethod = new QComboBox(tsInfoServer);
    cbSearchMethod->setObjectName("cbSearchMethod");
    cbSearchMethod->addItems({"Category", "Camera Name", "Publisher Name"});
    labSearchItem = new QLabel("Search Item :", tsInfoServer);
    // The camera category list fills this with the directory client.
    cbCategoryItem = new QComboBox(tsInfoServer);
    cbCategoryItem->setObjectName("cbCategoryItem");
    editSearch = new QLineEdit(tsInfoServer);
    editSearch->setObjectName("editSearch");
    // 23 characters limit typing only: a longer stored search text is kept
    // whole through the settings file.
    editSearch->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,23}")), editSearch));
    editSearch->hide();
    btnSearch = new QPushButton("Search", tsInfoServer);
    btnReset = new QPushButton("Reset", tsInfoServer);
    // Three rows, the buttons beside them: the page is as low as the lists
    // may become in the large layouts.
    auto* grid = new QGridLayout(tsInfoServer);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    grid->addWidget(labInfoServer, 0, 0);
    grid->addWidget(cbServerIP, 0, 1);
    grid->addWidget(labSearchBy, 1, 0);
    grid->addWidget(cbSearchMethod, 1, 1);
    grid->addWidget(labSearchItem, 2, 0);
    // The category list and the text edit take turns in one place.
    grid->addWidget(cbCategoryItem, 2, 1);
    grid->addWidget(editSearch, 2, 1);
    // The buttons are a column of their own: Tab reaches them after the
    // fields they act on.
    auto* actions = new QWidget(tsInfoServer);
    auto* actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(4);
    btnSearch->setParent(actions);
    btnReset->setParent(actions);
    actionColumn->addWidget(btnSearch);
    actionColumn->addWidget(btnReset);
    actionColumn->addStretch();
    grid->addWidget(actions, 0, 2, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    labInfoServer->setBuddy(cbServerIP);
    labSearchBy->setBuddy(cbSearchMethod);
    labSearchItem->setBuddy(cbCategoryItem);
    setTabOrder(cbServerIP, cbSearchMethod);
    setTabOrder(cbSearchMethod, cbCategoryItem);
    setTabOrder(cbCategoryItem, editSearch);
    setTabOrder(editSearch, btnSearch);
    setTabOrder(btnSearch, btnReset);
    connect(cbSearchMethod, &QComboBox::currentIndexChanged, this, &TformServer::cbSearchMethodChange);

    PicturePanel = new QWidget(splitter);
    PicturePanel->setObjectName("PicturePanel");
    Image = new ScalingPictureBox(PicturePanel);
    Image->setObjectName("Image");
    Image3 = new QLabel(PicturePanel);
    Image3->setObjectName("Image3");
    Image3->hide();
    PaintBox2 = new QWidget(PicturePanel);
    PaintBox2->setObjectName("PaintBox2");
    fcLabelMessage = new QLabel("No Signal", PicturePanel);
    fcLabelMessage->setObjectName("fcLabelMessage");
    fcLabelMessage->hide();
    splitter->setStretchFactor(1, 1);
}

void TformServer::LoadLanguage()
{
    common::LoadLanguage(*LangFile_, {
        common::LangItem::caption(this, 75),
        common::LangItem::text(mmFile, 85), common::LangItem::text(mmExit, 86), common::LangItem::text(mmFunction, 89),
        common::LangItem::text(mmConnect, 92), common::LangItem::text(mmDisconnect, 93),
        common::LangItem::text(mmPlayImage, 84), common::LangItem::text(VormisPlayer1, 399),
        common::LangItem::text(mmBookmark, 101), common::LangItem::text(mmAddSite, 76),
        common::LangItem::text(pmChangeIPorPort, 113), common::LangItem::text(mmRZ62Func, 400),
        common::LangItem::text(Ydata1, 401), common::LangItem::text(mmSettings, 91),
        common::LangItem::text(mmSetImageFormat, 384), common::LangItem::text(mmKestroFormat, 385),
        common::LangItem::text(mmAVI, 386), common::LangItem::text(mmSetDirectory, 77),
        common::LangItem::text(mmSetRecTime, 78), common::LangItem::text(Set1, 402), common::LangItem::text(mmSetPort, 79),
        common::LangItem::text(mmPCAlarm, 80), common::LangItem::text(mmCameraSetting, 81),
        common::LangItem::text(miViewModelForVormis, 403), common::LangItem::text(miOneChannel, 404),
        common::LangItem::text(miFourChannel, 405), common::LangItem::text(mmCamera, 90),
        common::LangItem::text(mmCameraSetting, 81), common::LangItem::text(mmFlowControl, 102),
        common::LangItem::text(mmColorAdjust, 103), common::LangItem::text(mmImageSize, 94),
        common::LangItem::text(mmFullSize, 95), common::LangItem::text(mmHalfSize, 96),
        common::LangItem::text(mmSmallSize, 97), common::LangItem::text(mmScreenSize, 98),
        common::LangItem::text(mmNormal, 99), common::LangItem::text(mmDouble, 100), common::LangItem::text(mmHelp, 87),
        common::LangItem::text(mmAbout, 88),

        common::LangItem::text(pmConnect, 104), common::LangItem::text(pmDisconnect, 105),
        common::LangItem::text(pmChangeCameraIPorPortNo, 113), common::LangItem::text(pmChangeIP, 106),
        common::LangItem::text(pmChangePort, 107), common::LangItem::text(pmChangeSetting, 108),
        common::LangItem::text(pmEdit, 113), common::LangItem::text(pmChangeEMail, 110),
        common::LangItem::text(pmMoveToBottom, 406), common::LangItem::text(pmMoveToTop, 407),
        common::LangItem::text(pmDelete, 111),

        common::LangItem::text(pmAddBookmark, 112), common::LangItem::text(pmConnect1, 104),
        common::LangItem::text(pmDisconnect1, 105),

        common::LangItem::hint(tbFullSize, 114), common::LangItem::hint(tbHalfSize, 115),
        common::LangItem::hint(tbSmallerSize, 116), common::LangItem::hint(tbNormal, 124),
        common::LangItem::hint(tbDouble, 125), common::LangItem::hint(tbSetup, 118),
        common::LangItem::hint(tbDisconnect, 117), common::LangItem::hint(tbRecord, 120),
        common::LangItem::hint(ToolButton2, 122), common::LangItem::hint(ToolButton4, 123),
        common::LangItem::hint(tbJpeg, 126), common::LangItem::hint(tbLooping, 409),
        common::LangItem::hint(tbTriggerOut, 408), common::LangItem::hint(tbTriggout2B, 410),
        common::LangItem::hint(tbTriggout3B, 411), common::LangItem::hint(tbTriggout4B, 412),
        common::LangItem::hint(tbCloseConnect, 9301),

        common::LangItem::tab(PageControl1, 0, 129), common::LangItem::tab(PageControl1, 1, 130),
        common::LangItem::tab(PageControl1, 2, 131),

        common::LangItem::column(lvCam, 1, 132), common::LangItem::column(lvCam, 2, 133),
        common::LangItem::column(lvCam, 3, 134), common::LangItem::column(lvCam, 4, 135),
        common::LangItem::column(lvResult, 1, 132), common::LangItem::column(lvResult, 2, 133),
        common::LangItem::column(lvResult, 3, 134), common::LangItem::column(lvResult, 4, 135),

        common::LangItem::text(labInfoServer, 136), common::LangItem::text(labSearchBy, 137),
        common::LangItem::text(labSearchItem, 138), common::LangItem::text(btnSearch, 139),
        common::LangItem::text(btnReset, 140),

        common::LangItem::comboItem(cbSearchMethod, 0, 375), common::LangItem::comboItem(cbSearchMethod, 1, 376),
        common::LangItem::comboItem(cbSearchMethod, 2, 377),
    });
}

QString TformServer::GetLangString(int number) const
{
    return LangFile_->GetLangString(number);
}

// ---------------------------------------------------------------- start-up

void TformServer::FormCreate()
{
    LoadLanguage();
    Image3->show();
    StoredCommand.fill(0);
    LoggedIn = false;
    LoadBookmarks();
    IsRecording = false;
    InstanceMutex.reset();
    PortMutex.reset();
    // Which viewer this is decides the alarm listener's port, and whether a
    // stored viewing port is used at all.
    TakeInstanceMarker();
    // The settings first: an alarm push handled during the directory
    // request below records into the record folder they name.
    ReadSettings();
    OpenAlarmListener();
    RequestDirectoryB();
    OpenViewingSocket();
    StartNamePolling();
    // Qt paints every widget double-buffered already.
    PaintBox2->setGeometry(PicturePanel->rect());
}

void TformServer::TakeInstanceMarker()
{
    FirstInstance = false;
    std::string error;
    if (!platform::Marker::exists(InstanceMarkerName))
        InstanceMutex = platform::Marker::create(InstanceMarkerName, &error);
    // Another viewer that took the marker between the look and the take
    // makes this one the second.
    FirstInstance = InstanceMutex != nullptr;
    // A marker folder that cannot be used makes every viewer a second one,
    // deaf to alarms on the first viewer's port: the user is told why.
    if (!FirstInstance && !error.empty() && !platform::Marker::exists(InstanceMarkerName))
        platform::interaction().messageBox(this, QString::fromStdString(error), GetLangString(369));
}

void TformServer::OpenAlarmListener()
{
    const uint16_t port = AlarmStartPort(FirstInstance);
    if (udpServer1->setLocalPort(port))
        return;
    // Alarm pushes cannot reach this viewer; everything else works.
    platform::interaction().messageBox(
        this,
        udpServer1->bindError() + "\n" +
            QStringLiteral("The viewer runs on without receiving camera alarms."),
        GetLangString(369));
}

void TformServer::OpenViewingSocket()
{
    SecondViewerPortDraw draw;
    const ViewingPortKeeper::Result result = IncomingPort != 0
        ? PortKeeper_->Claim(static_cast<uint16_t>(IncomingPort))
        : PortKeeper_->ClaimDrawn([&draw] { return draw.next(); }, kMaxPortDraws);
    if (result.ok())
        return;
    ShowPortFailure(IncomingPort, result);
    mmSetPortClick();
}

void TformServer::ShowPortFailure(int port, const ViewingPortKeeper::Result& result)
{
    if (result.Status == ViewingPortKeeper::Outcome::HeldByAnother)
        ShowPortTakenMessage(port);
    else
        platform::interaction().messageBox(this, result.Reason, GetLangString(369));
    if (result.OldPortLost)
        platform::interaction().messageBox(
            this,
            result.OldPortReason + "\n" +
                QStringLiteral("The viewer has no viewing port now: choose another one."),
            GetLangString(369));
}

void TformServer::ShowPortTakenMessage(int port)
{
    platform::interaction().messageBox(
        this, GetLangString(142) + QString::number(port) + GetLangString(143), GetLangString(369));
}

void TformServer::ReadSettings()
{
    const ViewerSettings s = ViewerSettings::Read(ProgramFolder, FirstInstance);
    RecordFolder = s.RecordFolder;
    RecordingTime = s.RecordingTime;
    if (FirstInstance)
        IncomingPort = s.IncomingPort;
    AlarmSoundFile = QString::fromStdString(s.AlarmSoundFile);
    AlarmPlayTime = s.AlarmPlayTime;
    UseAviFormat = s.UseAviFormat;
    RecordingDiskFloor = uint64_t(s.MinFreeSpaceMB) * kMegabyte;
    (UseAviFormat ? mmAVI : mmKestroFormat)->setChecked(true);

    auto select = [](QComboBox* combo, int index) {
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    };
    // The info server is chosen once the directory list has come.
    SavedInfoServerIndex_ = s.InfoServer;
    KeepInfoServerChoice();
    select(cbSearchMethod, s.SearchBy);
    if (s.SearchBy != 0)
        editSearch->setText(QString::fromStdString(s.SearchItemText));
    else
        select(cbCategoryItem, s.SearchItemIndex);
    cbSearchMethodChange();
}

void TformServer::SaveSettings()
{
    ViewerSettings s;
    s.RecordFolder = RecordFolder;
    s.RecordingTime = RecordingTime;
    s.AlarmSoundFile = AlarmSoundFile.toStdString();
    s.AlarmPlayTime = AlarmPlayTime;
    s.UseAviFormat = UseAviFormat;
    s.MinFreeSpaceMB = static_cast<int>(std::min<uint64_t>(RecordingDiskFloor / kMegabyte, INT_MAX));
    s.InfoServer = cbServerIP->currentIndex();
    s.SearchBy = cbSearchMethod->currentIndex();
    if (s.SearchBy != 0)
        s.SearchItemText = editSearch->text().toStdString();
    else
        s.SearchItemIndex = cbCategoryItem->currentIndex();
    std::string error;
    if (!s.Save(ProgramFolder, &error))
        platform::interaction().messageBox(
            this, QStringLiteral("The settings could not be saved: ") + QString::fromStdString(error),
            GetLangString(369));
}

void TformServer::cbSearchMethodChange()
{
    const bool byCategory = cbSearchMethod->currentText() == GetLangString(375);
    editSearch->setVisible(!byCategory);
    cbCategoryItem->setVisible(byCategory);
    labSearchItem->setBuddy(byCategory ? static_cast<QWidget*>(cbCategoryItem) : editSearch);
    btnSearch->setEnabled(!SearchLookupRunning_);
}

// The bookmark file, the directory client, the name polling and the
// recording have parts of their own; start-up and close call them.

// ----------------------------------------------------------------- running

void TformServer::FormShow()
{
    ResetClickCount = 0;
}

void TformServer::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    KeepLayoutFramed();
    FormShow();
}

void TformServer::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The window manager's frame comes with the first move it makes.
    KeepLayoutFramed();
    WMMove();
}

bool TformServer::event(QEvent* event)
{
    if (event->type() == WM_TRIGGER_SLOT_DONE) {
        WMTriggerSlotDone();
        return true;
    }
    return QMainWindow::event(event);
}

void TformServer::WMMove()
{
    if (SidePanelsDocked)
        DockSidePanels();
}

QPoint TformServer::ChannelDockPoint() const
{
    // Right of the decoder panel while that is open, else at the window's
    // right edge.
    int left = x() + frameGeometry().width() + 1;
    if (visible(Form9903))
        left += Form9903->frameGeometry().width() + 1;
    // A window near the screen's right edge (the wide layouts) leaves the
    // selector at the edge, over the window, rather than off the screen.
    const QRect area = AvailableArea();
    if (ChannelForm && area.isValid())
        left = std::max(area.left(), std::min(left, area.right() + 1 - ChannelForm->frameGeometry().width()));
    return {left, y() + 66};
}

void TformServer::DockSidePanels()
{
    const int right = x() + frameGeometry().width() + 1;
    const int top = y();
    if (visible(SwitchForm))
        SwitchForm->move(right, top + 33);
    // The decoder panel comes first, the pan/tilt/zoom panel under it.
    int below = top + 66;
    if (visible(Form9903)) {
        Form9903->move(right, top + 66);
        below = Form9903->y() + Form9903->frameGeometry().height() + 1;
    }
    if (visible(ChannelForm))
        ChannelForm->move(ChannelDockPoint());
    if (visible(FormDuskhare))
        FormDuskhare->move(right, below);
}

void TformServer::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A new picture size moves the right edge the panels are docked to.
    WMMove();
}

void TformServer::WMTriggerSlotDone()
{
    for (size_t i = 0; i < TriggerSlots.size(); ++i) {
        stRecStatus& slot = TriggerSlots[i];
        if (slot.InUse && slot.Done) {
            delete slot.Window.data();
            AlarmSlots(TriggerSlots).Free(static_cast<int>(i));
            return;
        }
    }
}

void TformServer::mmExitClick()
{
    close();
}

void TformServer::mmAboutClick()
{
    QString version = QString::fromStdString(platform::programVersion());
    if (version.isEmpty())
        version = "X.X.X.X";
    VersionText = "Software Version : " + version;
    platform::interaction().showMessage(this, VersionText);
}

int TformServer::ViewingPort() const
{
    return udpServer->isBound() ? udpServer->localPort() : 0;
}

void TformServer::ShowMessageOnce(const QString& text)
{
    platform::showMessageOnce(this, text);
}

bool TformServer::PasswordPromptVisible() const
{
    return dlgPassWord && dlgPassWord->isVisible();
}

void TformServer::HideNoSignal()
{
    fcLabelMessage->hide();
}

void TformServer::NotifySlotDone()
{
    QCoreApplication::postEvent(this, new QEvent(WM_TRIGGER_SLOT_DONE));
}

QString TformServer::StatusText() const
{
    return StatusPanels_[1]->text();
}

void TformServer::SetStatusText(const QString& text)
{
    StatusPanels_[1]->setText(text);
}

void TformServer::RepaintStatusBar()
{
    // The lamps are panels of their own: repainting the bar alone leaves
    // them as they were drawn last.
    sbHeartbeatPanel->update();
    sbStatePanel->update();
}

void TformServer::mmSetPortClick()
{
    for (;;) {
        ClearListSelection();
        LogoutConnectedCamera();

        // With no port bound (it was refused), the port the viewer meant to
        // use is the one to start from.
        TfrmPort dialog(this, udpServer->isBound() ? udpServer->localPort() : IncomingPort);
        if (platform::interaction().execModal(&dialog) != QDialog::Accepted)
            return;
        // The dialog closes with OK only on a port from 2 to 65534.
        const int port = common::StrToInt(dialog.editPort->text());
        // A port marked by another viewer, by this viewer's current port or
        // by a port it held earlier is refused.
        const ViewingPortKeeper::Result result = PortKeeper_->Claim(static_cast<uint16_t>(port));
        if (!result.ok()) {
            ShowPortFailure(port, result);
            continue;
        }
        IncomingPort = port;

        if (dialog.cbDefault->isChecked()) {
            std::string error;
            if (!ViewerSettings::SaveDefaultPort(ProgramFolder, port, &error))
                platform::interaction().messageBox(
                    this,
                    QStringLiteral("The port could not be saved: ") + QString::fromStdString(error),
                    GetLangString(369));
        }
        return;
    }
}

// ----------------------------------------------------------------- closing

void TformServer::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TformServer::FormCloseQuery(bool& CanClose)
{
    // During the stop wait of an alarm camera the close is refused, but the
    // viewer ends all the same once that wait returns.
    CanClose = !WaitingForStop;
    if (IsRecording)
        CloseRecording();
    if (LoggedIn) {
        // The viewer ends and frees its markers whether or not the camera
        // hears of it.
        udpServer->Send(ConnectedCamera(), BuildLogoutRequest());
        Timer2->stop();
    }
    // Gives the camera time to take the logout before the socket goes.
    QThread::msleep(1000);
    InstanceMutex.reset();
    PortKeeper_->ReleaseMarkers();
    if (RequestTerminate)
        RequestTerminate();
}

void TformServer::FormClose()
{
    CloseRecordingWindows();
    WMTriggerSlotDone();
}

void TformServer::CloseRecordingWindows()
{
    // Every running alarm recording ends through its window's own close,
    // which writes the recording's end record; a finished one has closed
    // already.
    for (stRecStatus& slot : TriggerSlots) {
        if (QWidget* window = slot.Window.data()) {
            if (slot.InUse && !slot.Done)
                window->close();
            delete slot.Window.data();
        }
        slot = {};
    }
}

void TformServer::FormDestroy()
{
    if (Destroyed_)
        return;
    Destroyed_ = true;
    SidePanelsDocked = false;
    // A close refused during the stop wait ends the program without
    // FormClose; the recordings still get their end records.
    CloseRecordingWindows();
    StoredCommand.fill(0);
    delete dlgPassWord;
    dlgPassWord = nullptr;
    SaveBookmarks();
    SaveSettings();
}

}  // namespace viewer::mainwindow
