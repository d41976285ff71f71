#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include <QDialog>
#include <QString>

#include "common/InfoServerHosts.h"
#include "common/LangFile.h"
#include "viewer/link/AwaitedReplies.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/SettingsRecords.h"
#include "viewer/setup/LimitedEdit.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace viewer::setup {

class InfoServerList;

// What the single-camera setup dialogs share: their own socket towards
// CameraHost:CameraPort, the receive path and its length rule, the chains'
// wait timer and busy mark, closing, the supervisor-password retry, the
// info-server list and region names, the address edits, the password pairs,
// the mail-server lookup and the category list. A dialog builds its pages
// and chains on it.
class SetupDialogBase : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(SetupDialogBase)
public:
    struct Options {
        uint16_t localPort = 0;
        // The kinds the dialog routes; any other is dropped.
        std::set<uint8_t> routedKinds;
        // Whether closing is refused while an update chain runs.
        bool refuseCloseWhileBusy = true;
        // How many of the built-in hosts 1 to 4 get region names.
        int regionHosts = 4;
    };

    SetupDialogBase(QWidget* owner, Options options);
    ~SetupDialogBase() override;

    // ---- Components ----
    link::CameraSocket* udpSetup;
    QTimer* timerWait;
    QStatusBar* sbSetup;
    QPushButton* btnRead;
    QPushButton* btnUpdate;
    QPushButton* btnExit;
    QComboBox* cbInfoServer;
    QComboBox* cbCategory;
    LimitedEdit* editPublicPW;
    LimitedEdit* editConfirmPublicPW;
    LimitedEdit* editSupervisorPW;
    LimitedEdit* editConfirmSupervisorPW;

    // ---- Members ----
    // Every received datagram of up to 992 bytes lands here first. Handlers
    // get a copy of their own, so a datagram that arrives while one of them
    // shows a prompt cannot change what it is working on.
    std::array<uint8_t, link::kMaxDatagram> PacketBuffer{};
    bool ChainBusy = false;
    int WaitCount = 10;
    QString MailServerName;
    QString MailServerAddress;

    // ---- Handlers ----
    void udpSetupDataReceived(int byteCount, const QString& fromIp, int port);
    // Applies the length rule and hands the datagram to the handler of its
    // kind; returns whether the length was acceptable.
    bool DispatchReply(std::span<const uint8_t> datagram);
    void timerWaitTimer();
    // Whether the dialog may close now; a refusal keeps everything as it
    // is, the socket included. A close that goes ahead first ends every
    // chain and lookup and stops listening, and only then shows its
    // warning: an answer that comes while the warning is open, or later,
    // finds nobody waiting for it.
    bool FormClose();
    // The check of one address-part edit, run on every change.
    void editIPExit(QLineEdit* edit);
    QString GetLangString(int number) const;

    // The camera the dialog talks to: its requests go there and only its
    // replies are taken.
    const link::CameraEndpoint& Camera() const { return m_camera; }
    // The camera answers at a new port from now on (after an update moved
    // it there).
    void SetCameraPort(int port);
    // The lines of the info-server list file, as cbInfoServer offers them.
    InfoServerList& InfoServers();

    void reject() override;

protected:
    // Reply handlers, by kind; the dialogs fill the ones they route.
    virtual void HandleSetupReply(const link::Datagram&) {}
    virtual void HandleStatusReply(const link::Datagram&) {}
    virtual void HandleMailReply(const link::Datagram&) {}
    virtual void HandleGprsReply(const link::Datagram&) {}
    virtual void HandleInfoServerReply(const link::Datagram&) {}

    // Every input that the update chain will send is checked here before the
    // first write, so a bad one stops the chain before anything is written.
    // A dialog shows its own message and returns false.
    virtual bool CheckInputs() { return true; }
    // The dialog closes: its own timers and lookups stop.
    virtual void EndActivity() {}
    // A last word on every close request (a warning), said once nothing
    // runs any more, or while a chain that refuses the close runs on.
    virtual void CloseWarning() {}
    // Whether a datagram from this sender may reach the handlers: the camera
    // only, unless a dialog expects another peer.
    virtual bool AcceptsSender(const QString& fromIp, int port, std::span<const uint8_t> datagram) const;

    // Sends a request to the camera and keeps it as the last one of its kind,
    // for the password retry.
    void Send(const link::Datagram& request);
    // The last request of `kind` sent, if any.
    const link::Datagram* LastSent(uint8_t kind) const;

    // Every reply reaches the handlers only as an answer that a request of
    // the dialog waits for: a reply of `kind` with one of `codes`, taken
    // once. A reply nobody waits for, or a second copy of one already
    // taken, changes nothing. A wait that shares a code with an earlier one
    // replaces it.
    void Await(uint8_t kind, std::initializer_list<uint8_t> codes,
               std::initializer_list<std::pair<size_t, uint8_t>> match = {});
    // Waits again for the answer just taken (its request went out again).
    void AwaitAgain();
    // No answer is waited for any more (the dialog closes).
    void StopAwaiting() { m_awaited.Clear(); }

    // The secret a request carries to the camera (a password field of a
    // record, as the dialog fills it) belongs to that camera.
    void GrantToCamera(const QString& text, size_t width) const;

    // Begins an update chain: runs CheckInputs() and, when it passes, sets
    // ChainBusy and disables the buttons (unless `keepButtons`). Returns
    // whether the chain may send its first write.
    bool BeginUpdateChain(bool keepButtons = false);
    // Arms the step time-out.
    void StartWaitTimer();
    // Ends a chain, done or failed: Update, Read and Exit usable, ChainBusy
    // clear, timerWait stopped, `text` in the status bar.
    void EndChain(const QString& text);

    // The camera asked for the supervisor password: prompts and, on OK,
    // sends the refused request of `requestKind` again, the same bytes with
    // the new password. Returns false when the user cancelled or the prompt
    // was open already.
    bool PasswordRetry(uint8_t requestKind);

    // A network write starts from the last network reply's bytes 12 to 126
    // (zeros before any read), so what the dialog does not show goes back
    // as the camera sent it. The same for the GPRS record.
    link::Datagram NetworkWriteBase() const;
    link::Datagram GprsWriteBase() const;

    // The info-server field as shown, and the text to send for what is shown.
    void ShowInfoServer(const QString& field);
    QString InfoServerToSend() const;
    // The category read, and the index to send: the chosen item, else the
    // index read (also one outside the list), else 0xFFFF.
    void ShowCategory(std::optional<uint16_t> index);
    uint16_t CategoryToSend() const;
    // The passwords read go into both edits of their pair.
    void ShowPasswords(const link::NetworkSettingsRecord& record);

    // Compares the password pairs, the supervisor pair first; on a mismatch
    // shows the message, empties the pair and gives it the focus.
    bool CheckPasswordPairs();
    // The new passwords from the edits; the globals take them at once.
    void TakeNewPasswords(link::NetworkSettingsRecord& record);

    // Takes the mail server typed into `edit` when its text is neither the
    // stored name nor the stored address, then runs `then` with
    // MailServerName and MailServerAddress set. A dotted address is taken as
    // it stands; a name is looked up as AwaitHostName says. A name that is
    // not found shows the message, empties the edit and ends the chain, and
    // `then` never runs.
    void LookUpMailServer(QLineEdit* edit, std::function<void()> then);

    // Looks `name` up for the update chain without blocking: until the
    // answer reaches `done` (the address, or nothing), Update and Read stay
    // disabled and the busy cursor shows. Exit, Escape and the window's
    // close end the chain meanwhile, and `done` never runs then.
    void AwaitHostName(const QString& name, std::function<void(std::optional<uint32_t>)> done);
    bool AwaitingHostName() const { return m_hostNameWait != nullptr; }

    // Connects each address-part edit's changes to editIPExit.
    void CheckOnChange(std::initializer_list<QLineEdit*> edits);

    // The texts of four address-part edits joined with dots.
    static QString JoinedAddress(std::initializer_list<const QLineEdit*> edits);
    static void ShowAddress(const link::Address& address, std::initializer_list<QLineEdit*> edits);

    const common::InfoServerHosts& Hosts() const { return m_hosts; }
    common::LangFile& Lang() { return m_lang; }

    void closeEvent(QCloseEvent* event) override;

private:
    void KeepReply(const link::Datagram& reply);
    void StopAwaitingHostName();
    QStringList RegionNames() const;

    Options m_options;
    common::LangFile m_lang;
    common::InfoServerHosts m_hosts;
    std::unique_ptr<InfoServerList> m_infoServers;
    link::CameraEndpoint m_camera;
    std::map<uint8_t, link::Datagram> m_lastSent;
    std::optional<link::Datagram> m_lastNetworkReply;
    std::optional<link::Datagram> m_lastGprsReply;
    std::optional<uint16_t> m_readCategory;
    link::AwaitedReplies m_awaited;
    // Stands for the host-name wait: the answer is dropped once it is gone.
    QObject* m_hostNameWait = nullptr;
    bool m_exitEnabledBeforeWait = false;
};

}  // namespace viewer::setup
