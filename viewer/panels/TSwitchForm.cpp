#include "viewer/panels/TSwitchForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>

#include "platform/Paths.h"
#include "platform/UdpSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/panels/PanelEndpoint.h"

namespace viewer::panels {

using namespace viewer::link;

namespace {

constexpr int kIdLength = 4;
constexpr int kNameLength = 24;
const QColor kSilver(0xC0, 0xC0, 0xC0);

// The edits limit what the user types; a text the camera sends may be
// longer and is shown whole.
void limitTyping(QLineEdit* edit, int length)
{
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(".{0,%1}").arg(length)), edit));
}

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    return button;
}

QLineEdit* makeNameEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    limitTyping(edit, kNameLength);
    TSwitchForm::LockEdit(edit);
    edit->hide();
    return edit;
}

// One button of a group down, the others up: the device selector and
// ON/OFF behave as radio groups.
void makeRadioGroup(const std::vector<QToolButton*>& buttons)
{
    for (QToolButton* b : buttons) {
        b->setCheckable(true);
        QObject::connect(b, &QToolButton::clicked, b, [b, buttons] {
            for (QToolButton* other : buttons)
                other->setChecked(other == b);
        });
    }
}

}  // namespace

TSwitchForm::TSwitchForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName("SwitchForm");
    resize(319, 451);
    ProgramFolder = platform::programFolder();

    RZ62IDEdit = new QLineEdit("0000", this);
    RZ62IDEdit->setObjectName("RZ62IDEdit");
    limitTyping(RZ62IDEdit, kIdLength);
    LockEdit(RZ62IDEdit);

    auto* grid = new QGridLayout(this);
    grid->addWidget(RZ62IDEdit, 0, 0, 1, 2);
    for (int i = 0; i < 10; ++i) {
        DeviceButtons[i] = makeButton(this, QString("Device%1fcImageBtn").arg(i + 1), QString::number(i + 1));
        DeviceEdits[i] = makeNameEdit(this, QString("Device%1Edit").arg(i + 1));
        grid->addWidget(DeviceButtons[i], 1 + i, 0);
        grid->addWidget(DeviceEdits[i], 1 + i, 1);
    }
    for (int i = 0; i < 5; ++i) {
        MacroButtons[i] = makeButton(this, QString("Macro%1fcImageBtn").arg(i + 6), QString("Macro %1").arg(i + 6));
        MacroEdits[i] = makeNameEdit(this, QString("Macro%1Edit").arg(i + 6));
        grid->addWidget(MacroButtons[i], 11 + i, 0);
        grid->addWidget(MacroEdits[i], 11 + i, 1);
    }
    Device1fcImageBtn = DeviceButtons[0];
    Device1Edit = DeviceEdits[0];
    Device2fcImageBtn = DeviceButtons[1];
    Device2Edit = DeviceEdits[1];
    Device3fcImageBtn = DeviceButtons[2];
    Device3Edit = DeviceEdits[2];
    Device4fcImageBtn = DeviceButtons[3];
    Device4Edit = DeviceEdits[3];
    Device5fcImageBtn = DeviceButtons[4];
    Device5Edit = DeviceEdits[4];
    Device6fcImageBtn = DeviceButtons[5];
    Device6Edit = DeviceEdits[5];
    Device7fcImageBtn = DeviceButtons[6];
    Device7Edit = DeviceEdits[6];
    Device8fcImageBtn = DeviceButtons[7];
    Device8Edit = DeviceEdits[7];
    Device9fcImageBtn = DeviceButtons[8];
    Device9Edit = DeviceEdits[8];
    Device10fcImageBtn = DeviceButtons[9];
    Device10Edit = DeviceEdits[9];
    Macro6fcImageBtn = MacroButtons[0];
    Macro6Edit = MacroEdits[0];
    Macro7fcImageBtn = MacroButtons[1];
    Macro7Edit = MacroEdits[1];
    Macro8fcImageBtn = MacroButtons[2];
    Macro8Edit = MacroEdits[2];
    Macro9fcImageBtn = MacroButtons[3];
    Macro9Edit = MacroEdits[3];
    Macro10fcImageBtn = MacroButtons[4];
    Macro10Edit = MacroEdits[4];
    makeRadioGroup({DeviceButtons.begin(), DeviceButtons.end()});
    Device1fcImageBtn->setChecked(true);

    ON1fcImageBtn = makeButton(this, "ON1fcImageBtn", "ON");
    OFF1fcImageBtn = makeButton(this, "OFF1fcImageBtn", "OFF");
    makeRadioGroup({ON1fcImageBtn, OFF1fcImageBtn});
    EditOkfcImageBtn = makeButton(this, "EditOkfcImageBtn", "Edit");
    grid->addWidget(ON1fcImageBtn, 16, 0);
    grid->addWidget(OFF1fcImageBtn, 16, 1);
    grid->addWidget(EditOkfcImageBtn, 17, 0, 1, 2);

    PopupMenu1 = new QMenu(this);
    SaveText1 = PopupMenu1->addAction("Save ID");
    SaveText1->setObjectName("SaveText1");
    EditText1 = PopupMenu1->addAction("Edit ID");
    EditText1->setObjectName("EditText1");
    Refresh1 = PopupMenu1->addAction("Refresh");
    Refresh1->setObjectName("Refresh1");

    RZ62Timer = new QTimer(this);
    RZ62Timer->setObjectName("RZ62Timer");
    RZ62Timer->setInterval(3500);

    FormCreate();
}

void TSwitchForm::FormCreate()
{
    BlockReceived.fill(true);
    BlockWritten.fill(true);
}

void TSwitchForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TSwitchForm::FormClose()
{
    // The timer, the block flags and the edit mode live on.
    NameBlockBusy = false;
    SetDefaultNames();
}

void TSwitchForm::SetDefaultNames()
{
    RZ62IDEdit->setText("0000");
    Device1fcImageBtn->click();
    for (int i = 0; i < 10; ++i) {
        DeviceEdits[i]->setText(QString::number(i + 1));
        DeviceButtons[i]->setText(QString::number(i + 1));
    }
    for (int i = 0; i < 5; ++i) {
        MacroEdits[i]->setText(QString("Macro %1").arg(i + 6));
        MacroButtons[i]->setText(QString("Macro %1").arg(i + 6));
    }
}

void TSwitchForm::LockEdit(QLineEdit* edit)
{
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, kSilver);
    edit->setPalette(palette);
}

bool TSwitchForm::IsWritable(const QLineEdit* edit)
{
    return !edit->isReadOnly();
}

std::array<QLineEdit*, TSwitchForm::NamesPerBlock> TSwitchForm::BlockEdits(int block) const
{
    std::array<QLineEdit*, NamesPerBlock> edits{};
    for (int i = 0; i < NamesPerBlock; ++i)
        edits[i] = block == 2 ? MacroEdits[i] : DeviceEdits[block * NamesPerBlock + i];
    return edits;
}

std::array<QToolButton*, TSwitchForm::NamesPerBlock> TSwitchForm::BlockButtons(int block) const
{
    std::array<QToolButton*, NamesPerBlock> buttons{};
    for (int i = 0; i < NamesPerBlock; ++i)
        buttons[i] = block == 2 ? MacroButtons[i] : DeviceButtons[block * NamesPerBlock + i];
    return buttons;
}

void TSwitchForm::RequestNameBlock(uint8_t block)
{
    NameBlockBusy = true;
    const Datagram request = BuildNameBlockRequest(NameBlock::Read, PanelPassword, block);
    platform::UdpSocket& socket = formServer->ViewingSocket();
    socket.setRemoteHost(PanelHost);
    socket.setRemotePort(PortFromText(PanelPort));
    socket.sendBuffer(request.data(), request.size());
    if (block < BlockCount)
        BlockReceived[block] = false;
}

}  // namespace viewer::panels
