/*
 * Builds and runs a four-page setup dialog whose widgets mirror a settings model that a transfer
 * engine fills and sends. The constructor makes the engine first, then the widgets, then their
 * captions, and each step relies on the one before. The pages are no stacked widget: their groups
 * are children of the dialog lying over one another, and ShowOnly decides which are visible.
 * FormShow picks the letter variant again, clears the engine and then presses Read. PullControls
 * carries the widgets' values into model_, PushControls carries model_ back into the widgets.
 */
#include "viewer/videoserver/TFormDuskhareSetup.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QColor>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Keyboard.h"
#include "platform/LimitedEdit.h"
#include "platform/Widgets.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/videoserver/ServerDialogWidgets.h"

namespace viewer::videoserver {

using namespace build;

namespace {

// Room kept for languages wider than English: the two columns of optional
// devices and the camera settings' captions on one line.
constexpr int kWidth = 790, kHeight = 484;
// The pages sit below the row of page buttons, left of the side panel.
constexpr int kPageTop = 64, kPageLeft = 9, kPageWidth = 675, kPageHeight = 412;
// The left column of the main page; with a gap of 6 it leaves 675 - 380 - 6 = 289 for the right
// one.
constexpr int kCameraSetWidth = 380, kCaptionWidth = 190;
// Serves both as the total given to the image-count widgets and as the track bar's maximum, so the
// two cannot drift apart.
constexpr int kTotalImages = 56;

// Asked anew at each use and possibly null, so both users in this file test the pointer before
// reading a field.
link::MainWindowServices* server() { return link::formServer; }

}  // namespace

// Without a main window, or with DuskhareB clear, the answer is DuskhareAC, so letters 'A' and 'C'
// share one variant. Only the variant is set; the other context fields keep their defaults.
static FormContext letterContext()
{
    FormContext context;
    context.variant = server() != nullptr && server()->DuskhareB ? Variant::DuskhareB : Variant::DuskhareAC;
    return context;
}

// MakeEngine has to run before engine_ is used below, and LoadLanguage needs the widget pointers
// that Build fills in.
TFormDuskhareSetup::TFormDuskhareSetup(QWidget* owner, TransferTimings timings) : ServerSetupDialog(owner, timings)
{
    setObjectName("FormDuskhareSetup");
    resize(kWidth, kHeight);

    MakeEngine(letterContext());
    Build();
    // A null QDateTime is invalid, which the engine takes as "no camera time yet" and answers with
    // a clock offset of 0.
    engine_->CameraTime = engine_->PcTime = QDateTime();
    engine_->ClockOffsetSeconds = 0;
    LoadLanguage();
    platform::followTheEye(this);
}

TFormDuskhareSetup::~TFormDuskhareSetup() = default;

// ------------------------------------------------------------ building

void TFormDuskhareSetup::Build()
{
    fcButtonGroup1 = platform::named(new QWidget(this), "fcButtonGroup1");
    fcButtonGroup1->setGeometry(kPageLeft, 8, kPageWidth, 48);
    auto* row = new QHBoxLayout(fcButtonGroup1);
    row->setContentsMargins(0, 0, 0, 0);
    // A QButtonGroup is exclusive by default, so checking one page button releases the other. It
    // draws nothing; the layout places the buttons.
    auto* pages = new QButtonGroup(fcButtonGroup1);
    // Addresses of the members, not their values: the loop creates each button and stores it
    // through the pointer, together with its object name.
    const std::array<std::pair<QToolButton**, QString>, 4> pageButtons{
        {{&fcButtonGroup1fcShapeBtnMainSetup, "fcButtonGroup1fcShapeBtnMainSetup"},
         {&fcButtonGroup1fcShapeBtnSecuriySettong, "fcButtonGroup1fcShapeBtnSecuriySettong"},
         {&fcButtonGroup1fcShapeBtnDeviceSetting, "fcButtonGroup1fcShapeBtnDeviceSetting"},
         {&fcButtonGroup1fcShapeBtnUponTrigger, "fcButtonGroup1fcShapeBtnUponTrigger"}}};
    for (const auto& [member, name] : pageButtons) {
        *member = button(fcButtonGroup1, name, true);
        (*member)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        pages->addButton(*member);
        row->addWidget(*member);
    }
    // setChecked does not emit clicked, so this only marks the button; the page itself is shown by
    // the direct call at the end of Build.
    fcButtonGroup1fcShapeBtnMainSetup->setChecked(true);
    connect(fcButtonGroup1fcShapeBtnMainSetup, &QToolButton::clicked, this,
            platform::guarded([this] { fcButtonGroup1fcShapeBtnMainSetupClick(); }));
    connect(fcButtonGroup1fcShapeBtnSecuriySettong, &QToolButton::clicked, this,
            platform::guarded([this] { fcButtonGroup1fcShapeBtnSecuriySettongClick(); }));
    connect(fcButtonGroup1fcShapeBtnDeviceSetting, &QToolButton::clicked, this,
            platform::guarded([this] { fcButtonGroup1fcShapeBtnDeviceSettingClick(); }));
    connect(fcButtonGroup1fcShapeBtnUponTrigger, &QToolButton::clicked, this,
            platform::guarded([this] { fcButtonGroup1fcShapeBtnUponTriggerClick(); }));

    // The panel starts at x = 9 + 675 + 8 = 692 and takes the remaining 98 of the width, over the
    // full height.
    BuildSidePanel(QRect(kPageLeft + kPageWidth + 8, 0, kWidth - kPageLeft - kPageWidth - 8, kHeight), true);
    SetProgressColour(fcProgressBar1, QColor(0xFF, 0x80, 0x40));

    // All four pages must exist before the first page is shown, because ShowOnly calls setVisible
    // on the groups of every page.
    BuildMainPage();
    BuildSecurityPage();
    BuildDevicePage();
    BuildUponTriggerPage();

    // The camera takes the maker's prefix itself: the unlock opens only the
    // last three parts.
    BindSharedParts(3);
    fcButtonGroup1fcShapeBtnMainSetupClick();
}

// The right column starts at x = 395. Its three groups sit at y = 64, 126 and 202, and the last
// ends at 202 + 152 = 354, level with the camera group on the left (64 + 290). The clock group
// spans both columns from 360 to 472. A change to one height therefore has to be carried through
// the others.
void TFormDuskhareSetup::BuildMainPage()
{
    int row = 0;
    BuildCameraSet(this, QRect(kPageLeft, kPageTop, kCameraSetWidth, 290), kCaptionWidth, row);
    const int right = kPageLeft + kCameraSetWidth + 6, rightWidth = kPageWidth - kCameraSetWidth - 6;
    BuildVideoFormat(this, QRect(right, kPageTop, rightWidth, 56), true);
    BuildMac(this, QRect(right, kPageTop + 62, rightWidth, 70));
    BuildPassword(this, QRect(right, kPageTop + 138, rightWidth, 152));
    BuildClock(this, QRect(kPageLeft, kPageTop + 296, kPageWidth, 112));
}

// The widgets are built through a local ChannelWidgets, and the pointers are then copied to
// members; Channel() puts the same set together again whenever the shared channel code needs it.
void TFormDuskhareSetup::BuildSecurityPage()
{
    GroupBoxVideo1 = group(this, "GroupBoxVideo1", QRect(kPageLeft, kPageTop, kPageWidth, kPageHeight));
    QGroupBox* G = GroupBoxVideo1;
    ChannelWidgets ch;
    ch.GroupBoxVideo = G;
    ch.BuildPicture(G, "1", QRect(10, 22, 320, 240));
    ch.fcLabelMessage->setStyleSheet("color: aqua; font-weight: bold; background: transparent;");
    ch.BuildSensitivity(G, "1");
    ch.cboxMotionDetect->setGeometry(342, 22, kPageWidth - 362, 22);
    ch.rgSensitivity->setGeometry(342, 50, kPageWidth - 362, 50);
    ch.LabelVideoName = label(G, "LabelVideoName1");
    ch.LabelVideoName->setGeometry(342, 112, kPageWidth - 362, 20);
    ch.EditVideoName = edit(G, "EditVideoName1", 24);
    ch.EditVideoName->setGeometry(342, 134, 200, 22);

    // A child of GroupBoxVideo1, so it appears and disappears with that page and needs no entry of
    // its own in ShowOnly.
    GroupBox1 = group(G, "GroupBox1", QRect(10, 270, kPageWidth - 20, 132));
    auto* counts = grid(GroupBox1);
    ch.BuildImageCounts(GroupBox1, counts, 0, "1", kTotalImages, true);
    counts->setColumnStretch(4, 1);

    // ch ends with this method and holds nothing but pointers; the widgets live on under their
    // parents. A widget added to the channel must be copied here and also in Channel().
    ImageVideo1 = ch.ImageVideo;
    fcLabelMessage1 = ch.fcLabelMessage;
    cboxMotionDetect1 = ch.cboxMotionDetect;
    rgSensitivity1 = ch.rgSensitivity;
    rgImageFormat1 = ch.rgImageFormat;
    TotalImageTrackBar1 = ch.TotalImageTrackBar;
    TotalImageEdit1 = ch.TotalImageEdit;
    BeforeEdit1 = ch.BeforeEdit;
    editAttachNum1 = ch.editAttachNum;
    EditVideoName1 = ch.EditVideoName;
    LabelVideoName1 = ch.LabelVideoName;
    // The track bar starts at the full total, and the counts agree with it
    // from the start: an Update before any video reply writes numbers.
    TotalImageTrackBar1->setMaximum(kTotalImages);
    ImageCounts::TrackBarChanged(ch.Counts());
}

// The trigger device panel and the mail group are built on the same rectangle, 655 by 218 at (10,
// 70). Both always exist, and FormShow makes just one of them visible according to the letter.
void TFormDuskhareSetup::BuildDevicePage()
{
    GroupBoxDevice2 = group(this, "GroupBoxDevice2", QRect(kPageLeft, kPageTop, kPageWidth, kPageHeight));
    QGroupBox* G = GroupBoxDevice2;
    auto* own = new QWidget(G);
    own->setGeometry(10, 18, kPageWidth - 20, 50);
    auto* ownGrid = grid(own);
    AddTriggerIn(own, ownGrid, 0);
    ownGrid->setColumnStretch(2, 1);

    PanelTriggerDevice = platform::named(new QWidget(G), "PanelTriggerDevice");
    PanelTriggerDevice->setGeometry(10, 70, kPageWidth - 20, 218);
    auto* devices = grid(PanelTriggerDevice);
    // Fills downwards in two blocks of four: k = 5 goes to row 1, column 2, next to k = 1 in row
    // 1, column 0.
    for (int k = 0; k < 8; ++k)
        AddDevice(PanelTriggerDevice, devices, k % 4, 2 * (k / 4), k);
    // Devices #1 to #4 may be switched before the first status reply.
    for (int k = 0; k < 8; ++k)
        rgTrigger[k]->setEnabled(k < 4);

    BuildMail(G, QRect(10, 70, kPageWidth - 20, 218));

    GroupBox2 = group(G, "GroupBox2", QRect(10, 292, kPageWidth - 20, 112));
    QGridLayout* t = BuildTriggerIp(GroupBox2);
    // Used just to build the two buttons; their pointers are kept in members, where Channel()
    // finds them.
    ChannelWidgets ch;
    ch.BuildUponButtons(GroupBox2, "1");
    fcImageBtnSendEMail1 = ch.fcImageBtnSendEMail;
    fcImageBtnUploadIP1 = ch.fcImageBtnUploadIP;
    CheckBoxTriggerIP = platform::named(new QCheckBox(GroupBox2), "CheckBoxTriggerIP");
    auto* choice = new QHBoxLayout;
    // Two framed captions side by side read as one without a gap.
    choice->setSpacing(8);
    choice->addWidget(fcImageBtnSendEMail1);
    choice->addWidget(fcImageBtnUploadIP1);
    choice->addWidget(CheckBoxTriggerIP);
    choice->addStretch();
    // The choices take row 3 across both columns, and the stretch on the empty row 4 keeps the
    // rows above from spreading apart.
    t->addLayout(choice, 3, 0, 1, 2);
    t->setColumnStretch(1, 1);
    t->setRowStretch(4, 1);
}

// Four groups stacked with gaps of 6: they start at y = 64, 182, 248 and 364, the last ending at
// 424.
void TFormDuskhareSetup::BuildUponTriggerPage()
{
    // One output is asked for, so the callback's index is ignored and the handler works on output
    // 0.
    BuildTriggerOut(this, QRect(kPageLeft, kPageTop, kPageWidth, 112), 1, [this](int) { btnManuallyTriggerOutClick(); });
    BuildTimeLag(this, QRect(kPageLeft, kPageTop + 118, kPageWidth, 60));
    BuildActivateSecurity(this, QRect(kPageLeft, kPageTop + 184, kPageWidth, 110));
    GroupBoxTriggerIP = group(this, "GroupBoxTriggerIP", QRect(kPageLeft, kPageTop + 300, kPageWidth, 60));
    auto* h = new QHBoxLayout(GroupBoxTriggerIP);
    Label31 = label(GroupBoxTriggerIP, "Label31");
    ComboBoxImagePeriod1 = platform::named(new QComboBox(GroupBoxTriggerIP), "ComboBoxImagePeriod1");
    // The first item added to an empty combo box becomes the current one, so the box has a
    // selection before any reply arrives.
    ComboBoxImagePeriod1->addItem("A.S.A.P");
    platform::captionFields(Label31, {ComboBoxImagePeriod1});
    h->addWidget(Label31);
    h->addWidget(ComboBoxImagePeriod1);
    h->addStretch();
}

// Widgets are paired with text numbers in c, and the language file is brought in once, at apply.
// It must run after Build, since the list is filled from the widget members.
void TFormDuskhareSetup::LoadLanguage()
{
    CaptionList c;
    c.text(fcButtonGroup1fcShapeBtnMainSetup, 414);
    c.text(fcButtonGroup1fcShapeBtnSecuriySettong, 415);
    c.text(fcButtonGroup1fcShapeBtnDeviceSetting, 536);
    c.text(fcButtonGroup1fcShapeBtnUponTrigger, 416);
    c.text(fcImageBtnRead, 427);
    c.text(fcImageBtnDefault, 428);
    c.text(fcImageBtnUpdate, 429);
    c.text(fcImageBtnExit, 430);

    GroupCaptions(c);
    c.title(GroupBoxCameraSet, 333);
    // These labels have no member in this class, so they are reached through their object names;
    // renaming one where it is built would lose its caption.
    for (const auto& [name, number] : std::initializer_list<std::pair<const char*, int>>{
             {"labCategory", 169}, {"labTriggerIP", 445}, {"labCC", 317}, {"labSec", 197}, {"labSec2", 197}})
        c.named(this, name, number);
    c.title(GroupBoxVideoFormate, 538);
    c.title(GroupBoxVideo1, 537);
    Channel().Captions(c);
    c.title(rgImageFormat1, 325);
    c.title(GroupBox1, 452);
    c.title(GroupBoxDevice2, 447);
    c.title(GroupBox2, 457);
    c.text(CheckBoxTriggerIP, 445);
    c.text(rbAlways, 339);
    c.text(rbDaily, 340);
    c.text(Label31, 539);
    c.apply(LangFile_);
    setWindowTitle(LangString(535));
    ShowOutputCaptions();
}

// ------------------------------------------------------------ showing

void TFormDuskhareSetup::FormShow()
{
    // Subtracting the dialog's own centre from the screen's gives the top left corner at which
    // both centres meet. Without a screen the dialog stays where it is.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // The letter is taken as the dialog is shown.
    MakeEngine(letterContext());
    fcButtonGroup1fcShapeBtnMainSetup->setChecked(true);
    fcButtonGroup1fcShapeBtnMainSetupClick();
    GroupBoxVideo1->move(9, 64);
    // Has to come before the Read below: a later Reset would overwrite the flags with which the
    // read marks its answers as outstanding.
    engine_->Reset();
    macUnlock_.Reset();
    fcImageBtnReadClick();
    engine_->TickCount = 0;
    setWindowTitle("Setup");
    // Taken from the engine made above, so the visible widgets and the records the engine
    // transfers follow the same letter.
    const bool mail = engine_->Context().variant == Variant::DuskhareB;
    GroupBoxMailSet->setVisible(mail);
    fcImageBtnSendEMail1->setVisible(mail);
    fcImageBtnUploadIP1->setVisible(mail);
    PanelTriggerDevice->setVisible(!mail);
    CheckBoxTriggerIP->setVisible(!mail);
    // The engine neither reads nor writes video names under this same flag, so the field would
    // show nothing from the camera.
    if (server() && server()->EarlyServerFirmware) {
        EditVideoName1->hide();
        LabelVideoName1->hide();
    }
}

// ------------------------------------------------------------ pages

void TFormDuskhareSetup::ShowOnly(std::initializer_list<QWidget*> groups)
{
    // Every group that belongs to a page must be listed here; one left out would keep its
    // visibility across page changes. Groups nested in a listed one follow their parent and stay
    // out.
    const std::array<QWidget*, 11> all{GroupBoxCameraSet, GroupBoxVideoFormate, GroupBoxMACAdddr,
                                       GroupBoxPasswordSet, GroupBoxCurrentTime, GroupBoxVideo1,
                                       GroupBoxDevice2, GroupBoxTriggerOut, GroupBoxTimeLag,
                                       GroupBoxActivateSecurity, GroupBoxTriggerIP};
    for (QWidget* w : all)
        w->setVisible(std::find(groups.begin(), groups.end(), w) != groups.end());
}

void TFormDuskhareSetup::fcButtonGroup1fcShapeBtnMainSetupClick()
{
    ShowOnly({GroupBoxCameraSet, GroupBoxVideoFormate, GroupBoxMACAdddr, GroupBoxPasswordSet, GroupBoxCurrentTime});
}

void TFormDuskhareSetup::fcButtonGroup1fcShapeBtnSecuriySettongClick() { ShowOnly({GroupBoxVideo1}); }

void TFormDuskhareSetup::fcButtonGroup1fcShapeBtnDeviceSettingClick() { ShowOnly({GroupBoxDevice2}); }

void TFormDuskhareSetup::fcButtonGroup1fcShapeBtnUponTriggerClick()
{
    ShowOnly({GroupBoxTriggerOut, GroupBoxTimeLag, GroupBoxActivateSecurity, GroupBoxTriggerIP});
}

// ------------------------------------------------------------ side buttons

void TFormDuskhareSetup::fcImageBtnDefaultClick()
{
    // Replies still arriving would be written over the defaults.
    if (Busy())
        return;
    // The message box runs an event loop, during which the dialog can be destroyed; self is then
    // null and no member may be touched.
    QPointer<TFormDuskhareSetup> self(this);
    const auto answer = platform::interaction().messageBox(this, LangString(540), LangString(541),
                                                           platform::Buttons::OkCancel);
    if (!self || answer != platform::Answer::Ok)
        return;
    ChannelWidgets ch = Channel();
    ch.Default(ComboBoxImagePeriod1);
    // No input widget holds the output's state, so it is cleared in the model and the captions are
    // redrawn from there. No transfer is started here; the defaults reach the camera with a later
    // Update.
    model_.triggerOutOn = false;
    ShowOutputCaptions();
    ImageCounts::SplitDefault(ch.Counts());
    DefaultGroups(true);
}

void TFormDuskhareSetup::fcImageBtnExitClick()
{
    if (Busy())
        return;
    CloseByExit();
}

void TFormDuskhareSetup::btnManuallyTriggerOutClick()
{
    PressTriggerOutput(*engine_, editTriggerOutTime->text(), 0, this, [this](int n) { return LangString(n); });
}

// ------------------------------------------------------------ engine view

ChannelWidgets TFormDuskhareSetup::Channel() const
{
    // Put together afresh on each call from the member pointers, so a temporary is enough for
    // Pull, Push and Default: they act on the widgets behind it.
    ChannelWidgets ch;
    ch.GroupBoxVideo = GroupBoxVideo1;
    ch.ImageVideo = ImageVideo1;
    ch.fcLabelMessage = fcLabelMessage1;
    ch.cboxMotionDetect = cboxMotionDetect1;
    ch.rgSensitivity = rgSensitivity1;
    ch.fcImageBtnSendEMail = fcImageBtnSendEMail1;
    ch.fcImageBtnUploadIP = fcImageBtnUploadIP1;
    ch.EditVideoName = EditVideoName1;
    ch.LabelVideoName = LabelVideoName1;
    ch.TotalImageTrackBar = TotalImageTrackBar1;
    ch.TotalImageEdit = TotalImageEdit1;
    ch.BeforeEdit = BeforeEdit1;
    ch.editAttachNum = editAttachNum1;
    ch.rgImageFormat = rgImageFormat1;
    return ch;
}

// The single video input is channel 0. The trigger IP box is no part of ChannelWidgets as filled
// by Channel(), so it is copied separately, here and in PushControls.
void TFormDuskhareSetup::PullControls()
{
    PullGroups(model_);
    Channel().Pull(model_.channels[0], ComboBoxImagePeriod1);
    model_.channels[0].useTriggerIp = CheckBoxTriggerIP->isChecked();
}

// The reverse of PullControls; a setting added to one must be added to the other, or it is lost on
// the next round trip.
void TFormDuskhareSetup::PushControls()
{
    PushGroups(model_);
    Channel().Push(model_.channels[0], ComboBoxImagePeriod1, model_.noSignal[0]);
    CheckBoxTriggerIP->setChecked(model_.channels[0].useTriggerIp);
    ShowOutputCaptions();
}

}  // namespace viewer::videoserver
