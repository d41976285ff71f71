/*
 * Builds the main window, gives each control its first state and caption, and runs the first part
 * of start-up. The constructor creates the pages, connects the enable rules and runs them by hand,
 * then sets the texts, connects the commands and fixes the window size. The first show queues
 * FormShow, which has the port chosen in a modal dialog; OK leads on to StartUpAfterPort, anything
 * else asks the program to end. SetTexts and the list loaders run more than once, so they replace
 * what is there instead of adding to it. The event filter serves the status bar's double-click and
 * the digits-only edits.
 */
#include "serialsetup/TformMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "common/CategoryList.h"
#include "platform/Interaction.h"
#include "platform/LimitedEdit.h"
#include "platform/Paths.h"
#include "platform/PumpedWait.h"
#include "serialsetup/FieldLabels.h"
#include "serialsetup/ListFiles.h"
#include "serialsetup/StringTable.h"
#include "serialsetup/TdlgComSetup.h"
#include "serialsetup/UpDownEdit.h"

namespace serialsetup {

namespace {
// Height below the menu bar. The tabs end at 4 + 384 = 388, which leaves 68 pixels under them.
constexpr int kClientHeight = 456;
}  // namespace

// A widget without this property yields an invalid variant, which eventFilter reads as false, so
// its keys pass unchecked.
const char* const TformMain::kDigitsOnly = "digitsOnly";

TformMain::TformMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("formMain"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // This changes the folder for the whole process; LoadCategoryList relies on it later.
    QDir::setCurrent(QString::fromStdString(platform::programFolder().string()));
    // The layout is drawn for a small dialog font; larger fonts cut its texts.
    QFont small = font();
    // A size in pixels matches the layout, whose positions are fixed in pixels too.
    small.setPixelSize(11);
    setFont(small);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(client);
    pcSetting = new QTabWidget(client);
    pcSetting->setObjectName(QStringLiteral("pcSetting"));
    pcSetting->setGeometry(4, 4, kPageWidth, 384);
    pcSetting->setDocumentMode(true);
    // The pages are made without a parent; addTab hands them to the tab widget, which then owns
    // them. Their captions stay empty until SetTexts.
    tsMainSetting = new QWidget;
    tsMainSetting->setObjectName(QStringLiteral("tsMainSetting"));
    tsSecuritySetting = new QWidget;
    tsSecuritySetting->setObjectName(QStringLiteral("tsSecuritySetting"));
    pcSetting->addTab(tsMainSetting, QString());
    pcSetting->addTab(tsSecuritySetting, QString());

    BuildPrimaryPage();
    BuildSecurityPage();
    BuildButtonsMenuAndStatus();
    ConnectRules();
    // The rules give the controls their first enabled states and colours.
    cbEnablePPPoEClick();
    cbEnableDHCPClick();
    cbTIEnabledClick();
    cbMDClick();
    cbUseSMTPAUTHClick();
    cbCategory->addItems(common::CategoryNames());
    // Filling an empty combo box selects its first entry, which would pass for a real choice.
    cbCategory->setCurrentIndex(-1);
    // These entries stand in until FormShow loads the list again.
    cbInfoServerName->addItems(builtInInfoServers());
    SetTexts();

    // This also sets Sleep and PcClock, so a test has to put in its own after construction.
    ConnectCommands();
    connect(bLoadDefault, &QPushButton::clicked, this, [this] { bLoadDefaultClick(); });

    // The timer is only prepared here; StartUpAfterPort starts it.
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // The menu bar has not been laid out yet, so its hint is used in place of its height. The page
    // width adds up to 698, and the 8 more give the tabs a margin of 4 on either side: 706 in all.
    const int menuHeight = menuBar()->sizeHint().height();
    setFixedSize(kPageWidth + 8, kClientHeight + menuHeight);
    // With no screen there is nothing to centre on, and the window keeps its default place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TformMain::~TformMain()
{
    // Runs while the port and the child widgets still exist: an open port is taken out of image
    // mode and closed. FormDestroy's own flag makes a second call do nothing.
    FormDestroy();
}

void TformMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The window is shown again after bAdjustImageClick has hidden it; without this check the port
    // dialog would come back each time.
    if (FirstShowDone)
        return;
    FirstShowDone = true;
    // The start-up runs once the window is on screen, from the event loop.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TformMain::FormShow()
{
    LoadInfoServerList();
    TdlgComSetup dialog(this, ApdComPort1, NamedPorts);
    const int result = platform::interaction().execModal(&dialog);
    if (result != QDialog::Accepted) {
        // Exit code 1 is kept for a search that no rate answered; a plain cancel leaves 0.
        // StartUpAfterPort uses 2 for a failed identification.
        if (dialog.noRateAnswered())
            m_exitCode = 1;
        platform::requestTerminate();
        // FormReady stays 0 and Timer1 stays stopped, as StartUpAfterPort is skipped.
        return;
    }
    StartUpAfterPort();
}

void TformMain::LoadInfoServerList()
{
    // Drops the entries the constructor put in, which would otherwise appear twice.
    cbInfoServerName->clear();
    cbInfoServerName->addItems(infoServerEntries(platform::programFolder()));
    cbInfoServerName->setCurrentIndex(cbInfoServerName->count() > 0 ? 0 : -1);
}

void TformMain::LoadCategoryList()
{
    // The current folder is the program's folder (set on creation).
    cbCategory->clear();
    cbCategory->addItems(categoryEntries(QDir::currentPath().toStdString()));
    cbCategory->setCurrentIndex(-1);
}

void TformMain::SetStatusText(const QString& text)
{
    sbMainPanel->setText(text);
}

QString TformMain::StatusText() const
{
    return sbMainPanel->text();
}

// Runs at construction and again at the end of StartUpAfterPort. It touches nearly every control,
// so the Build methods must come first.
void TformMain::SetTexts()
{
    setWindowTitle(LoadStr(1480));
    pcSetting->setTabText(0, LoadStr(1400));
    pcSetting->setTabText(1, LoadStr(1401));

    const std::pair<QLabel*, int> labels[] = {
        {labelCameraSetup, 1402}, {labelDNSIP, 1403}, {labelCameraIP, 1404}, {labelSubnetMask, 1405},
        {labelGatewayIP, 1406}, {labelCameraPort, 1407}, {labelCameraCategory, 1408},
        {labelPublicPassword, 1409}, {labelSupervisiorPassword, 1410}, {labelPublisherName, 1411},
        {labelCameraName, 1412}, {labelSetupCameraTime, 1413}, {labelComPortBaudRate, 1429},
        {labelFirmwareVersion, 1432}, {labelMACAddr, 1433}, {labelImageSettings, 1704},
        {labelPPPoEID, 1708}, {labelPPPoEPW, 1709},
        {labelSecurityTIDeviceSetup, 1434}, {labelActivateGuard, 1700}, {labelSecurityFromTime, 1453},
        {labelSecurityToTime, 1454}, {labelSecurityLag, 1469}, {labelOptionalDevices, 1701},
        {labelTriggerOut, 1703}, {labelTriggerOutTime, 1468}, {labelSecond01, 1705}, {labelSecond02, 1705},
        {labelTriggerIP, 1466}, {labelSendMailNum, 1456}, {labelSMTPID, 1459}, {labelSMTPPW, 1460},
        {labelSMTPServer, 1461}, {labelMailFrom, 1462}, {labelMailTo, 1463}, {labelMailCC, 1464},
        {labelMailSubject, 1465},
    };
    for (const auto& [label, id] : labels)
        label->setText(LoadStr(id));
    // The six clock labels take ids 1415 to 1420, year to second.
    for (size_t i = 0; i < labelClock.size(); ++i)
        labelClock[i]->setText(LoadStr(1415 + static_cast<int>(i)));
    TieLabels();

    const std::pair<QAbstractButton*, int> buttons[] = {
        {cbSetupCameraTime, 1414}, {cbInformPC, 1430}, {cbEnablePPPoE, 1707}, {cbEnableDHCP, 1710},
        {cbTI, 1435}, {cbMD, 1447}, {rbMDHigh, 1449}, {rbMDMid, 1450}, {rbMDLow, 1451},
        {rb24HoursSecurity, 1452}, {rbDailySecurity, 1487}, {sbTO, 1467}, {cbSendMailAfterTrigger, 1455},
        {cbUseSMTPAUTH, 1458}, {bGetParameters, 1470}, {bSetParameters, 1471}, {bSystemReset, 1472},
        {bGetImage, 1473}, {bAdjustImage, 1474}, {bExit, 1476},
    };
    for (const auto& [button, id] : buttons)
        button->setText(LoadStr(id));
    // Each input has a caption of its own, 1436 to 1443; the three texts beside it are shared by
    // all eight.
    for (int i = 0; i < 8; ++i) {
        cbTIEnabled[i]->setText(LoadStr(1436 + i));
        labelTINormal[i]->setText(LoadStr(1444));
        rbTIOpen[i]->setText(LoadStr(1445));
        rbTIClose[i]->setText(LoadStr(1446));
    }
    gbSensitivity->setTitle(LoadStr(1448));
    gbSendMailFmt->setTitle(LoadStr(1457));

    // Clearing the list loses the selection, so it is saved and put back. With no day chosen it is
    // -1, and restoring that undoes the automatic choice of the first entry.
    const int day = cbDay->currentIndex();
    cbDay->clear();
    for (int id = 1421; id <= 1427; ++id)
        cbDay->addItem(LoadStr(id));
    cbDay->setCurrentIndex(day);

    // Apart from About, the actions use the same ids as the buttons, so a menu entry and its
    // button read alike.
    const std::pair<QAction*, int> actions[] = {
        {miGetParameters, 1470}, {miSetParameters, 1471}, {miSystemReset, 1472}, {miGetImage, 1473},
        {miAdjustImage, 1474}, {miExit, 1476}, {miAbout, 1479},
    };
    for (const auto& [action, id] : actions)
        action->setText(LoadStr(id));
    miFile->setTitle(LoadStr(1475));
    miFunction->setTitle(LoadStr(1477));
    miHelp->setTitle(LoadStr(1478));
}

void TformMain::TieLabels()
{
    // Turns an array of edits into the list of plain widgets that TieLabel takes, so one label can
    // cover four octets or an hour and minute pair.
    const auto all = [](const auto& edits) { return std::vector<QWidget*>(edits.begin(), edits.end()); };
    const std::pair<QLabel*, std::vector<QWidget*>> fields[] = {
        {labelDNSIP, all(editDNSIP)},
        {labelCameraIP, all(editCameraIP)},
        {labelSubnetMask, all(editSubmaskIP)},
        {labelGatewayIP, all(editGateWayIP)},
        {labelPPPoEID, {editPPPoEID}},
        {labelPPPoEPW, {editPPPoEPW}},
        {labelCameraPort, {editCameraPort}},
        {labelCameraCategory, {cbCategory}},
        {labelInfoServer, {cbInfoServerName}},
        {labelFirmwareVersion, all(editCameraFW)},
        {labelMACAddr, all(editMACAddr)},
        {labelPublicPassword, {editPublicPW}},
        {labelSupervisiorPassword, {editSupervisiorPW}},
        {labelPublisherName, {editPublishName}},
        {labelCameraName, {editCameraName}},
        {labelClock[0], {editYear}},
        {labelClock[1], {editMonth}},
        {labelClock[2], {editDate}},
        {labelClock[3], {editHour}},
        {labelClock[4], {editMinute}},
        {labelClock[5], {editSecond}},
        {labelComPortBaudRate, {cbBaudRate}},
        {labelSecurityFromTime, {editSecurityStartHour, editSecurityStartMinute}},
        {labelSecurityToTime, {editSecurityEndHour, editSecurityEndMinute}},
        {labelSecurityLag, {editSecurityLag}},
        {labelTriggerOutTime, {editTriggerOutTime}},
        {labelTriggerIP, all(editTriggerIP)},
        {labelSendMailNum, {editSendMailNum}},
        {labelSMTPID, {editSMTPID}},
        {labelSMTPPW, {editSMTPPW}},
        {labelSMTPServer, {editSMTPServer}},
        {labelMailFrom, {editMailFrom}},
        {labelMailTo, {editMailTo}},
        {labelMailCC, {editMailCC}},
        {labelMailSubject, {editMailSubject}},
    };
    for (const auto& [label, parts] : fields)
        TieLabel(label, parts);
}

bool TformMain::eventFilter(QObject* watched, QEvent* event)
{
    // The panel label lies on the bar and receives the clicks made on it, so both are checked.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == sbMain || watched == sbMainPanel)) {
        sbMainDblClick();
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched->property(kDigitsOnly).toBool()) {
        // Digits only in the octet edits and the port: every other character,
        // Backspace and the control characters included, is swallowed. Keys
        // that type nothing (Delete, arrows) go through.
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Delete is told by its key code because some platforms give it a control character as
        // text. Arrows have empty text and pass.
        if (key->key() != Qt::Key_Delete && !key->text().isEmpty()) {
            const QChar c = key->text().front();
            // Backspace types U+0008, below '0', and 'a' lies above '9', so both are stopped; '7'
            // goes on to the edit.
            if (c < u'0' || c > u'9')
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace serialsetup
