/*
 * Builds the setup pages for four video inputs, fills in their captions from the language file and
 * moves their values to and from the model. The pages overlap in Panel1, and an outlook item opens
 * one by passing its groups to ShowOnly(), which hides the others. The constructor makes the
 * engine, then the widgets, then their captions. FormShow() fits the widgets to gateway mode and
 * starts a read; PullControls() and PushControls() then carry values between widgets and model
 * when the engine asks. Gateway mode comes from the main window's services and counts as off when
 * there are none.
 */
#include "viewer/videoserver/TForm4ChannelSetup.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/CategoryList.h"
#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Keyboard.h"
#include "platform/LimitedEdit.h"
#include "platform/Widgets.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/videoserver/ServerDialogWidgets.h"

namespace viewer::videoserver {

namespace {

// The side bar as wide as its longest header, the settings panel as wide
// as the camera settings (their captions on one line) beside the video
// format need, and tall enough that the last header of the side bar stands
// whole below its open page; room kept for languages wider than English.
constexpr int kBarWidth = 172, kPanelWidth = 566, kSideWidth = 96;
constexpr int kWidth = kBarWidth + kPanelWidth + kSideWidth, kHeight = 470;
constexpr int kCameraSetWidth = 384, kCaptionWidth = 214;
// 547 pixels: a group at x 11 ends at 558 and leaves 8 free at the right edge of the panel.
constexpr int kGroupWidth = kPanelWidth - 19;
// The server numbers its inputs 2, 3, 0, 1 for video 1 to 4.
constexpr std::array<int, 4> kChannelCodes{2, 3, 0, 1};
// Optional devices shown only outside gateway mode: #4, #6, #8.
constexpr std::array<int, 3> kNonGatewayDevices{3, 5, 7};

// Reads the global anew on each call. It can be null, so callers test it before use.
link::MainWindowServices* server() { return link::formServer; }
bool gatewayMode() { return server() != nullptr && server()->ExtraToolButtons; }

using namespace build;

}  // namespace

TForm4ChannelSetup::TForm4ChannelSetup(QWidget* owner, TransferTimings timings) : ServerSetupDialog(owner, timings)
{
    setObjectName("Form4ChannelSetup");
    setWindowTitle("Vormis Setup");
    setFixedSize(kWidth, kHeight);

    FormContext context;
    context.variant = Variant::FourChannel;
    // The engine keeps the mode found here, while the widget code calls gatewayMode() again when
    // it needs it. The two agree as long as the mode does not change during the dialog's life.
    context.gateway = gatewayMode();
    MakeEngine(context);

    Build();
    engine_->CameraTime = engine_->PcTime = QDateTime();
    engine_->ClockOffsetSeconds = 0;
    LoadLanguage();
    platform::followTheEye(this);
}

TForm4ChannelSetup::~TForm4ChannelSetup() = default;

// ------------------------------------------------------------ building

void TForm4ChannelSetup::Build()
{
    fcOutlookBar1 = new OutlookBar(this, "fcOutlookBar1");
    fcOutlookBar1->setGeometry(0, 0, kBarWidth, kHeight);
    // The number of empty strings sets the number of items. OutlookItemClick() and the table in
    // LoadLanguage() address them by page and index, so the three places must change together.
    fcOutlookBar1->AddPage("fcOutlookBar1fcShapeBtn1", {QString(), QString()});
    fcOutlookBar1->AddPage("fcOutlookBar1fcShapeBtn2", {QString(), QString(), QString(), QString(), QString()});
    fcOutlookBar1->AddPage("fcOutlookBar1fcShapeBtn3", {QString(), QString(), QString()});
    connect(fcOutlookBar1, &OutlookBar::pageOpened, this, platform::guarded([this](int p) { fcOutlookBar1Change(p); }));
    connect(fcOutlookBar1, &OutlookBar::itemClicked, this,
            platform::guarded([this](int p, int i) { OutlookItemClick(p, i); }));

    Panel1 = platform::named(new QWidget(this), "Panel1");
    Panel1->setGeometry(kBarWidth, 0, kPanelWidth, kHeight);
    BuildSidePanel(QRect(kBarWidth + kPanelWidth, 0, kSideWidth, kHeight), false);

    BuildCameraPage();
    BuildPasswordPage();
    for (int n = 0; n < 4; ++n)
        BuildVideoPage(n);
    // Aliases of the pictures in the video pages, so they can be set only after the loop above has
    // built them.
    ImageVideo1 = Video[0].ImageVideo;
    ImageVideo2 = Video[1].ImageVideo;
    ImageVideo3 = Video[2].ImageVideo;
    ImageVideo4 = Video[3].ImageVideo;
    BuildOtherPages();

    // Comes after the page builders because it takes over the clock and MAC edits they create.
    BindSharedParts(2);
    editDNS[0]->installEventFilter(this);
}

void TForm4ChannelSetup::BuildCameraPage()
{
    int row = 0;
    QGridLayout* g = BuildCameraSet(Panel1, QRect(11, 8, kCameraSetWidth, 280), kCaptionWidth, row);
    // The dwell widgets have a group of their own so that FormShow() can hide them together
    // outside gateway mode.
    Gbdewlltime = platform::named(new QGroupBox(GroupBoxCameraSet), "Gbdewlltime");
    auto* dh = new QHBoxLayout(Gbdewlltime);
    dh->setContentsMargins(4, 0, 4, 0);
    eDwelltime = edit(Gbdewlltime, "eDwelltime", 3);
    eDwelltime->setText("1");
    eDwelltime->setFixedWidth(34);
    udDwelltime = new UpDown(Gbdewlltime, "udDwelltime", eDwelltime, 1, 100);
    QLabel* dwell = label(Gbdewlltime, "labDwellTime");
    platform::captionFields(dwell, {eDwelltime});
    dh->addWidget(dwell);
    dh->addWidget(eDwelltime);
    dh->addWidget(udDwelltime);
    dh->addWidget(label(Gbdewlltime, "labDwellSec"));
    dh->addStretch();
    g->addWidget(Gbdewlltime, row++, 0, 1, 2);

    // Starts at x 401, 6 pixels right of the camera group's edge at 395. With 547 - 384 - 6 = 157
    // pixels of width it ends at 558, like the full-width groups.
    BuildVideoFormat(Panel1, QRect(17 + kCameraSetWidth, 8, kGroupWidth - kCameraSetWidth - 6, 80), false);
    QGridLayout* m = BuildMac(Panel1, QRect(11, 290, kGroupWidth, 100));
    LabelVormver = label(GroupBoxMACAdddr, "LabelVormver");
    m->addWidget(LabelVormver, 2, 0, 1, 7);
}

void TForm4ChannelSetup::BuildPasswordPage()
{
    BuildPassword(Panel1, QRect(11, 8, kGroupWidth, 160));
    BuildClock(Panel1, QRect(11, 176, kGroupWidth, 130));
}

// Channels count from 0 but object names from 1, so n = 0 builds GroupBoxVideo1. The four pages
// have the same rectangle, and ShowOnly() picks the one to be seen.
void TForm4ChannelSetup::BuildVideoPage(int n)
{
    VideoPage& p = Video[n];
    const QString N = QString::number(n + 1);
    p.GroupBoxVideo = group(Panel1, "GroupBoxVideo" + N, QRect(11, 8, kGroupWidth, 416));
    QWidget* G = p.GroupBoxVideo;

    p.BuildPicture(G, N, QRect(8, 18, 192, 144));
    p.BuildSensitivity(G, N);
    // 224 pixels, the width of the button row below: buttons of 72 in steps of 76, the last one
    // ending at 208 + 152 + 72 = 432.
    p.cboxMotionDetect->setGeometry(208, 18, 3 * 76 - 4, 22);
    p.rgSensitivity->setGeometry(208, 42, 3 * 76 - 4, 48);
    p.fcShapeBtnDevice = button(G, "fcShapeBtnDevice" + N, true);
    p.fcShapeBtnTrigger = button(G, "fcShapeBtnTrigger" + N, true);
    p.fcShapeBtnUpon = button(G, "fcShapeBtnUpon" + N, true);
    auto* subs = new QButtonGroup(G);
    // The position in this array is the `which` of ShowVideoSubGroup(), which has to list the
    // buttons in the same order.
    const std::array<QToolButton*, 3> subButtons{p.fcShapeBtnDevice, p.fcShapeBtnTrigger, p.fcShapeBtnUpon};
    for (int i = 0; i < 3; ++i) {
        subButtons[i]->setGeometry(208 + 76 * i, 100, 72, 26);
        subs->addButton(subButtons[i]);
        connect(subButtons[i], &QToolButton::clicked, this,
                platform::guarded([this, n, i] { ShowVideoSubGroup(n, i); }));
    }
    p.fcShapeBtnDevice->setChecked(true);

    const QRect subArea(8, 170, kGroupWidth - 16, 238);
    p.GroupBoxDevice = group(G, "GroupBoxDevice" + N, subArea);
    auto* d = grid(p.GroupBoxDevice);
    int row = 0;
    if (n == 0)
        AddTriggerIn(p.GroupBoxDevice, d, row++);
    // Each channel has two devices: channel 0 has 0 and 1, channel 3 has 6 and 7.
    for (int k = 2 * n; k < 2 * n + 2; ++k) {
        AddDevice(p.GroupBoxDevice, d, row++, 0, k);
        // Nothing has been clicked yet, so the handler is called directly to bring the trigger
        // group in line with its check box.
        cboxTriggerIn2Click(k);
    }
    d->setRowStretch(row, 1);

    p.GroupBoxUpon = group(G, "GroupBoxUpon" + N, subArea);
    auto* u = grid(p.GroupBoxUpon);
    p.BuildUponButtons(p.GroupBoxUpon, N);
    p.fcImageBtnSendEMail->setChecked(true);
    u->addWidget(p.fcImageBtnSendEMail, 0, 0);
    u->addWidget(p.fcImageBtnUploadIP, 0, 1);
    p.LabelVideoName = label(p.GroupBoxUpon, "LabelVideoName" + N);
    p.EditVideoName = edit(p.GroupBoxUpon, "EditVideoName" + N, 14);
    u->addWidget(p.LabelVideoName, 1, 0);
    u->addWidget(p.EditVideoName, 1, 1);
    u->setRowStretch(2, 1);

    p.GroupBoxTriggerTime = group(G, "GroupBoxTriggerTime" + N, subArea);
    auto* tt = grid(p.GroupBoxTriggerTime);
    p.BuildImageCounts(p.GroupBoxTriggerTime, tt, 0, N, ImageCounts::DefaultTotal);
    tt->setRowStretch(3, 1);

    // Three groups share subArea. Hiding these two leaves the device group, which matches the
    // checked button and the initial subGroup of 0.
    p.GroupBoxUpon->hide();
    p.GroupBoxTriggerTime->hide();
}

void TForm4ChannelSetup::BuildOtherPages()
{
    GroupBoxImagePeriod = group(Panel1, "GroupBoxImagePeriod", QRect(11, 8, kGroupWidth, 180));
    auto* ip = grid(GroupBoxImagePeriod);
    for (int n = 0; n < 4; ++n) {
        ComboBoxImagePeriod[n] = platform::named(new QComboBox(GroupBoxImagePeriod), QString("ComboBoxImagePeriod%1").arg(n + 1));
        ComboBoxImagePeriod[n]->addItem("A.S.A.P");
        QLabel* caption = label(GroupBoxImagePeriod, QString("labImagePeriod%1").arg(n + 1));
        platform::captionFields(caption, {ComboBoxImagePeriod[n]});
        ip->addWidget(caption, n, 0);
        ip->addWidget(ComboBoxImagePeriod[n], n, 1);
    }

    GroupBoxTriggerIP = group(Panel1, "GroupBoxTriggerIP", QRect(11, 8, kGroupWidth, 120));
    BuildTriggerIp(GroupBoxTriggerIP)->setRowStretch(3, 1);

    BuildMail(Panel1, QRect(11, 8, kGroupWidth, 250));
    Labelemailset = platform::plainLabel(Panel1, "Labelemailset", "Sorry ,no email setting .");
    // Takes the place of the mail group, which it stands in for in gateway mode.
    Labelemailset->setGeometry(11, 8, kGroupWidth, 30);
    Labelemailset->hide();

    // This group and the next two are shown together, so they are stacked: 8 to 158, 160 to 246
    // and 250 to 360.
    BuildTriggerOut(Panel1, QRect(11, 8, kGroupWidth, 150), 4, [this](int i) { btnManuallyTriggerOutClick(i); });
    for (QToolButton* b : btnManuallyTriggerOut)
        b->setFixedHeight(20);
    BuildTimeLag(Panel1, QRect(11, 160, kGroupWidth, 86));
    BuildActivateSecurity(Panel1, QRect(11, 250, kGroupWidth, 110));
}

void TForm4ChannelSetup::LoadLanguage()
{
    CaptionList c;
    for (int p = 0; p < 3; ++p)
        c.text(fcOutlookBar1->Header(p), 414 + p);
    // Each entry is page, item and text number. The items are list entries and not widgets, so
    // their texts are set one by one after the other captions.
    const std::array<std::array<int, 3>, 10> outlook{{{0, 0, 417}, {0, 1, 418}, {1, 0, 419}, {1, 1, 420}, {1, 2, 421},
                                                      {1, 3, 422}, {1, 4, 423}, {2, 0, 445}, {2, 1, 425}, {2, 2, 426}}};
    c.text(fcImageBtnRead, 427);
    c.text(fcImageBtnDefault, 428);
    c.text(fcImageBtnUpdate, 429);
    c.text(fcImageBtnExit, 430);

    GroupCaptions(c);
    c.title(GroupBoxCameraSet, 417);
    // Labels such as labDwellTime have no member pointer and are looked up by object name. A name
    // changed in the builder must be changed here too.
    for (const auto& [name, number] : std::initializer_list<std::pair<const char*, int>>{
             {"labCategory", 462}, {"labDwellTime", 474}, {"labDwellSec", 227}, {"labTriggerIP", 38},
             {"labCC", 463}, {"labSec", 300}, {"labSec2", 300}})
        c.named(this, name, number);
    c.title(GroupBoxVideoFormate, 460);
    for (int n = 0; n < 4; ++n) {
        VideoPage& p = Video[n];
        p.Captions(c);
        c.title(p.GroupBoxVideo, 419 + n);
        c.text(p.fcShapeBtnDevice, 447);
        c.text(p.fcShapeBtnTrigger, 451);
        c.text(p.fcShapeBtnUpon, 452);
        c.title(p.GroupBoxDevice, 447);
        c.title(p.GroupBoxUpon, 459);
        c.title(p.GroupBoxTriggerTime, 452);
        c.named(this, QString("labImagePeriod%1").arg(n + 1), 470 + n);
    }
    c.title(GroupBoxImagePeriod, 423);
    c.title(GroupBoxTriggerIP, 457);
    c.text(rbAlways, 492);
    c.text(rbDaily, 493);
    c.apply(LangFile_);
    for (const auto& o : outlook)
        fcOutlookBar1->List(o[0])->item(o[1])->setText(LangFile_.GetLangString(o[2]));
    // Taken from the file each time they change.
    ShowOutputCaptions();
    // Text 326 also names an image size elsewhere, so this group keeps its
    // own title.
    for (VideoPage& p : Video)
        p.rgImageFormat->setTitle("Image Format");
}

// ------------------------------------------------------------ showing

void TForm4ChannelSetup::FormShow()
{
    const bool gateway = gatewayMode();
    Gbdewlltime->setVisible(gateway);
    for (int i = 1; i < 4; ++i)
        btnManuallyTriggerOut[i]->setVisible(gateway);
    for (int k : kNonGatewayDevices) {
        cboxTriggerInOpt[k]->setVisible(!gateway);
        rgTrigger[k]->setVisible(!gateway);
    }
    for (VideoPage& p : Video)
        p.fcImageBtnSendEMail->setVisible(!gateway);
    // This holds only until ShowOnly() below, which sets the visibility of each page group again.
    GroupBoxMailSet->setVisible(!gateway);
    // A hidden row keeps its index, so the item after it still reaches the right handler in
    // OutlookItemClick().
    fcOutlookBar1->List(2)->item(1)->setHidden(gateway);

    LabelVormver->setText("Firmware: Hex " + (server() ? server()->FirmwareHexText : QString()));
    RadioGroupNormalClose->SetItemIndex(1);
    setFixedSize(kWidth, kHeight);
    // With the owner's centre at (960, 540) and a dialog of 834 by 470, the top left corner goes
    // to (544, 306). Without an owner the position is left alone.
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    fcOutlookBar1->SetActivePage(0);
    fcOutlookBar1->List(0)->setCurrentRow(0);

    // The reset comes before the read because fcImageBtnReadClick() returns without reading when
    // the engine is busy. Using that handler gives the first read the same path as a click on
    // Read.
    engine_->Reset();
    macUnlock_.Reset();
    fcImageBtnReadClick();
    ShowOnly({GroupBoxCameraSet, GroupBoxVideoFormate, GroupBoxMACAdddr});
    engine_->TickCount = 0;
    // Nothing here shows the name fields again, so the dialog relies on being built anew for each
    // use.
    if (server() && server()->EarlyServerFirmware)
        for (VideoPage& p : Video) {
            p.EditVideoName->hide();
            p.LabelVideoName->hide();
        }
}

bool TForm4ChannelSetup::eventFilter(QObject* watched, QEvent* event)
{
    // Any key in the first DNS edit counts, even one that changes no text. The event is passed on,
    // so the base filter still sees it.
    if (event->type() == QEvent::KeyPress && watched == editDNS[0])
        editDNSAKeyPress();
    return ServerSetupDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ pages

void TForm4ChannelSetup::ShowOnly(std::initializer_list<QWidget*> groups)
{
    // A group placed straight on Panel1 belongs in this list. One left out would stay visible
    // among the other pages, and naming it in `groups` would not show it.
    std::vector<QWidget*> all{GroupBoxCameraSet, GroupBoxVideoFormate, GroupBoxMACAdddr, GroupBoxPasswordSet,
                              GroupBoxCurrentTime, GroupBoxImagePeriod, GroupBoxTriggerIP, GroupBoxMailSet,
                              Labelemailset, GroupBoxTriggerOut, GroupBoxTimeLag, GroupBoxActivateSecurity};
    for (VideoPage& p : Video)
        all.push_back(p.GroupBoxVideo);
    for (QWidget* w : all)
        w->setVisible(std::find(groups.begin(), groups.end(), w) != groups.end());
}

void TForm4ChannelSetup::fcOutlookBar1Change(int page)
{
    // Selecting a row from code is not a click, so the item's handler is run explicitly.
    fcOutlookBar1->List(page)->setCurrentRow(0);
    OutlookItemClick(page, 0);
}

void TForm4ChannelSetup::OutlookItemClick(int page, int item)
{
    // On page 1 the item index doubles as the channel, 0 to 3, and item 4 is the image period. Any
    // page other than 0 and 1 is taken as the last one.
    if (page == 0)
        item == 0 ? fcOutlookBar1OutlookList1Items0Click() : fcOutlookBar1OutlookList1Items1Click();
    else if (page == 1)
        item < 4 ? OpenVideoPage(item) : fcOutlookBar1OutlookList2Items4Click();
    else if (item == 0)
        fcOutlookBar1OutlookList3Items0Click();
    else if (item == 1)
        fcOutlookBar1OutlookList3Items1Click();
    else
        fcOutlookBar1OutlookList3Items2Click();
}

void TForm4ChannelSetup::fcOutlookBar1OutlookList1Items0Click()
{
    ShowOnly({GroupBoxCameraSet, GroupBoxVideoFormate, GroupBoxMACAdddr});
}

void TForm4ChannelSetup::fcOutlookBar1OutlookList1Items1Click() { ShowOnly({GroupBoxPasswordSet, GroupBoxCurrentTime}); }

void TForm4ChannelSetup::OpenVideoPage(int channel)
{
    // A refused call leaves the visible page, the selected channel and channelCode as they were.
    // The range test also protects the array accesses below.
    if (Busy() || channel < 0 || channel > 3)
        return;
    if (link::MainWindowServices* s = server()) {
        if (channel == 0)
            s->RequestNextImage();
        s->SelectVideoChannel(channel);
    }
    // The main window gets the plain index but the model gets the server's code: channel 0 is
    // stored as 2, channel 2 as 0.
    model_.channelCode = kChannelCodes[channel];
    ShowOnly({Video[channel].GroupBoxVideo});
}

void TForm4ChannelSetup::fcOutlookBar1OutlookList2Items4Click()
{
    if (Busy())
        return;
    ShowOnly({GroupBoxImagePeriod});
}

void TForm4ChannelSetup::fcOutlookBar1OutlookList3Items0Click() { ShowOnly({GroupBoxTriggerIP}); }

void TForm4ChannelSetup::fcOutlookBar1OutlookList3Items1Click()
{
    // The cast gives both branches one type, since pointers to QLabel and QGroupBox do not convert
    // to each other in a conditional expression.
    ShowOnly({gatewayMode() ? static_cast<QWidget*>(Labelemailset) : GroupBoxMailSet});
}

void TForm4ChannelSetup::fcOutlookBar1OutlookList3Items2Click()
{
    ShowOnly({GroupBoxTriggerOut, GroupBoxTimeLag, GroupBoxActivateSecurity});
}

void TForm4ChannelSetup::ShowVideoSubGroup(int channel, int which)
{
    VideoPage& p = Video[channel];
    // Button and group names do not run in parallel, so go by the index: 1 is fcShapeBtnTrigger
    // and shows GroupBoxUpon, 2 is fcShapeBtnUpon and shows GroupBoxTriggerTime.
    p.subGroup = which;
    p.GroupBoxDevice->setVisible(which == 0);
    p.GroupBoxUpon->setVisible(which == 1);
    p.GroupBoxTriggerTime->setVisible(which == 2);
    const std::array<QToolButton*, 3> buttons{p.fcShapeBtnDevice, p.fcShapeBtnTrigger, p.fcShapeBtnUpon};
    buttons[which]->setChecked(true);
}

void TForm4ChannelSetup::cboxTriggerIn2Click(int device)
{
    rgTrigger[device]->setEnabled(cboxTriggerInOpt[device]->isChecked());
}

// ------------------------------------------------------------ clock

// ------------------------------------------------------------ side buttons

void TForm4ChannelSetup::fcImageBtnDefaultClick()
{
    if (Busy())
        return;
    QPointer<TForm4ChannelSetup> self(this);
    const auto answer = platform::interaction().messageBox(this, LangString(540), LangString(541),
                                                           platform::Buttons::OkCancel);
    if (!self || answer != platform::Answer::Ok)
        return;
    // This handler starts no transfer. The defaults are put into the widgets, from where
    // PullControls() takes them when the engine next asks.
    editMailServer->clear();
    editMailServerLoginName->clear();
    editMailServerLoginPassword->clear();
    editMailSubject->clear();
    editTo->clear();
    editFrom->clear();
    editMailCC->clear();
    cbEnableAuthentication->setChecked(false);
    for (int n = 0; n < 4; ++n) {
        VideoPage& p = Video[n];
        p.Default(ComboBoxImagePeriod[n]);
        p.fcImageBtnSendEMail->setChecked(true);
        ImageCounts::SetDefault(p.Counts());
    }
    DefaultGroups(false);
}

void TForm4ChannelSetup::fcImageBtnExitClick()
{
    if (Busy())
        return;
    // A true result means empty image counts were filled in, so the widgets now differ from what
    // was read. The dialog then stays open and runs the Update handler, which asks for its own
    // confirmation; Cancel there returns to the open dialog.
    if (!FillEmptyImageCounts(AllCounts(), 4)) {
        CloseByExit();
        return;
    }
    QPointer<TForm4ChannelSetup> self(this);
    platform::interaction().showMessage(this, "Must update camera!");
    if (self)
        fcImageBtnUpdateClick();
}

void TForm4ChannelSetup::editDNSAKeyPress() { engine_->ApplyNeeded = true; }

void TForm4ChannelSetup::btnManuallyTriggerOutClick(int output)
{
    // FormShow() hides the buttons of outputs 1 to 3 outside gateway mode; this test also stops
    // calls made from code.
    if (output > 0 && !gatewayMode())
        return;
    PressTriggerOutput(*engine_, editTriggerOutTime->text(), output, this,
                       [this](int n) { return LangString(n); });
}

void TForm4ChannelSetup::RequestTriggerOutputs() { engine_->RequestTriggerOutputs(); }

void TForm4ChannelSetup::ShowOutputCaptions()
{
    const bool gateway = gatewayMode();
    for (int i = 0; i < 4; ++i) {
        // Outside gateway mode only output 0 can be on: with triggerOutOn set, i = 0 is on and 1
        // to 3 are off, whatever outputStates holds.
        const bool on = gateway ? model_.outputStates[i] : (i == 0 && model_.triggerOutOn);
        btnManuallyTriggerOut[i]->setText(LangString(OutputCaptionNumber(i, on)));
    }
}

// ------------------------------------------------------------ engine view

std::array<ImageCountControls, 4> TForm4ChannelSetup::AllCounts() const
{
    return {Video[0].Counts(), Video[1].Counts(), Video[2].Counts(), Video[3].Counts()};
}

void TForm4ChannelSetup::PullControls()
{
    PullGroups(model_);
    // The period box sits on a page of its own and not in the video page, so it is passed in
    // beside the channel.
    for (int n = 0; n < 4; ++n)
        Video[n].Pull(model_.channels[n], ComboBoxImagePeriod[n]);
    model_.dwellTime = eDwelltime->text();
}

void TForm4ChannelSetup::PushControls()
{
    PushGroups(model_);
    // noSignal is an extra input for showing the channel; the matching loop in PullControls() does
    // not read it back.
    for (int n = 0; n < 4; ++n)
        Video[n].Push(model_.channels[n], ComboBoxImagePeriod[n], model_.noSignal[n]);
    eDwelltime->setText(model_.dwellTime);
    // The captions follow output states in the model and not a widget's value, so they are renewed
    // after each push.
    ShowOutputCaptions();
}

}  // namespace viewer::videoserver
