#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include <QDateTime>
#include <QStringList>

#include <QMainWindow>
#include <QTimer>

#include "platform/ComPort.h"
#include "serialsetup/CameraTime.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace platform {
class LimitedEdit;
}

namespace serialsetup {

class UpDownEdit;

// Process-wide service state: the hidden mode, once entered, lasts until the
// program ends.
inline bool ServiceMode = false;
inline int StatusBarDoubleClicks = 0;

// The utility's main window. It owns the one serial port and, when first
// shown, has the user choose the port; any end of that dialog but OK ends the
// program.
class TformMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TformMain(QWidget* parent = nullptr);
    ~TformMain() override;

    platform::ComPort ApdComPort1;

    // The program's exit status: nonzero when no rate answered.
    int exitCode() const { return m_exitCode; }
    // Devices named on the command line, first in the port dialog's list.
    QStringList NamedPorts;

    void FormShow();

    // Start-up's list loaders: the info-server list from Data\InfoServer.txt
    // (first entry selected) and the category list from Category.dat, each
    // with its built-in entries when the file is missing.
    void LoadInfoServerList();
    void LoadCategoryList();
    // Every text of the window from the string table.
    void SetTexts();
    // Each field's label is its buddy and names it.
    void TieLabels();
    // Panel 0 of the status bar.
    void SetStatusText(const QString& text);
    QString StatusText() const;

    // Input checks.
    void editIPChange(QLineEdit* edit);
    // Enable rules; callable with no control involved.
    void rb24HoursSecurityClick();
    void rbDailySecurityClick();
    void cbSendMailAfterTriggerClick();
    void cbUseSMTPAUTHClick();
    void cbMDClick();
    void cbTIClick();
    void cbTIEnabledClick();
    void cbEnablePPPoEClick();
    void cbEnableDHCPClick();
    // Camera clock.
    void Timer1Timer();
    void udYearClick();
    void ShowCameraClock();
    // Factory values and the service mode.
    void bLoadDefaultClick();
    void sbMainDblClick();

    CameraTime CameraClock;
    QTimer Timer1;

    // Pages.
    QTabWidget* pcSetting = nullptr;
    QWidget* tsMainSetting = nullptr;
    QWidget* tsSecuritySetting = nullptr;

    // Primary Setup.
    QLabel* labelCameraSetup = nullptr;
    QLabel* labelDNSIP = nullptr;
    QLabel* labelCameraIP = nullptr;
    QLabel* labelSubnetMask = nullptr;
    QLabel* labelGatewayIP = nullptr;
    std::array<platform::LimitedEdit*, 4> editDNSIP{};      // A to D
    std::array<platform::LimitedEdit*, 4> editCameraIP{};
    std::array<platform::LimitedEdit*, 4> editSubmaskIP{};
    std::array<platform::LimitedEdit*, 4> editGateWayIP{};
    QCheckBox* cbEnablePPPoE = nullptr;
    QLabel* labelPPPoEID = nullptr;
    platform::LimitedEdit* editPPPoEID = nullptr;
    QLabel* labelPPPoEPW = nullptr;
    platform::LimitedEdit* editPPPoEPW = nullptr;
    QCheckBox* cbEnableDHCP = nullptr;
    QLabel* labelCameraPort = nullptr;
    platform::LimitedEdit* editCameraPort = nullptr;
    QLabel* labelCameraCategory = nullptr;
    QComboBox* cbCategory = nullptr;
    QLabel* labelInfoServer = nullptr;
    QComboBox* cbInfoServerName = nullptr;
    QLabel* labelPublicPassword = nullptr;
    platform::LimitedEdit* editPublicPW = nullptr;
    QLabel* labelSupervisiorPassword = nullptr;
    platform::LimitedEdit* editSupervisiorPW = nullptr;
    QLabel* labelPublisherName = nullptr;
    platform::LimitedEdit* editPublishName = nullptr;
    QLabel* labelCameraName = nullptr;
    platform::LimitedEdit* editCameraName = nullptr;
    QLabel* labelSetupCameraTime = nullptr;
    QCheckBox* cbSetupCameraTime = nullptr;
    std::array<QLabel*, 6> labelClock{};  // labelYear to labelSecond
    UpDownEdit* udYear = nullptr;
    UpDownEdit* udMonth = nullptr;
    UpDownEdit* udDate = nullptr;
    UpDownEdit* udHour = nullptr;
    UpDownEdit* udMinute = nullptr;
    UpDownEdit* udSecond = nullptr;
    QLineEdit* editYear = nullptr;
    QLineEdit* editMonth = nullptr;
    QLineEdit* editDate = nullptr;
    QLineEdit* editHour = nullptr;
    QLineEdit* editMinute = nullptr;
    QLineEdit* editSecond = nullptr;
    QComboBox* cbDay = nullptr;
    QLabel* labelImageSettings = nullptr;
    QPushButton* bAdjustImage = nullptr;
    QLabel* labelFirmwareVersion = nullptr;
    std::array<platform::LimitedEdit*, 4> editCameraFW{};  // A to D
    QLabel* labelMACAddr = nullptr;
    std::array<platform::LimitedEdit*, 6> editMACAddr{};  // A to F
    QLabel* labelComPortBaudRate = nullptr;
    QComboBox* cbBaudRate = nullptr;
    QCheckBox* cbInformPC = nullptr;

    // Security Setup.
    QLabel* labelSecurityTIDeviceSetup = nullptr;
    QCheckBox* cbTI = nullptr;
    // Inputs 1 to 8 at index 0 to 7; each Open/Close pair sits in a panel of
    // its own.
    std::array<QCheckBox*, 8> cbTIEnabled{};
    std::array<QLabel*, 8> labelTINormal{};
    std::array<QRadioButton*, 8> rbTIOpen{};
    std::array<QRadioButton*, 8> rbTIClose{};
    QCheckBox* cbMD = nullptr;
    QGroupBox* gbSensitivity = nullptr;
    QRadioButton* rbMDHigh = nullptr;
    QRadioButton* rbMDMid = nullptr;
    QRadioButton* rbMDLow = nullptr;
    QLabel* labelActivateGuard = nullptr;
    QRadioButton* rb24HoursSecurity = nullptr;
    QRadioButton* rbDailySecurity = nullptr;
    QLabel* labelSecurityFromTime = nullptr;
    QLabel* labelSecurityToTime = nullptr;
    platform::LimitedEdit* editSecurityStartHour = nullptr;
    platform::LimitedEdit* editSecurityStartMinute = nullptr;
    platform::LimitedEdit* editSecurityEndHour = nullptr;
    platform::LimitedEdit* editSecurityEndMinute = nullptr;
    QLabel* labelSecurityLag = nullptr;
    UpDownEdit* udSecurityLag = nullptr;
    QLineEdit* editSecurityLag = nullptr;
    QLabel* labelSecond01 = nullptr;
    QLabel* labelOptionalDevices = nullptr;
    QLabel* labelUponTrigger = nullptr;
    QLabel* labelTriggerOut = nullptr;
    QToolButton* sbTO = nullptr;
    QLabel* labelTriggerOutTime = nullptr;
    UpDownEdit* udTriggerOutTime = nullptr;
    QLineEdit* editTriggerOutTime = nullptr;
    QLabel* labelSecond02 = nullptr;
    QLabel* labelTriggerIP = nullptr;
    std::array<platform::LimitedEdit*, 4> editTriggerIP{};
    std::array<QLabel*, 3> labelTriggerIPDot{};
    QWidget* panelMail = nullptr;
    QCheckBox* cbSendMailAfterTrigger = nullptr;
    QLabel* labelSendMailNum = nullptr;
    UpDownEdit* udSendMailNum = nullptr;
    QLineEdit* editSendMailNum = nullptr;
    QGroupBox* gbSendMailFmt = nullptr;
    QRadioButton* rbVGAFormat = nullptr;
    QRadioButton* rbQVGAFormat = nullptr;
    QRadioButton* rbSQVGAFormat = nullptr;
    QCheckBox* cbUseSMTPAUTH = nullptr;
    QLabel* labelSMTPID = nullptr;
    platform::LimitedEdit* editSMTPID = nullptr;
    QLabel* labelSMTPPW = nullptr;
    platform::LimitedEdit* editSMTPPW = nullptr;
    QLabel* labelSMTPServer = nullptr;
    platform::LimitedEdit* editSMTPServer = nullptr;
    QLabel* labelMailFrom = nullptr;
    platform::LimitedEdit* editMailFrom = nullptr;
    QLabel* labelMailTo = nullptr;
    platform::LimitedEdit* editMailTo = nullptr;
    QLabel* labelMailCC = nullptr;
    platform::LimitedEdit* editMailCC = nullptr;
    QLabel* labelMailSubject = nullptr;
    platform::LimitedEdit* editMailSubject = nullptr;

    // Buttons, menu and status bar.
    QPushButton* bGetParameters = nullptr;
    QPushButton* bSetParameters = nullptr;
    QPushButton* bGetImage = nullptr;
    QPushButton* bExit = nullptr;
    QPushButton* bSystemReset = nullptr;
    QPushButton* bLoadDefault = nullptr;
    QMenu* miFile = nullptr;
    QAction* miExit = nullptr;
    QMenu* miFunction = nullptr;
    QAction* miGetParameters = nullptr;
    QAction* miSetParameters = nullptr;
    QAction* miSystemReset = nullptr;
    QAction* miGetImage = nullptr;
    QAction* miAdjustImage = nullptr;
    QMenu* miHelp = nullptr;
    QAction* miAbout = nullptr;
    QStatusBar* sbMain = nullptr;
    QLabel* sbMainPanel = nullptr;

    // Commands and the exchanges with the camera.
    void bGetParametersClick();
    void bSetParametersClick();
    // `fromUser`: asks first; Update reboots without asking.
    void bSystemResetClick(bool fromUser);
    void cbBaudRateChange();
    // The program's own choice in the baud list (a read, the defaults); a
    // user's choice that the camera does not take returns to the entry shown
    // before it.
    void SelectBaudRate(int index);
    void sbTOClick();
    void miGetImageClick();
    void bAdjustImageClick();
    void miAboutClick();
    void miExitClick();
    void FormDestroy();
    void ApdComPort1TriggerAvail(int count);
    // Closes the port and opens it again at BaudRateTable[index], both
    // buffers flushed.
    void ReopenPort(int baudIndex);
    // Set when the port closed because its device failed or went away; the
    // next command then finds the camera as at start (the rate search), so a
    // camera plugged in again works without a restart.
    bool PortLost = false;

    // Item exchange state.
    std::array<uint8_t, 48> ItemBuffer{};
    bool ItemResult = false;
    uint8_t FormReady = 0;
    std::array<uint8_t, 3> CommandBytes{};
    int ModelNumber = 0;
    uint8_t VideoChannel = 0;
    QString ProgressText;
    bool TransferBusy = false;
    QString VersionText;
    // The category index the camera held at the last read; written back when
    // the list has no choice, so an Update never erases it.
    int LastCategoryRead = -1;
    // MAC bytes D-F that the counter ran out at; the MAC item is refused
    // while they stand.
    std::optional<std::array<QString, 3>> MacExhaustedAt;
    // Seams for the pauses that hold the GUI thread, the PC's clock and the
    // drain at shut-down.
    std::function<void(int ms)> Sleep;
    std::function<QDateTime()> PcClock;
    int DrainMs = 1000;
    // Set once the first showing has run the start-up; a window driven
    // without the port dialog (a test) sets it before showing.
    bool FirstShowDone = false;

    // The octet edits in tab order: DNS, camera, mask, gateway, trigger IP.
    std::array<platform::LimitedEdit*, 20> octetEdits() const;

    // Property that marks the edits taking digits only.
    static const char* const kDigitsOnly;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The security page's three columns side by side set the window's width:
    // each is as wide as its longest caption, with a blank between texts.
    static constexpr int kSecurityColumn1 = 280;
    static constexpr int kSecurityColumn2 = 196;
    static constexpr int kSecurityColumn3 = 184;
    static constexpr int kSecurityGap = 12;
    static constexpr int kPageWidth = 8 + kSecurityColumn1 + kSecurityGap + kSecurityColumn2 + kSecurityGap +
                                      kSecurityColumn3 + 6;

    void BuildPrimaryPage();
    void BuildSecurityPage();
    void BuildButtonsMenuAndStatus();
    void ConnectRules();
    bool HasTriggerSource() const;
    void ShowClockFields(int year, int month, int day, int hour, int minute, int second);
    void ApplyFactoryDefaults();
    void ConnectCommands();
    void StartUpAfterPort();
    void SetCommandsEnabled(bool enabled);
    bool CheckWriteFieldsOrSay();
    // A command's "open the port when it is closed": after a loss, the rate
    // search. False when no camera was found; the status line says why.
    bool OpenPortIfClosed();
    // Puts the loss back in the status line once a command that met it ends.
    void SayIfLost();

    bool m_destroyed = false;
    bool m_sayLoss = false;  // a loss met by the command under way
    int m_baudShown = -1;
    int m_exitCode = 0;
};

}  // namespace serialsetup
