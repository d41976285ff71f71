// The main window's commands: start-up after the port choice, Read, Update,
// Reboot, the baud list, the trigger output button, the child windows, About
// and shut-down.
#include <cstdio>
#include <utility>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "platform/Interaction.h"
#include "platform/LimitedEdit.h"
#include "platform/PumpedWait.h"
#include "platform/ScreenCursor.h"
#include "platform/Version.h"
#include "serialsetup/RateSearch.h"
#include "serialsetup/SerialLink.h"
#include "serialsetup/SettingsTransfer.h"
#include "serialsetup/StringTable.h"
#include "serialsetup/TformAdjOV7620.h"
#include "serialsetup/TformAdjTW9903.h"
#include "serialsetup/TformGetImage.h"
#include "serialsetup/TformMain.h"
#include "serialsetup/TformWait.h"

namespace serialsetup {

namespace {

// Runs `restore` when the scope ends, an error included, so the window stays
// usable after a command that failed part-way.
template <typename F>
class OnExit {
public:
    explicit OnExit(F f) : m_f(std::move(f)) {}
    ~OnExit() { m_f(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    F m_f;
};

constexpr int kPauseMs = 1000;

}  // namespace

void TformMain::ConnectCommands()
{
    Sleep = plainSleep;
    PcClock = [] { return QDateTime::currentDateTime(); };
    connect(bGetParameters, &QPushButton::clicked, this, [this] { bGetParametersClick(); });
    connect(miGetParameters, &QAction::triggered, this, [this] { bGetParametersClick(); });
    connect(bSetParameters, &QPushButton::clicked, this, [this] { bSetParametersClick(); });
    connect(miSetParameters, &QAction::triggered, this, [this] { bSetParametersClick(); });
    connect(bSystemReset, &QPushButton::clicked, this, [this] { bSystemResetClick(true); });
    connect(miSystemReset, &QAction::triggered, this, [this] { bSystemResetClick(true); });
    connect(bGetImage, &QPushButton::clicked, this, [this] { miGetImageClick(); });
    connect(miGetImage, &QAction::triggered, this, [this] { miGetImageClick(); });
    connect(bAdjustImage, &QPushButton::clicked, this, [this] { bAdjustImageClick(); });
    connect(miAdjustImage, &QAction::triggered, this, [this] { bAdjustImageClick(); });
    connect(miAbout, &QAction::triggered, this, [this] { miAboutClick(); });
    connect(miExit, &QAction::triggered, this, [this] { miExitClick(); });
    connect(bExit, &QPushButton::clicked, this, [this] { miExitClick(); });
    connect(sbTO, &QToolButton::clicked, this, [this] { sbTOClick(); });
    // Only a user's choice changes the camera's rate: the program's own
    // selections do not raise `activated`.
    connect(cbBaudRate, &QComboBox::activated, this, [this] { cbBaudRateChange(); });
    // The port closes itself when its device fails or goes away; from then
    // on nothing is read or sent until a command finds the camera again.
    connect(&ApdComPort1, &platform::ComPort::deviceLost, this, [this] {
        PortLost = true;
        m_sayLoss = true;
        SetStatusText(DeviceLostText());
    });
}

bool TformMain::OpenPortIfClosed()
{
    if (ApdComPort1.isOpen())
        return true;
    if (!PortLost) {
        ApdComPort1.open();
        return true;
    }
    // A camera plugged in again starts at the rate it stores, which need not
    // be the one the port was left at: it is found as at start. The search
    // waits with the event loop running, so it is one exchange like any
    // other.
    const bool wasBusy = std::exchange(TransferBusy, true);
    const bool commandsWereEnabled = bGetParameters->isEnabled();
    SetCommandsEnabled(false);
    OnExit restore([&] {
        TransferBusy = wasBusy;
        SetCommandsEnabled(commandsWereEnabled);
    });
    m_sayLoss = false;
    const QString device = ApdComPort1.device();
    RateSearchEnd end = RateSearchEnd::NoAnswer;
    try {
        end = SearchCameraRate(
            ApdComPort1,
            {[device] { return device; },
             [this](int baud) { SetStatusText(LoadStr(1102) + QString::number(baud) + LoadStr(1103)); }, {}});
    } catch (const platform::ComPortError&) {
        // Still away.
        SetStatusText(DeviceLostText());
        return false;
    }
    if (end == RateSearchEnd::Found) {
        PortLost = false;
        SetStatusText(QString());
        return true;
    }
    ApdComPort1.close();
    if (end == RateSearchEnd::NoAnswer)
        SetStatusText(CameraNotFoundText());
    return false;
}

void TformMain::SayIfLost()
{
    // What failed because of the loss has said so in its own words.
    if (m_sayLoss && PortLost)
        SetStatusText(DeviceLostText());
    m_sayLoss = false;
}

void TformMain::StartUpAfterPort()
{
    setWindowTitle(LoadStr(1480));
    LoadCategoryList();
    VersionText = QString::fromStdString(platform::programVersion());
    if (VersionText.isEmpty())
        VersionText = QStringLiteral("X.X.X.X");
    ApdComPort1.setOnTriggerAvail([this](int count) { ApdComPort1TriggerAvail(count); });

    TransferBusy = true;
    if (IdentifyDevice(*this)) {
        TformWait banner(this);
        banner.show();
        TransferSettings(*this, kRead);
    } else {
        std::fprintf(stderr, "Kestro3_Setup_E: the camera did not answer its identification\n");
        m_exitCode = 2;
        platform::requestTerminate();
    }
    TransferBusy = false;
    pcSetting->setCurrentIndex(0);
    FormReady = 1;
    editDNSIP[0]->setFocus();
    editDNSIP[0]->selectAll();
    Timer1.start();
    SetTexts();
}

void TformMain::SetCommandsEnabled(bool enabled)
{
    for (QPushButton* b : {bGetParameters, bSetParameters, bSystemReset, bAdjustImage, bGetImage})
        b->setEnabled(enabled);
    for (QAction* a : {miGetParameters, miSetParameters, miSystemReset, miGetImage, miAdjustImage})
        a->setEnabled(enabled);
}

void TformMain::ReopenPort(int baudIndex)
{
    ApdComPort1.close();
    ApdComPort1.setBaud(BaudRateTable[size_t(baudIndex)]);
    ApdComPort1.open();
    ApdComPort1.FlushInBuffer();
    ApdComPort1.FlushOutBuffer();
}

void TformMain::bGetParametersClick()
{
    if (TransferBusy)
        return;
    platform::SetHourglassCursor();
    TransferBusy = true;
    SetCommandsEnabled(false);
    OnExit restore([this] {
        SetCommandsEnabled(true);
        TransferBusy = false;
        platform::SetNormalCursor();
        SayIfLost();
    });
    if (!OpenPortIfClosed())
        return;
    if (IdentifyDevice(*this))
        TransferSettings(*this, kRead);
}

bool TformMain::CheckWriteFieldsOrSay()
{
    const auto bad = CheckWriteFields(*this);
    if (!bad)
        return true;
    // Switch to the page that holds the field so the focus can reach it.
    for (int page = 0; page < pcSetting->count(); ++page)
        if (pcSetting->widget(page)->isAncestorOf(bad->field))
            pcSetting->setCurrentIndex(page);
    platform::interaction().showMessage(this, bad->message);
    bad->field->setFocus();
    return false;
}

void TformMain::bSetParametersClick()
{
    if (TransferBusy)
        return;
    // Every edit the write converts is checked before anything goes out, so
    // a bad field never leaves the camera half written.
    if (!CheckWriteFieldsOrSay())
        return;
    platform::SetHourglassCursor();
    TransferBusy = true;
    SetCommandsEnabled(false);
    bool wroteBaud = false;
    {
        OnExit restore([this] {
            SetCommandsEnabled(true);
            TransferBusy = false;
            SayIfLost();
        });
        OnExit cursor([] { platform::SetNormalCursor(); });
        if (!OpenPortIfClosed())
            return;
        if (!IdentifyDevice(*this))
            return;
        const bool written = TransferSettings(*this, kWrite);
        // The camera takes the new rate only when its baud item went out,
        // which is the last item of the transfer.
        wroteBaud = written && cbBaudRate->currentIndex() >= 0;
        if (written) {
            Sleep(kPauseMs);
            bSystemResetClick(false);
            if (ServiceMode)
                AdvanceMACAddress(*this);
        }
        SetCommandsEnabled(true);
        TransferBusy = false;
        if (wroteBaud) {
            Sleep(kPauseMs);
            ReopenPort(cbBaudRate->currentIndex());
        }
    }
}

void TformMain::bSystemResetClick(bool fromUser)
{
    SetCommandsEnabled(false);
    OnExit restore([this] {
        SetCommandsEnabled(true);
        SayIfLost();
    });
    if (!OpenPortIfClosed())
        return;
    if (fromUser && platform::interaction().messageBox(this, LoadStr(1482), QString(), platform::Buttons::OkCancel) !=
                        platform::Answer::Ok)
        return;
    RebootCommand(
        ApdComPort1,
        [this](const QString& text) {
            SetStatusText(text);
            sbMain->repaint();
        },
        Sleep);
}

void TformMain::SelectBaudRate(int index)
{
    m_baudShown = index;
    cbBaudRate->setCurrentIndex(index);
}

void TformMain::cbBaudRateChange()
{
    const int index = cbBaudRate->currentIndex();
    // The entry the list showed before this choice; the same one when the
    // user chose the entry it showed.
    const int previous = std::exchange(m_baudShown, index);
    if (FormReady == 0 || TransferBusy)
        return;
    TransferBusy = true;
    OnExit restore([this] {
        TransferBusy = false;
        SayIfLost();
    });
    if (!OpenPortIfClosed()) {
        SelectBaudRate(previous);
        return;
    }
    if (!TransferBaudRate(*this, kWrite)) {
        // The camera kept its rate: so do the port and the list; the failure
        // text stays.
        SelectBaudRate(previous);
        return;
    }
    if (index < 0)
        return;
    Sleep(kPauseMs);
    ReopenPort(index);
    SetStatusText(LoadStr(1486));
}

void TformMain::sbTOClick()
{
    if (TransferBusy)
        return;
    TransferBusy = true;
    OnExit restore([this] {
        TransferBusy = false;
        SayIfLost();
    });
    if (!OpenPortIfClosed()) {
        // Nothing reached the camera: the button shows what it holds.
        sbTO->setChecked(!sbTO->isChecked());
        return;
    }
    TransferManualTriggerOut(*this, kWrite);
    SetStatusText(QString());
}

void TformMain::miGetImageClick()
{
    if (TransferBusy || !OpenPortIfClosed())
        return;
    ImageModeCommand(ApdComPort1, true);
    {
        TformGetImage viewer(this, ApdComPort1);
        platform::interaction().execModal(&viewer);
    }
    ImageModeCommand(ApdComPort1, false);
    SayIfLost();
}

void TformMain::bAdjustImageClick()
{
    if (TransferBusy || !OpenPortIfClosed())
        return;
    ImageModeCommand(ApdComPort1, true);
    hide();
    if (ModelNumber >= 1 && ModelNumber <= 3) {
        TformAdjOV7620 adjust(this, ApdComPort1);
        platform::interaction().execModal(&adjust);
    } else if (ModelNumber >= 4 && ModelNumber <= 6) {
        TformAdjTW9903 adjust(this, ApdComPort1);
        platform::interaction().execModal(&adjust);
    }
    showNormal();
    ApdComPort1.FlushInBuffer();
    ApdComPort1.FlushOutBuffer();
    ImageModeCommand(ApdComPort1, false);
    SayIfLost();
}

void TformMain::miAboutClick()
{
    platform::interaction().showMessage(this, LoadStr(1481) + VersionText);
}

void TformMain::miExitClick()
{
    close();
}

void TformMain::closeEvent(QCloseEvent* event)
{
    // A transfer's waits end through the terminate flag; the window itself
    // goes only once the handler under way has returned.
    if (TransferBusy)
        platform::requestTerminate();
    QMainWindow::closeEvent(event);
}

void TformMain::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (!ApdComPort1.isOpen())
        return;
    ImageModeCommand(ApdComPort1, false);
    platform::pumpFor(DrainMs);
    ApdComPort1.close();
}

void TformMain::ApdComPort1TriggerAvail(int count)
{
    // While a transfer runs its reader takes the bytes.
    if (TransferBusy || count <= 0)
        return;
    std::vector<uint8_t> idle(static_cast<size_t>(count));
    ApdComPort1.GetBlock(idle);
}

}  // namespace serialsetup
