#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/SkinnedForm.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraEndpoint.h"
#include "viewer/panels/SwitchPanelFaces.h"

class QAction;
class QLineEdit;
class QMenu;
class QTimer;

namespace platform {
class ImageButton;
}

namespace viewer::panels {

// The RZ62 remote-switch panel: a borderless panel right of the main window
// that switches the devices and macros of an RZ62 controller attached to the
// camera, and shows the ID code and names the camera stores for it. It owns
// no socket: it sends through the main window's viewing socket, and the main
// window hands it the replies.
class TSwitchForm : public platform::SkinnedForm {
    Q_OBJECT
    Q_DISABLE_COPY(TSwitchForm)
public:
    static constexpr int BlockCount = 3;
    static constexpr int NamesPerBlock = 5;
    static constexpr int SkinnedButtonCount = 18;
    // How long a command button waits for the controller's answer.
    static constexpr int RelayWaitMs = 3500;
    static constexpr int MacroWaitMs = 3000;
    static constexpr uint8_t EnterKey = 13;

    explicit TSwitchForm(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void FormClose();

    // ---- Switch commands ----
    // Checks the ID code and sends one switch command with SwitchType and
    // SwitchCode. Returns whether it went out.
    bool SendSwitchCommand();
    void ON1fcImageBtnClick(QObject* Sender);
    void OFF1fcImageBtnClick(QObject* Sender);
    void Macro6fcImageBtnClick(QObject* Sender);
    void Macro7fcImageBtnClick(QObject* Sender);
    void Macro8fcImageBtnClick(QObject* Sender);
    void Macro9fcImageBtnClick(QObject* Sender);
    void Macro10fcImageBtnClick(QObject* Sender);
    // The ID edit checked and packed; a problem has been told to the user
    // when `tell` is set.
    std::optional<link::Datagram> BuildSwitchCommand(const link::Password& password, bool tell);

    // ---- Name blocks ----
    // Asks the camera for name block `block` (0 to 2) and marks it not
    // received.
    void RequestNameBlock(uint8_t block);
    // Writes block `block` from the ID edit and the block's edits and marks
    // it not written.
    void SendNameBlock(uint8_t block);
    void EditOkfcImageBtnClick(QObject* Sender);
    void Device1EditKeyPress(QObject* Sender, uint8_t Key);

    // ---- Timer, skin, popups, menu ----
    void RZ62TimerTimer(QObject* Sender);
    void Macro8fcImageBtnMouseMove(QObject* Sender);
    void Macro8fcImageBtnMouseLeave(QObject* Sender);
    void RestoreNormalImages();
    void RZ62IDEditContextPopup(QObject* Sender);
    void DeviceEditContextPopup(int device);  // 1 to 10
    void Macro8EditContextPopup(QObject* Sender);
    void Macro9EditContextPopup(QObject* Sender);
    void Macro10EditContextPopup(QObject* Sender);
    void SaveText1Click(QObject* Sender);
    void EditText1Click(QObject* Sender);
    void Refresh1Click(QObject* Sender);

    // The ID edit, the ten device names and five macro names back to what
    // the panel starts with.
    void SetDefaultNames();

    // Locked edits are read-only and silver; writable ones take the
    // window's colour.
    static void LockEdit(QLineEdit* edit);
    static void UnlockEdit(QLineEdit* edit);
    static bool IsWritable(const QLineEdit* edit);

    // The five edits and buttons of name block `block`.
    std::array<QLineEdit*, NamesPerBlock> BlockEdits(int block) const;
    std::array<platform::ImageButton*, NamesPerBlock> BlockButtons(int block) const;
    // The 18 skinned buttons in hover-flag order: devices 1-10, macros
    // 6-10, ON, OFF, Edit.
    std::array<platform::ImageButton*, SkinnedButtonCount> SkinnedButtons() const;
    // The 15 name edits: devices 1-10, macros 6-10.
    std::array<QLineEdit*, 15> NameEdits() const;

    // ---- State ----
    std::filesystem::path ProgramFolder;
    bool ReplyReceived = false;
    std::array<bool, BlockCount> BlockReceived{};
    std::array<bool, BlockCount> BlockWritten{};
    QString PanelHost;
    QString PanelPort;
    // The panel's camera: its host and port text as an endpoint; the port is
    // 0 (unusable) when the text holds no port number.
    link::CameraEndpoint PanelCamera() const;
    link::Password PanelPassword{};
    uint8_t SwitchType = 0;
    uint8_t SwitchCode = 0;
    bool NameBlockBusy = false;
    std::array<bool, SkinnedButtonCount> HoverFlags{};
    // Picture files that could not be read, each told to the user once.
    std::set<std::filesystem::path> UnreadablePictures;

    // ---- Components ----
    QLineEdit* RZ62IDEdit;
    platform::ImageButton* Device1fcImageBtn;
    platform::ImageButton* Device2fcImageBtn;
    platform::ImageButton* Device3fcImageBtn;
    platform::ImageButton* Device4fcImageBtn;
    platform::ImageButton* Device5fcImageBtn;
    platform::ImageButton* Device6fcImageBtn;
    platform::ImageButton* Device7fcImageBtn;
    platform::ImageButton* Device8fcImageBtn;
    platform::ImageButton* Device9fcImageBtn;
    platform::ImageButton* Device10fcImageBtn;
    platform::ImageButton* Macro6fcImageBtn;
    platform::ImageButton* Macro7fcImageBtn;
    platform::ImageButton* Macro8fcImageBtn;
    platform::ImageButton* Macro9fcImageBtn;
    platform::ImageButton* Macro10fcImageBtn;
    QLineEdit* Device1Edit;
    QLineEdit* Device2Edit;
    QLineEdit* Device3Edit;
    QLineEdit* Device4Edit;
    QLineEdit* Device5Edit;
    QLineEdit* Device6Edit;
    QLineEdit* Device7Edit;
    QLineEdit* Device8Edit;
    QLineEdit* Device9Edit;
    QLineEdit* Device10Edit;
    QLineEdit* Macro6Edit;
    QLineEdit* Macro7Edit;
    QLineEdit* Macro8Edit;
    QLineEdit* Macro9Edit;
    QLineEdit* Macro10Edit;
    std::array<platform::ImageButton*, 10> DeviceButtons;
    std::array<QLineEdit*, 10> DeviceEdits;
    std::array<platform::ImageButton*, 5> MacroButtons;
    std::array<QLineEdit*, 5> MacroEdits;
    platform::ImageButton* ON1fcImageBtn;
    platform::ImageButton* OFF1fcImageBtn;
    platform::ImageButton* EditOkfcImageBtn;
    QMenu* PopupMenu1;
    QAction* SaveText1;
    QAction* EditText1;
    QAction* Refresh1;
    QTimer* RZ62Timer;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunCommandButton(platform::ImageButton* button, uint8_t type, uint8_t code, int waitMs);
    void MacroClick(int macro);
    // Loads the hover or normal picture of skinned button `index` from the
    // `Tovrel` folder; an unreadable file leaves the face as it is.
    void LoadButtonPicture(int index, bool hover);
    RZ62ButtonKind KindOf(int index) const;
    // The index of a skinned button in SkinnedButtons(); -1 for another
    // object.
    int SkinnedIndex(const QObject* button) const;
    // Sends `datagram` through the main window's viewing socket to the
    // panel's endpoint; false when the endpoint is not usable.
    bool SendToPanelEndpoint(const link::Datagram& datagram);
    bool EndpointUsable() const;
    // Makes `target` writable and locks the listed edits that are writable.
    void MakeWritable(QLineEdit* target, std::initializer_list<QLineEdit*> locked);
};

}  // namespace viewer::panels
