/*
 * Drives the RZ62 panel: it switches ten devices on and off, runs macros 6 to 10 and edits the
 * names of both, through datagrams sent over the main window's viewing socket to the camera in
 * PanelHost and PanelPort. A command button sets SwitchType and SwitchCode, sends, then keeps
 * events running until ReplyReceived is set or its time is up. Names travel in blocks, and a false
 * entry in BlockReceived or BlockWritten marks a block still owed, which each tick of RZ62Timer
 * tries again. Block writes take their names from the edits, not from the buttons.
 */
#include "viewer/panels/TSwitchForm.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "platform/Application.h"
#include "platform/ImageButton.h"
#include "platform/Interaction.h"
#include "platform/Paths.h"
#include "platform/PumpedWait.h"
#include "platform/ScreenCursor.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/panels/PanelEndpoint.h"
#include "viewer/panels/PanelFaces.h"
#include "viewer/panels/RZ62NameBlock.h"
#include "viewer/panels/RZ62SwitchCommand.h"
#include "viewer/panels/SwitchPanelFaces.h"

namespace viewer::panels {

using namespace viewer::link;
using platform::ImageButton;

namespace {

constexpr int kIdLength = 4;
constexpr int kNameLength = 24;
// The devices and the ON/OFF pair get different group numbers, because the checked device has to
// survive a click on ON or OFF: selectedDevice reads it at that moment.
constexpr int kDeviceGroup = 1;
constexpr int kOnOffGroup = 2;
constexpr int kTimerMs = 3500;
const QColor kSilver(0xC0, 0xC0, 0xC0);
// Indexes of SkinnedButtons().
constexpr int kFirstMacroButton = 10;
// Ten devices take 0 to 9 and five macros 10 to 14, so ON comes at 15. These numbers must match
// the order in which SkinnedButtons fills its array, since KindOf chooses a button's picture from
// its index alone.
constexpr int kOnButton = 15;
constexpr int kOffButton = 16;
constexpr int kEditButton = 17;
// Where the rows of names lie on the face.
constexpr int kNamesLeft = 16;
constexpr int kDevicesTop = 58;
constexpr int kMacrosTop = 370;
constexpr int kRowPitch = 30;

// The edits limit what the user types; a text the camera sends may be
// longer and is shown whole.
void limitTyping(QLineEdit* edit, int length)
{
    // A maximum length on the edit would also cut texts set by the program; a validator judges
    // only what the user enters. For the ID, a length of 4 gives the pattern .{0,4}, which accepts
    // an empty text too.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(".{0,%1}").arg(length)), edit));
}

ImageButton* makeButton(QWidget* parent, const QString& name, const QString& caption, RZ62ButtonKind kind,
                        QPoint at)
{
    auto* button = new ImageButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    const QPixmap normal = QPixmap::fromImage(RZ62ButtonPicture(kind, false));
    button->setFaces({normal, normal, QPixmap::fromImage(RZ62ButtonPressedPicture(kind))});
    button->move(at);
    return button;
}

QLineEdit* makeNameEdit(QWidget* parent, const QString& name, QRect at)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(at);
    limitTyping(edit, kNameLength);
    TSwitchForm::LockEdit(edit);
    // Replaces Qt's own editing menu with the customContextMenuRequested signal, which the
    // constructor connects to the handlers that make an edit writable.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    edit->hide();
    return edit;
}

}  // namespace

TSwitchForm::TSwitchForm(QWidget* parent) : platform::SkinnedForm(parent)
{
    setObjectName("SwitchForm");
    setWindowTitle("RZ62");
    setFace(SwitchPanelFace(), kFaceKey);
    ProgramFolder = platform::programFolder();

    // One column of device buttons wide enough for a name of 24 characters,
    // the macros under it, ON, OFF and Edit in a column on their right
    // (SwitchPanelFaces.cpp draws the wells they sit in). While the names
    // are edited, each edit takes its button's place.
    RZ62IDEdit = new QLineEdit("0000", this);
    RZ62IDEdit->setObjectName("RZ62IDEdit");
    RZ62IDEdit->setAccessibleName("RZ62 ID");
    RZ62IDEdit->setGeometry(120, 16, 100, 24);
    RZ62IDEdit->setAlignment(Qt::AlignCenter);
    limitTyping(RZ62IDEdit, kIdLength);
    LockEdit(RZ62IDEdit);
    RZ62IDEdit->setContextMenuPolicy(Qt::CustomContextMenu);

    const QSize name = RZ62ButtonSize(RZ62ButtonKind::Device);
    // Rows are kRowPitch apart, and the array counts from 0 while names and captions count from 1:
    // device 4 has i = 3 and lies at y = 58 + 30 * 3 = 148.
    for (int i = 0; i < 10; ++i) {
        const QPoint at(kNamesLeft, kDevicesTop + kRowPitch * i);
        DeviceButtons[i] = makeButton(this, QString("Device%1fcImageBtn").arg(i + 1), QString::number(i + 1),
                                      RZ62ButtonKind::Device, at);
        DeviceButtons[i]->setGroupIndex(kDeviceGroup);
        DeviceEdits[i] = makeNameEdit(this, QString("Device%1Edit").arg(i + 1), QRect(at, name));
        DeviceEdits[i]->setAccessibleName(QString("Device %1 name").arg(i + 1));
    }
    // Macros are numbered 6 to 10, so index i stands for macro i + 6 in object names, captions and
    // clicks alike: index 2 is Macro 8, at y = 370 + 30 * 2 = 430.
    for (int i = 0; i < 5; ++i) {
        const QPoint at(kNamesLeft, kMacrosTop + kRowPitch * i);
        MacroButtons[i] = makeButton(this, QString("Macro%1fcImageBtn").arg(i + 6), QString("Macro %1").arg(i + 6),
                                     RZ62ButtonKind::Macro, at);
        MacroEdits[i] = makeNameEdit(this, QString("Macro%1Edit").arg(i + 6), QRect(at, name));
        MacroEdits[i]->setAccessibleName(QString("Macro %1 name").arg(i + 6));
    }
    // The named members are second pointers to the widgets in the arrays, not further widgets. A
    // change to the arrays' order has to be repeated here, or a name would stand for another row.
    Device1fcImageBtn = DeviceButtons[0];
    Device2fcImageBtn = DeviceButtons[1];
    Device3fcImageBtn = DeviceButtons[2];
    Device4fcImageBtn = DeviceButtons[3];
    Device5fcImageBtn = DeviceButtons[4];
    Device6fcImageBtn = DeviceButtons[5];
    Device7fcImageBtn = DeviceButtons[6];
    Device8fcImageBtn = DeviceButtons[7];
    Device9fcImageBtn = DeviceButtons[8];
    Device10fcImageBtn = DeviceButtons[9];
    Device1Edit = DeviceEdits[0];
    Device2Edit = DeviceEdits[1];
    Device3Edit = DeviceEdits[2];
    Device4Edit = DeviceEdits[3];
    Device5Edit = DeviceEdits[4];
    Device6Edit = DeviceEdits[5];
    Device7Edit = DeviceEdits[6];
    Device8Edit = DeviceEdits[7];
    Device9Edit = DeviceEdits[8];
    Device10Edit = DeviceEdits[9];
    Macro6fcImageBtn = MacroButtons[0];
    Macro7fcImageBtn = MacroButtons[1];
    Macro8fcImageBtn = MacroButtons[2];
    Macro9fcImageBtn = MacroButtons[3];
    Macro10fcImageBtn = MacroButtons[4];
    Macro6Edit = MacroEdits[0];
    Macro7Edit = MacroEdits[1];
    Macro8Edit = MacroEdits[2];
    Macro9Edit = MacroEdits[3];
    Macro10Edit = MacroEdits[4];
    // One device is down from the start, the same one selectedDevice falls back to when it finds
    // none checked.
    Device1fcImageBtn->setChecked(true);

    ON1fcImageBtn = makeButton(this, "ON1fcImageBtn", "ON", RZ62ButtonKind::On, QPoint(252, kDevicesTop + 8));
    OFF1fcImageBtn = makeButton(this, "OFF1fcImageBtn", "OFF", RZ62ButtonKind::Off, QPoint(252, kDevicesTop + 52));
    ON1fcImageBtn->setGroupIndex(kOnOffGroup);
    OFF1fcImageBtn->setGroupIndex(kOnOffGroup);
    EditOkfcImageBtn = makeButton(this, "EditOkfcImageBtn", "Edit", RZ62ButtonKind::Edit,
                                  QPoint(248, kMacrosTop + 4 * kRowPitch - 2));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    SaveText1 = PopupMenu1->addAction("Save ID");
    SaveText1->setObjectName("SaveText1");
    EditText1 = PopupMenu1->addAction("Edit ID");
    EditText1->setObjectName("EditText1");
    Refresh1 = PopupMenu1->addAction("Refresh");
    Refresh1->setObjectName("Refresh1");

    RZ62Timer = new QTimer(this);
    RZ62Timer->setObjectName("RZ62Timer");
    RZ62Timer->setInterval(kTimerMs);

    // ---- Wiring ----
    connect(ON1fcImageBtn, &ImageButton::clicked, this, platform::guarded([this] { ON1fcImageBtnClick(ON1fcImageBtn); }));
    connect(OFF1fcImageBtn, &ImageButton::clicked, this,
            platform::guarded([this] { OFF1fcImageBtnClick(OFF1fcImageBtn); }));
    for (int i = 0; i < 5; ++i)
        connect(MacroButtons[i], &ImageButton::clicked, this, platform::guarded([this, i] { MacroClick(6 + i); }));
    connect(EditOkfcImageBtn, &ImageButton::clicked, this,
            platform::guarded([this] { EditOkfcImageBtnClick(EditOkfcImageBtn); }));
    // Lets eventFilter see the pointer enter, move over and leave these buttons, which is what
    // drives the hover pictures.
    for (ImageButton* button : SkinnedButtons())
        button->installEventFilter(this);

    connect(RZ62IDEdit, &QLineEdit::customContextMenuRequested, this, platform::guarded([this](const QPoint& pos) {
                // Comes before the menu opens, because "Edit ID" and "Save ID" act on whichever
                // edits are writable when they are chosen.
                RZ62IDEditContextPopup(RZ62IDEdit);
                PopupMenu1->popup(RZ62IDEdit->mapToGlobal(pos));
            }));
    for (int i = 0; i < 10; ++i)
        connect(DeviceEdits[i], &QLineEdit::customContextMenuRequested, this,
                platform::guarded([this, i] { DeviceEditContextPopup(i + 1); }));
    for (QLineEdit* edit : {Macro6Edit, Macro7Edit, Macro8Edit})
        connect(edit, &QLineEdit::customContextMenuRequested, this,
                platform::guarded([this, edit] { Macro8EditContextPopup(edit); }));
    connect(Macro9Edit, &QLineEdit::customContextMenuRequested, this,
            platform::guarded([this] { Macro9EditContextPopup(Macro9Edit); }));
    connect(Macro10Edit, &QLineEdit::customContextMenuRequested, this,
            platform::guarded([this] { Macro10EditContextPopup(Macro10Edit); }));
    // Qt emits returnPressed only while the validator accepts the text, so Enter gets through with
    // at most 4 characters in the ID and 24 in a name.
    for (QLineEdit* edit : {RZ62IDEdit, Device1Edit, Device2Edit, Macro8Edit, Macro9Edit, Macro10Edit})
        connect(edit, &QLineEdit::returnPressed, this,
                platform::guarded([this, edit] { Device1EditKeyPress(edit, EnterKey); }));

    connect(SaveText1, &QAction::triggered, this, platform::guarded([this] { SaveText1Click(SaveText1); }));
    connect(EditText1, &QAction::triggered, this, platform::guarded([this] { EditText1Click(EditText1); }));
    connect(Refresh1, &QAction::triggered, this, platform::guarded([this] { Refresh1Click(Refresh1); }));
    connect(RZ62Timer, &QTimer::timeout, this, [this] { RZ62TimerTimer(RZ62Timer); });

    FormCreate();
}

void TSwitchForm::FormCreate()
{
    // True means that nothing is owed. Timer ticks therefore send nothing until RequestNameBlock,
    // SendNameBlock or the OK button sets an entry to false.
    BlockReceived.fill(true);
    BlockWritten.fill(true);
}

void TSwitchForm::showEvent(QShowEvent* event)
{
    platform::SkinnedForm::showEvent(event);
    FormShow();
}

void TSwitchForm::FormShow()
{
    // Starting a timer that already runs begins its period again, so the next tick comes a full
    // 3.5 seconds after the panel is shown.
    RZ62Timer->start();
}

void TSwitchForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    platform::SkinnedForm::closeEvent(event);
}

void TSwitchForm::FormClose()
{
    // The timer, the block flags and the edit mode live on.
    NameBlockBusy = false;
    SetDefaultNames();
}

void TSwitchForm::SetDefaultNames()
{
    // setText also works on locked edits, since read-only holds back the user and not the program.
    // Edits and buttons are reset together so that both show the same names.
    RZ62IDEdit->setText("0000");
    for (ImageButton* b : DeviceButtons)
        b->setChecked(b == Device1fcImageBtn);
    for (int i = 0; i < 10; ++i) {
        DeviceEdits[i]->setText(QString::number(i + 1));
        DeviceButtons[i]->setText(QString::number(i + 1));
    }
    for (int i = 0; i < 5; ++i) {
        MacroEdits[i]->setText(QString("Macro %1").arg(i + 6));
        MacroButtons[i]->setText(QString("Macro %1").arg(i + 6));
    }
}

// ------------------------------------------------------------ edits

void TSwitchForm::LockEdit(QLineEdit* edit)
{
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, kSilver);
    edit->setPalette(palette);
}

void TSwitchForm::UnlockEdit(QLineEdit* edit)
{
    edit->setReadOnly(false);
    // An empty palette drops the silver base set by LockEdit, and the edit takes its colours from
    // its surroundings again.
    edit->setPalette(QPalette());
}

bool TSwitchForm::IsWritable(const QLineEdit* edit)
{
    // The read-only flag is the one record of whether an edit is locked. The colour does not
    // count: an edit opened by a right click is writable while it is still silver.
    return !edit->isReadOnly();
}

// Block 0 covers the first NamesPerBlock devices, block 1 the next ones, and block 2 the macros
// from Macro 6 on. The number is not checked here, so callers must rule out others first, as
// SendNameBlock does against BlockCount.
std::array<QLineEdit*, TSwitchForm::NamesPerBlock> TSwitchForm::BlockEdits(int block) const
{
    std::array<QLineEdit*, NamesPerBlock> edits{};
    for (int i = 0; i < NamesPerBlock; ++i)
        edits[i] = block == 2 ? MacroEdits[i] : DeviceEdits[block * NamesPerBlock + i];
    return edits;
}

std::array<ImageButton*, TSwitchForm::NamesPerBlock> TSwitchForm::BlockButtons(int block) const
{
    std::array<ImageButton*, NamesPerBlock> buttons{};
    for (int i = 0; i < NamesPerBlock; ++i)
        buttons[i] = block == 2 ? MacroButtons[i] : DeviceButtons[block * NamesPerBlock + i];
    return buttons;
}

std::array<ImageButton*, TSwitchForm::SkinnedButtonCount> TSwitchForm::SkinnedButtons() const
{
    std::array<ImageButton*, SkinnedButtonCount> all{};
    std::copy(DeviceButtons.begin(), DeviceButtons.end(), all.begin());
    std::copy(MacroButtons.begin(), MacroButtons.end(), all.begin() + kFirstMacroButton);
    all[kOnButton] = ON1fcImageBtn;
    all[kOffButton] = OFF1fcImageBtn;
    all[kEditButton] = EditOkfcImageBtn;
    return all;
}

std::array<QLineEdit*, 15> TSwitchForm::NameEdits() const
{
    std::array<QLineEdit*, 15> all{};
    std::copy(DeviceEdits.begin(), DeviceEdits.end(), all.begin());
    std::copy(MacroEdits.begin(), MacroEdits.end(), all.begin() + 10);
    return all;
}

// ------------------------------------------------------------ sending

link::CameraEndpoint TSwitchForm::PanelCamera() const
{
    // A PanelPort that UsablePort rejects becomes port 0. The check in EndpointUsable and the send
    // both start from this endpoint, so they judge and use the same address.
    return link::CameraEndpoint(PanelHost, UsablePort(PanelPort).value_or(0));
}

bool TSwitchForm::EndpointUsable() const
{
    return PanelCamera().Usable();
}

bool TSwitchForm::SendToPanelEndpoint(const Datagram& datagram)
{
    MainWindowServices* server = formServer;
    return server && server->ViewingSocket().Send(PanelCamera(), datagram);
}

std::optional<Datagram> TSwitchForm::BuildSwitchCommand(const Password& password, bool tell)
{
    // The ID is taken from the edit at each call, so one that is typed but not yet saved already
    // counts. A bad ID yields no command; `tell` only decides whether the user gets a message
    // about it.
    const RZ62IdCheck id = CheckRZ62Id(RZ62IDEdit->text());
    if (!id.ok()) {
        if (tell)
            platform::interaction().showMessage(this, RZ62IdMessage(id.problem));
        return std::nullopt;
    }
    return BuildRZ62SwitchCommand(id.code, SwitchType, SwitchCode, password);
}

bool TSwitchForm::SendSwitchCommand()
{
    MainWindowServices* server = formServer;
    const std::optional<Datagram> command = BuildSwitchCommand(PanelPassword, true);
    if (!command || !server || !EndpointUsable())
        return false;
    server->SetStatusText(QString());
    // Reset here so that the wait in RunCommandButton does not end at once on the mark left by an
    // earlier command's reply.
    ReplyReceived = false;
    // Built in the main window's buffer, as its other commands are.
    std::fill_n(server->IoBuffer.begin(), kBlockSize, 0);
    // What the command does not fill of the first kBlockSize bytes stays zero from the line above,
    // and exactly those kBlockSize bytes are sent.
    std::copy(command->begin(), command->end(), server->IoBuffer.begin());
    return SendToPanelEndpoint(Datagram(server->IoBuffer.begin(), server->IoBuffer.begin() + kBlockSize));
}

// Type and code go into members first, because BuildSwitchCommand reads them from there. pumpUntil
// keeps events running while it waits, so the reply can be taken in and set ReplyReceived; without
// one the wait ends after waitMs.
void TSwitchForm::RunCommandButton(ImageButton* button, uint8_t type, uint8_t code, int waitMs)
{
    SwitchType = type;
    SwitchCode = code;
    // ON and OFF show the running command through their checked state, one of them at a time,
    // while a macro button is merely held down. Both kinds are released after the wait whether or
    // not a reply came, so a button that is up says nothing about the device's state.
    if (button->isCheckable()) {
        for (ImageButton* b : {ON1fcImageBtn, OFF1fcImageBtn})
            b->setChecked(b == button);
    } else {
        button->setDown(true);
    }
    SendSwitchCommand();
    platform::pumpUntil([this] { return ReplyReceived; }, waitMs);
    if (button->isCheckable())
        button->setChecked(false);
    else
        button->setDown(false);
}

// Turns the checked button into a device number counted from 1: with the third button down, i is 2
// and the result 3, so ON sends OnBase + 3 and OFF sends OffBase + 3. With none down the answer is
// device 1.
static uint8_t selectedDevice(const std::array<ImageButton*, 10>& buttons)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return static_cast<uint8_t>(i + 1);
    return 1;
}

void TSwitchForm::ON1fcImageBtnClick(QObject*)
{
    RunCommandButton(ON1fcImageBtn, RZ62Switch::RelayType, RZ62Switch::OnBase + selectedDevice(DeviceButtons),
                     RelayWaitMs);
}

void TSwitchForm::OFF1fcImageBtnClick(QObject*)
{
    RunCommandButton(OFF1fcImageBtn, RZ62Switch::RelayType, RZ62Switch::OffBase + selectedDevice(DeviceButtons),
                     RelayWaitMs);
}

// Takes the macro's own number, 6 to 10, which is also the code sent. The button is found by
// subtracting 6, so macro 8 uses MacroButtons[2]; a number outside that range would index beyond
// the array.
void TSwitchForm::MacroClick(int macro)
{
    RunCommandButton(MacroButtons[macro - 6], RZ62Switch::MacroType, static_cast<uint8_t>(macro), MacroWaitMs);
}

void TSwitchForm::Macro6fcImageBtnClick(QObject*) { MacroClick(6); }
void TSwitchForm::Macro7fcImageBtnClick(QObject*) { MacroClick(7); }
void TSwitchForm::Macro8fcImageBtnClick(QObject*) { MacroClick(8); }
void TSwitchForm::Macro9fcImageBtnClick(QObject*) { MacroClick(9); }
void TSwitchForm::Macro10fcImageBtnClick(QObject*) { MacroClick(10); }

// ------------------------------------------------------------ name blocks

void TSwitchForm::RequestNameBlock(uint8_t block)
{
    // Nothing goes out, and nothing is marked, for a block that is not the
    // panel's or an endpoint that is not usable.
    if (block >= BlockCount || !EndpointUsable())
        return;
    NameBlockBusy = true;
    SendToPanelEndpoint(BuildNameBlockRequest(NameBlock::Read, PanelPassword, block));
    // Marked as owed whatever the send returned, so a request that was lost is made again at the
    // next tick for as long as the flag stays false.
    BlockReceived[block] = false;
}

void TSwitchForm::SendNameBlock(uint8_t block)
{
    // An ID that does not check out is skipped silently: the timer retries
    // the write every tick, and a box at each would bury the user.
    const RZ62IdCheck id = CheckRZ62Id(RZ62IDEdit->text());
    if (block >= BlockCount || !id.ok() || !EndpointUsable())
        return;
    NameBlockBusy = true;
    RZ62Names names;
    const auto edits = BlockEdits(block);
    for (int i = 0; i < NamesPerBlock; ++i)
        names[i] = edits[i]->text();
    SendToPanelEndpoint(BuildRZ62NameBlockWrite(PanelPassword, block, id.code, names));
    platform::SetHourglassCursor();
    // Begins the period anew, so the next tick, and with it a repeat of this write, is a full 3.5
    // seconds away. It also sets the timer going if it had been stopped.
    RZ62Timer->start();
    BlockWritten[block] = false;
}

void TSwitchForm::EditOkfcImageBtnClick(QObject*)
{
    // The caption doubles as the mode: "Edit" opens the names for editing and "OK" saves them. The
    // texts here and in the constructor must stay the same words, for with any other caption a
    // click does nothing.
    const QString caption = EditOkfcImageBtn->text();
    if (caption == "Edit") {
        for (QLineEdit* edit : NameEdits())
            edit->show();
        for (ImageButton* b : MacroButtons)
            b->hide();
        // Each device's edit lies where its button was: the button (its
        // down state kept) comes back with the new name.
        for (ImageButton* b : DeviceButtons)
            b->hide();
        UnlockEdit(RZ62IDEdit);
        for (QLineEdit* edit : NameEdits())
            UnlockEdit(edit);
        EditOkfcImageBtn->setText("OK");
    } else if (caption == "OK") {
        // Must come before the edits are locked below, because it copies names to the buttons only
        // from edits that are still writable.
        Device1EditKeyPress(this, EnterKey);
        for (QLineEdit* edit : NameEdits())
            edit->hide();
        for (ImageButton* b : MacroButtons)
            b->show();
        for (ImageButton* b : DeviceButtons)
            b->show();
        LockEdit(RZ62IDEdit);
        for (QLineEdit* edit : NameEdits())
            LockEdit(edit);
        // Cleared before the sends, because SendNameBlock returns early on a bad ID or an unusable
        // endpoint without touching the flags. Such blocks then stay owed, and the timer tries
        // them again.
        BlockWritten.fill(false);
        for (uint8_t n = 0; n < BlockCount; ++n)
            SendNameBlock(n);
        EditOkfcImageBtn->setText("Edit");
    }
}

void TSwitchForm::Device1EditKeyPress(QObject*, uint8_t Key)
{
    if (Key != EnterKey)
        return;
    // A block write carries the ID along with its names, so writing block 0 is what sends an
    // edited ID. Once it is locked again, another Enter does not repeat the write.
    if (IsWritable(RZ62IDEdit)) {
        SendNameBlock(0);
        LockEdit(RZ62IDEdit);
    }
    const auto edits = NameEdits();
    // NameEdits lists the ten devices and then the macros, so from 10 on the index is shifted: i =
    // 12 is MacroButtons[2], Macro 8. Locked edits are passed over and their buttons keep their
    // text.
    for (size_t i = 0; i < edits.size(); ++i) {
        if (!IsWritable(edits[i]))
            continue;
        ImageButton* button = i < 10 ? DeviceButtons[i] : MacroButtons[i - 10];
        button->setText(edits[i]->text());
    }
}

// ------------------------------------------------------------ timer

void TSwitchForm::RZ62TimerTimer(QObject*)
{
    // Received blocks are counted only while the main window reports an RZ62 attached; without one
    // the panel is not brought up, though blocks still owed are requested all the same.
    const bool attached = formServer && formServer->RZ62Attached;
    int count = 0;
    for (uint8_t j = 0; j < BlockCount; ++j) {
        if (!BlockReceived[j])
            RequestNameBlock(j);
        else if (attached)
            ++count;
        // Two received blocks are enough to bring up the hidden panel. show() leads to FormShow,
        // which starts the timer, so the stop has to come after it.
        if (count == 2 && !isVisible()) {
            show();
            RZ62Timer->stop();
        }
    }
    // Runs after the stop above on purpose of order: a write still owed goes through
    // SendNameBlock, which starts the timer again once ID and endpoint check out, so the retries
    // go on.
    for (uint8_t j = 0; j < BlockCount; ++j)
        if (!BlockWritten[j])
            SendNameBlock(j);
}

// ------------------------------------------------------------ skin

bool TSwitchForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
    // Moves arrive many times over one button; HoverFlags lets only the first of them load a
    // picture.
    case QEvent::MouseMove:
        Macro8fcImageBtnMouseMove(watched);
        break;
    case QEvent::Leave:
        Macro8fcImageBtnMouseLeave(watched);
        break;
    default:
        break;
    }
    return platform::SkinnedForm::eventFilter(watched, event);
}

// The tests narrow the range step by step and depend on their order: index 12 is not below 10 but
// is below 15, so it is a macro. Whatever is left at the end counts as the Edit button.
RZ62ButtonKind TSwitchForm::KindOf(int index) const
{
    if (index < kFirstMacroButton)
        return RZ62ButtonKind::Device;
    if (index < kOnButton)
        return RZ62ButtonKind::Macro;
    if (index == kOnButton)
        return RZ62ButtonKind::On;
    if (index == kOffButton)
        return RZ62ButtonKind::Off;
    return RZ62ButtonKind::Edit;
}

void TSwitchForm::LoadButtonPicture(int index, bool hover)
{
    const RZ62ButtonKind kind = KindOf(index);
    const std::filesystem::path file =
        platform::resolveUnder(ProgramFolder, ("Tovrel\\" + RZ62ButtonFileName(kind, hover)).toStdString());
    QImage picture;
    if (!picture.load(QString::fromStdString(file.string()))) {
        // insert reports true only when the path was not yet in the set, so a file that cannot be
        // read brings up one message box and not one at each pass of the pointer. The button keeps
        // the faces it has.
        if (UnreadablePictures.insert(file).second)
            platform::interaction().showMessage(
                this, QString("Cannot read the picture \"%1\".").arg(QString::fromStdString(file.string())));
        return;
    }
    // The file replaces the up face; the pressed face stays the panel's own.
    const QPixmap face = QPixmap::fromImage(picture);
    SkinnedButtons()[index]->setFaces({face, face, QPixmap::fromImage(RZ62ButtonPressedPicture(kind))});
}

int TSwitchForm::SkinnedIndex(const QObject* button) const
{
    const auto buttons = SkinnedButtons();
    const auto* found = std::find(buttons.begin(), buttons.end(), button);
    // The answer -1 means that the object is not one of the skinned buttons; the mouse handlers
    // check for it before they index HoverFlags.
    return found == buttons.end() ? -1 : int(found - buttons.begin());
}

void TSwitchForm::Macro8fcImageBtnMouseMove(QObject* Sender)
{
    const int index = SkinnedIndex(Sender);
    if (index < 0 || HoverFlags[index])
        return;
    HoverFlags[index] = true;
    LoadButtonPicture(index, true);
}

void TSwitchForm::Macro8fcImageBtnMouseLeave(QObject* Sender)
{
    const int index = SkinnedIndex(Sender);
    if (index < 0)
        return;
    if (HoverFlags[index]) {
        HoverFlags[index] = false;
        LoadButtonPicture(index, false);
    }
    // Also puts back any other button still marked as hovered, such as one whose own leave event
    // did not arrive.
    RestoreNormalImages();
}

void TSwitchForm::RestoreNormalImages()
{
    for (int i = 0; i < SkinnedButtonCount; ++i) {
        if (!HoverFlags[i])
            continue;
        HoverFlags[i] = false;
        LoadButtonPicture(i, false);
    }
}

// ------------------------------------------------------------ popups, menu

void TSwitchForm::MakeWritable(QLineEdit* target, std::initializer_list<QLineEdit*> locked)
{
    // Writable without the window's colour: "Edit ID" gives that.
    target->setReadOnly(false);
    for (QLineEdit* edit : locked)
        if (edit != target && IsWritable(edit))
            LockEdit(edit);
}

void TSwitchForm::RZ62IDEditContextPopup(QObject*)
{
    RZ62IDEdit->setReadOnly(false);
    // With every name locked, the ID is the one writable edit, so the menu's commands and Enter
    // act on it alone.
    for (QLineEdit* edit : NameEdits())
        if (IsWritable(edit))
            LockEdit(edit);
}

// Devices count from 1, so device 10 is DeviceEdits[9]. Afterwards the target is the only writable
// edit among the ID and all the names, which is how EditText1Click finds it.
void TSwitchForm::DeviceEditContextPopup(int device)
{
    QLineEdit* target = DeviceEdits[device - 1];
    target->setReadOnly(false);
    if (IsWritable(RZ62IDEdit))
        LockEdit(RZ62IDEdit);
    for (QLineEdit* edit : NameEdits())
        if (edit != target && IsWritable(edit))
            LockEdit(edit);
}

void TSwitchForm::Macro8EditContextPopup(QObject*)
{
    MakeWritable(Macro8Edit, {RZ62IDEdit, Device1Edit, Device2Edit, Macro9Edit, Macro10Edit});
}

void TSwitchForm::Macro9EditContextPopup(QObject*)
{
    MakeWritable(Macro9Edit, {RZ62IDEdit, Device1Edit, Device2Edit, Macro8Edit, Macro10Edit});
}

void TSwitchForm::Macro10EditContextPopup(QObject*)
{
    MakeWritable(Macro10Edit, {RZ62IDEdit, Device1Edit, Device2Edit, Macro8Edit, Macro9Edit});
}

void TSwitchForm::EditText1Click(QObject*)
{
    // The menu does not say which edit it was meant for, so every edit is tried and the writable
    // ones are taken. Selecting the text lets typing replace it; if several are writable, the last
    // in the list ends up with the focus.
    std::vector<QLineEdit*> edits{RZ62IDEdit};
    for (QLineEdit* edit : NameEdits())
        edits.push_back(edit);
    for (QLineEdit* edit : edits) {
        if (!IsWritable(edit))
            continue;
        UnlockEdit(edit);
        edit->setFocus();
        edit->selectAll();
    }
}

void TSwitchForm::SaveText1Click(QObject*)
{
    // Saving from the menu takes the same path as Enter in an edit: an ID being edited is sent,
    // and writable names are copied to their buttons.
    Device1EditKeyPress(this, EnterKey);
}

void TSwitchForm::Refresh1Click(QObject*)
{
    // The emptied names lie in block 0 (devices 1 and 2) and block 2 (the macros), which are the
    // two blocks requested below.
    for (QLineEdit* edit : {RZ62IDEdit, Device1Edit, Device2Edit, Macro8Edit, Macro9Edit, Macro10Edit})
        edit->clear();
    // Block 2 holds macros 8 to 10, emptied above: it is read again too, so
    // it cannot be written back empty.
    RequestNameBlock(0);
    RequestNameBlock(2);
}

}  // namespace viewer::panels
