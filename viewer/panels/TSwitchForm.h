#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include <QWidget>

#include "viewer/link/CameraDatagram.h"

class QAction;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;

namespace viewer::panels {

// The RZ62 remote-switch panel: a borderless panel right of the main window
// that switches the devices and macros of an RZ62 controller attached to the
// camera, and shows the ID code and names the camera stores for it. It owns
// no socket: it sends through the main window's viewing socket, and the main
// window hands it the replies.
class TSwitchForm : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TSwitchForm)
public:
    static constexpr int BlockCount = 3;
    static constexpr int NamesPerBlock = 5;

    explicit TSwitchForm(QWidget* parent = nullptr);

    void FormCreate();
    void FormClose();

    // Asks the camera for name block `block` (0 to 2) and marks it not
    // received.
    void RequestNameBlock(uint8_t block);

    // The ID edit, the ten device names and five macro names back to what
    // the panel starts with.
    void SetDefaultNames();

    // Locked edits are read-only and silver; writable ones take the
    // window's colour.
    static void LockEdit(QLineEdit* edit);
    static bool IsWritable(const QLineEdit* edit);

    // The five edits and buttons of name block `block`.
    std::array<QLineEdit*, NamesPerBlock> BlockEdits(int block) const;
    std::array<QToolButton*, NamesPerBlock> BlockButtons(int block) const;

    // ---- State ----
    std::filesystem::path ProgramFolder;
    bool ReplyReceived = false;
    std::array<bool, BlockCount> BlockReceived{};
    std::array<bool, BlockCount> BlockWritten{};
    QString PanelHost;
    QString PanelPort;
    link::Password PanelPassword{};
    uint8_t SwitchType = 0;
    uint8_t SwitchCode = 0;
    bool NameBlockBusy = false;
    std::array<bool, 18> HoverFlags{};

    // ---- Components ----
    QLineEdit* RZ62IDEdit;
    QToolButton* Device1fcImageBtn;
    QToolButton* Device2fcImageBtn;
    QToolButton* Device3fcImageBtn;
    QToolButton* Device4fcImageBtn;
    QToolButton* Device5fcImageBtn;
    QToolButton* Device6fcImageBtn;
    QToolButton* Device7fcImageBtn;
    QToolButton* Device8fcImageBtn;
    QToolButton* Device9fcImageBtn;
    QToolButton* Device10fcImageBtn;
    QToolButton* Macro6fcImageBtn;
    QToolButton* Macro7fcImageBtn;
    QToolButton* Macro8fcImageBtn;
    QToolButton* Macro9fcImageBtn;
    QToolButton* Macro10fcImageBtn;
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
    std::array<QToolButton*, 10> DeviceButtons;
    std::array<QLineEdit*, 10> DeviceEdits;
    std::array<QToolButton*, 5> MacroButtons;
    std::array<QLineEdit*, 5> MacroEdits;
    QToolButton* ON1fcImageBtn;
    QToolButton* OFF1fcImageBtn;
    QToolButton* EditOkfcImageBtn;
    QMenu* PopupMenu1;
    QAction* SaveText1;
    QAction* EditText1;
    QAction* Refresh1;
    QTimer* RZ62Timer;

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace viewer::panels
