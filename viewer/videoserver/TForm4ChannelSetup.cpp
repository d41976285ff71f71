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
#include "platform/LimitedEdit.h"
#include "platform/Widgets.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/videoserver/ServerDialogWidgets.h"

namespace viewer::videoserver {

namespace {

constexpr int kWidth = 630, kHeight = 434;
// The server numbers its inputs 2, 3, 0, 1 for video 1 to 4.
constexpr std::array<int, 4> kChannelCodes{2, 3, 0, 1};
// Optional devices shown only outside gateway mode: #4, #6, #8.
constexpr std::array<int, 3> kNonGatewayDevices{3, 5, 7};

link::MainWindowServices* server() { return link::formServer; }
bool gatewayMode() { return server() != nullptr && server()->ExtraToolButtons; }

platform::LimitedEdit* edit(QWidget* parent, const QString& name, int limit)
{
    auto* e = platform::named(new platform::LimitedEdit(parent, limit), name);
    return e;
}

QLabel* label(QWidget* parent, const QString& name = {})
{
    return platform::plainLabel(parent, name, QString());
}

QToolButton* button(QWidget* parent, const QString& name, bool checkable = false)
{
    auto* b = platform::named(new QToolButton(parent), name);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QGroupBox* group(QWidget* parent, const QString& name, int x, int y, int w, int h)
{
    auto* g = platform::named(new QGroupBox(parent), name);
    g->setGeometry(x, y, w, h);
    return g;
}

QGridLayout* grid(QWidget* w)
{
    auto* g = new QGridLayout(w);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(1);
    return g;
}

// Four octet edits in a row.
QWidget* octets(QWidget* parent, std::array<QLineEdit*, 4>& edits, const QString& stem, const QString& suffix = {})
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        edits[i] = edit(row, stem + QChar('A' + i) + suffix, 3);
        edits[i]->setFixedWidth(28);
        h->addWidget(edits[i]);
    }
    h->addStretch();
    return row;
}

QStringList twoDigitItems(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << ScheduleItemText(i, count);
    return items;
}

}  // namespace

TForm4ChannelSetup::TForm4ChannelSetup(QWidget* owner, TransferTimings timings) : QDialog(owner)
{
    setObjectName("Form4ChannelSetup");
    setWindowTitle("Vormis Setup");
    setModal(true);
    // No title-bar buttons: Exit is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);

    FormContext context;
    context.variant = Variant::FourChannel;
    context.gateway = gatewayMode();
    engine_ = std::make_unique<TransferEngine>(static_cast<TransferView&>(*this), context, timings);
    engine_->Reset();

    Build();
    engine_->CameraTime = engine_->PcTime = QDateTime();
    engine_->ClockOffsetSeconds = 0;
    LoadLanguage();
}

TForm4ChannelSetup::~TForm4ChannelSetup() = default;

// ------------------------------------------------------------ building

void TForm4ChannelSetup::Build()
{
    fcOutlookBar1 = new OutlookBar(this, "fcOutlookBar1");
    fcOutlookBar1->setGeometry(0, 0, 125, kHeight);
    fcOutlookBar1->AddPage("fcOutlookBar1fcShapeBtn1", {QString(), QString()});
    fcOutlookBar1->AddPage("fcOutlookBar1fcShapeBtn2", {QString(), QString(), QString(), QString(), QString()});
    fcOutlookBar1->AddPage("fcOutlookBar1fcShapeBtn3", {QString(), QString(), QString()});
    connect(fcOutlookBar1, &OutlookBar::pageOpened, this, platform::guarded([this](int p) { fcOutlookBar1Change(p); }));
    connect(fcOutlookBar1, &OutlookBar::itemClicked, this,
            platform::guarded([this](int p, int i) { OutlookItemClick(p, i); }));

    Panel1 = platform::named(new QWidget(this), "Panel1");
    Panel1->setGeometry(125, 0, 415, kHeight);
    Panel6 = platform::named(new QWidget(this), "Panel6");
    Panel6->setGeometry(540, 0, 90, kHeight);
    auto* side = new QVBoxLayout(Panel6);
    side->setContentsMargins(6, 12, 6, 12);
    fcImageBtnRead = button(Panel6, "fcImageBtnRead");
    fcImageBtnDefault = button(Panel6, "fcImageBtnDefault");
    fcImageBtnUpdate = button(Panel6, "fcImageBtnUpdate");
    fcImageBtnExit = button(Panel6, "fcImageBtnExit");
    for (QToolButton* b : {fcImageBtnRead, fcImageBtnDefault, fcImageBtnUpdate, fcImageBtnExit}) {
        b->setFixedSize(76, 30);
        side->addWidget(b);
    }
    side->addStretch();
    fcProgressBar1 = platform::named(new QProgressBar(Panel6), "fcProgressBar1");
    fcProgressBar1->setOrientation(Qt::Vertical);
    fcProgressBar1->setTextVisible(false);
    fcProgressBar1->setFixedSize(24, 200);
    fcProgressBar1->setRange(0, TransferEngine::ProgressMax);
    side->addWidget(fcProgressBar1, 0, Qt::AlignHCenter);
    connect(fcImageBtnRead, &QToolButton::clicked, this, platform::guarded([this] { fcImageBtnReadClick(); }));
    connect(fcImageBtnDefault, &QToolButton::clicked, this, platform::guarded([this] { fcImageBtnDefaultClick(); }));
    connect(fcImageBtnUpdate, &QToolButton::clicked, this, platform::guarded([this] { fcImageBtnUpdateClick(); }));
    connect(fcImageBtnExit, &QToolButton::clicked, this, platform::guarded([this] { fcImageBtnExitClick(); }));

    BuildCameraPage();
    BuildPasswordPage();
    for (int n = 0; n < 4; ++n)
        BuildVideoPage(n);
    ImageVideo1 = Video[0].ImageVideo;
    ImageVideo2 = Video[1].ImageVideo;
    ImageVideo3 = Video[2].ImageVideo;
    ImageVideo4 = Video[3].ImageVideo;
    BuildOtherPages();

    CameraClock::Controls clockControls;
    clockControls.edits = {editCamYear, editCamMonth, editCamDate, editCamHour, editCamMin, editCamSec};
    clockControls.week = cbWeek;
    clockControls.usePcTime = cboxUsePCTime;
    clock_ = std::make_unique<CameraClock>(clockControls, [this] { return engine_->ClockOffsetSeconds; });
    clock_->Lock();
    timerPCTime = clock_->timer();
    connect(cboxUsePCTime, &QCheckBox::clicked, this, platform::guarded([this] { cboxUsePCTimeClick(); }));
    connect(fcShapeBtnEditTimmer, &QToolButton::clicked, this,
            platform::guarded([this] { fcShapeBtnEditTimmerClick(); }));

    for (QLineEdit* e : EditMAC)
        e->installEventFilter(this);
    ShowMacEdits(EditMAC, false);
    editDNS[0]->installEventFilter(this);
}

void TForm4ChannelSetup::BuildCameraPage()
{
    GroupBoxCameraSet = group(Panel1, "GroupBoxCameraSet", 11, 8, 274, 280);
    auto* g = grid(GroupBoxCameraSet);
    g->setColumnStretch(1, 1);
    int row = 0;
    const auto addRow = [&](const QString& labelName, QWidget* field) {
        QLabel* l = label(GroupBoxCameraSet, labelName);
        l->setMaximumWidth(118);
        g->addWidget(l, row, 0);
        g->addWidget(field, row++, 1);
    };
    addRow("labIP", octets(GroupBoxCameraSet, editIP, "editIP"));
    addRow("labSubnetMask", octets(GroupBoxCameraSet, editSubnet, "editSubnet"));
    addRow("labGateway", octets(GroupBoxCameraSet, editGateway, "editGateway"));
    addRow("labDNS", octets(GroupBoxCameraSet, editDNS, "editDNS"));
    editPort = edit(GroupBoxCameraSet, "editPort", 5);
    addRow("labPort", editPort);
    cbInfoServer = platform::named(new QComboBox(GroupBoxCameraSet), "cbInfoServer");
    cbInfoServer->setEditable(true);
    cbInfoServer->addItems(RegionNames().mid(0, 4));
    addRow("labInfoServer", cbInfoServer);
    cbCategory = platform::named(new QComboBox(GroupBoxCameraSet), "cbCategory");
    cbCategory->addItems(common::CategoryNames());
    addRow("labCategory", cbCategory);
    editPublisherName = edit(GroupBoxCameraSet, "editPublisherName", 23);
    addRow("labPublisherName", editPublisherName);
    editCameraName = edit(GroupBoxCameraSet, "editCameraName", 23);
    addRow("labCameraName", editCameraName);
    Gbdewlltime = platform::named(new QGroupBox(GroupBoxCameraSet), "Gbdewlltime");
    auto* dh = new QHBoxLayout(Gbdewlltime);
    dh->setContentsMargins(4, 0, 4, 0);
    eDwelltime = edit(Gbdewlltime, "eDwelltime", 3);
    eDwelltime->setText("1");
    eDwelltime->setFixedWidth(34);
    udDwelltime = new UpDown(Gbdewlltime, "udDwelltime", eDwelltime, 1, 100);
    dh->addWidget(label(Gbdewlltime, "labDwellTime"));
    dh->addWidget(eDwelltime);
    dh->addWidget(udDwelltime);
    dh->addWidget(label(Gbdewlltime, "labDwellSec"));
    dh->addStretch();
    g->addWidget(Gbdewlltime, row++, 0, 1, 2);

    GroupBoxVideoFormate = group(Panel1, "GroupBoxVideoFormate", 291, 8, 116, 80);
    auto* v = new QVBoxLayout(GroupBoxVideoFormate);
    fcShapeBtnNTSC = button(GroupBoxVideoFormate, "fcShapeBtnNTSC", true);
    fcShapeBtnPAL = button(GroupBoxVideoFormate, "fcShapeBtnPAL", true);
    auto* formats = new QButtonGroup(GroupBoxVideoFormate);
    for (QToolButton* b : {fcShapeBtnNTSC, fcShapeBtnPAL}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        formats->addButton(b);
        v->addWidget(b);
    }
    fcShapeBtnNTSC->setChecked(true);

    GroupBoxMACAdddr = group(Panel1, "GroupBoxMACAdddr", 11, 290, 396, 100);
    auto* m = grid(GroupBoxMACAdddr);
    for (int i = 0; i < 6; ++i) {
        EditMAC[i] = edit(GroupBoxMACAdddr, QString("EditMAC%1").arg(i + 1), 2);
        EditMAC[i]->setFixedWidth(30);
        m->addWidget(EditMAC[i], 0, i);
    }
    m->setColumnStretch(6, 1);
    LabelMACSet = label(GroupBoxMACAdddr, "LabelMACSet");
    LabelMACSet->setStyleSheet("color: red;");
    LabelMACSet->hide();
    m->addWidget(LabelMACSet, 1, 0, 1, 7);
    LabelVormver = label(GroupBoxMACAdddr, "LabelVormver");
    m->addWidget(LabelVormver, 2, 0, 1, 7);
}

void TForm4ChannelSetup::BuildPasswordPage()
{
    GroupBoxPasswordSet = group(Panel1, "GroupBoxPasswordSet", 11, 8, 396, 160);
    auto* g = grid(GroupBoxPasswordSet);
    const std::array<std::pair<QLineEdit**, QString>, 4> pw{{{&editPublicPW, "editPublicPW"},
                                                              {&editConfirmPublicPW, "editConfirmPublicPW"},
                                                              {&editSupervisorPW, "editSupervisorPW"},
                                                              {&editConfirmSupervisorPW, "editConfirmSupervisorPW"}}};
    const std::array<QString, 4> labels{"labPublicPW", "labConfirmPublicPW", "labSupervisorPW", "labConfirmSupervisorPW"};
    for (int i = 0; i < 4; ++i) {
        *pw[i].first = edit(GroupBoxPasswordSet, pw[i].second, 8);
        (*pw[i].first)->setEchoMode(QLineEdit::Password);
        g->addWidget(label(GroupBoxPasswordSet, labels[i]), i, 0);
        g->addWidget(*pw[i].first, i, 1);
    }

    GroupBoxCurrentTime = group(Panel1, "GroupBoxCurrentTime", 11, 176, 396, 130);
    auto* t = grid(GroupBoxCurrentTime);
    const std::array<std::pair<QLineEdit**, QString>, 6> clock{{{&editCamYear, "editCamYear"},
                                                                 {&editCamMonth, "editCamMonth"},
                                                                 {&editCamDate, "editCamDate"},
                                                                 {&editCamHour, "editCamHour"},
                                                                 {&editCamMin, "editCamMin"},
                                                                 {&editCamSec, "editCamSec"}}};
    for (int i = 0; i < 6; ++i) {
        *clock[i].first = edit(GroupBoxCurrentTime, clock[i].second, i == 0 ? 4 : 2);
        (*clock[i].first)->setFixedWidth(i == 0 ? 44 : 30);
        t->addWidget(*clock[i].first, 0, i);
    }
    cbWeek = platform::named(new QComboBox(GroupBoxCurrentTime), "cbWeek");
    cbWeek->addItems({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"});
    t->addWidget(cbWeek, 0, 6);
    t->setColumnStretch(7, 1);
    cboxUsePCTime = platform::named(new QCheckBox(GroupBoxCurrentTime), "cboxUsePCTime");
    t->addWidget(cboxUsePCTime, 1, 0, 1, 8);
    fcShapeBtnEditTimmer = button(GroupBoxCurrentTime, "fcShapeBtnEditTimmer");
    t->addWidget(fcShapeBtnEditTimmer, 2, 0, 1, 3);
}

void TForm4ChannelSetup::BuildVideoPage(int n)
{
    VideoPage& p = Video[n];
    const QString N = QString::number(n + 1);
    p.GroupBoxVideo = group(Panel1, "GroupBoxVideo" + N, 11, 8, 396, 416);
    QWidget* G = p.GroupBoxVideo;

    p.ImageVideo = platform::named(new QLabel(G), "ImageVideo" + N);
    p.ImageVideo->setGeometry(8, 18, 192, 144);
    p.ImageVideo->setScaledContents(true);
    p.ImageVideo->setStyleSheet("background-color: black;");
    p.fcLabelMessage = label(G, "fcLabelMessage" + N);
    p.fcLabelMessage->setGeometry(8, 80, 192, 20);
    p.fcLabelMessage->setAlignment(Qt::AlignCenter);
    p.fcLabelMessage->setStyleSheet("color: white; background: transparent;");
    p.fcLabelMessage->hide();

    p.cboxMotionDetect = platform::named(new QCheckBox(G), "cboxMotionDetect" + N);
    p.cboxMotionDetect->setGeometry(208, 18, 180, 22);
    p.rgSensitivity = new RadioGroup(G, "rgSensitivity" + N, {QString(), QString(), QString()});
    p.rgSensitivity->setGeometry(208, 42, 180, 48);
    p.fcShapeBtnDevice = button(G, "fcShapeBtnDevice" + N, true);
    p.fcShapeBtnTrigger = button(G, "fcShapeBtnTrigger" + N, true);
    p.fcShapeBtnUpon = button(G, "fcShapeBtnUpon" + N, true);
    auto* subs = new QButtonGroup(G);
    const std::array<QToolButton*, 3> subButtons{p.fcShapeBtnDevice, p.fcShapeBtnTrigger, p.fcShapeBtnUpon};
    for (int i = 0; i < 3; ++i) {
        subButtons[i]->setGeometry(208 + 60 * i, 100, 58, 26);
        subs->addButton(subButtons[i]);
        connect(subButtons[i], &QToolButton::clicked, this,
                platform::guarded([this, n, i] { ShowVideoSubGroup(n, i); }));
    }
    p.fcShapeBtnDevice->setChecked(true);

    const QRect subArea(8, 170, 380, 238);
    p.GroupBoxDevice = group(G, "GroupBoxDevice" + N, subArea.x(), subArea.y(), subArea.width(), subArea.height());
    auto* d = grid(p.GroupBoxDevice);
    int row = 0;
    if (n == 0) {
        cboxTriggerIn = platform::named(new QCheckBox(p.GroupBoxDevice), "cboxTriggerIn");
        RadioGroupNormalClose = new RadioGroup(p.GroupBoxDevice, "RadioGroupNormalClose", {"Open", "Close"});
        RadioGroupNormalClose->setEnabled(false);
        d->addWidget(cboxTriggerIn, row, 0);
        d->addWidget(RadioGroupNormalClose, row++, 1);
    }
    for (int k = 2 * n; k < 2 * n + 2; ++k) {
        cboxTriggerInOpt[k] = platform::named(new QCheckBox(p.GroupBoxDevice), QString("cboxTriggerIn%1").arg(k + 2));
        rgTrigger[k] = new RadioGroup(p.GroupBoxDevice, QString("rgTrigger%1").arg(k + 2), {QString(), QString()});
        d->addWidget(cboxTriggerInOpt[k], row, 0);
        d->addWidget(rgTrigger[k], row++, 1);
        connect(cboxTriggerInOpt[k], &QCheckBox::toggled, this, platform::guarded([this, k] { cboxTriggerIn2Click(k); }));
        cboxTriggerIn2Click(k);
    }
    d->setRowStretch(row, 1);

    p.GroupBoxUpon = group(G, "GroupBoxUpon" + N, subArea.x(), subArea.y(), subArea.width(), subArea.height());
    auto* u = grid(p.GroupBoxUpon);
    p.fcImageBtnSendEMail = button(p.GroupBoxUpon, "fcImageBtnSendEMail" + N, true);
    p.fcImageBtnUploadIP = button(p.GroupBoxUpon, "fcImageBtnUploadIP" + N, true);
    auto* upon = new QButtonGroup(p.GroupBoxUpon);
    upon->addButton(p.fcImageBtnSendEMail);
    upon->addButton(p.fcImageBtnUploadIP);
    p.fcImageBtnSendEMail->setChecked(true);
    u->addWidget(p.fcImageBtnSendEMail, 0, 0);
    u->addWidget(p.fcImageBtnUploadIP, 0, 1);
    p.LabelVideoName = label(p.GroupBoxUpon, "LabelVideoName" + N);
    p.EditVideoName = edit(p.GroupBoxUpon, "EditVideoName" + N, 14);
    u->addWidget(p.LabelVideoName, 1, 0);
    u->addWidget(p.EditVideoName, 1, 1);
    u->setRowStretch(2, 1);

    p.GroupBoxTriggerTime = group(G, "GroupBoxTriggerTime" + N, subArea.x(), subArea.y(), subArea.width(), subArea.height());
    auto* tt = grid(p.GroupBoxTriggerTime);
    p.BeforeEdit = edit(p.GroupBoxTriggerTime, "BeforeEdit" + N, 3);
    p.editAttachNum = edit(p.GroupBoxTriggerTime, "editAttachNum" + N, 3);
    for (QLineEdit* e : {p.BeforeEdit, p.editAttachNum}) {
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setFixedWidth(40);
    }
    tt->addWidget(label(p.GroupBoxTriggerTime, "labBefore" + N), 0, 0);
    tt->addWidget(p.BeforeEdit, 0, 1);
    tt->addWidget(label(p.GroupBoxTriggerTime, "labAfter" + N), 0, 2);
    tt->addWidget(p.editAttachNum, 0, 3);
    p.TotalImageTrackBar = platform::named(new QSlider(Qt::Horizontal, p.GroupBoxTriggerTime), "TotalImageTrackBar" + N);
    p.TotalImageTrackBar->setRange(0, ImageCounts::DefaultTotal);
    p.TotalImageTrackBar->setSingleStep(1);
    p.TotalImageTrackBar->setTickInterval(1);
    p.TotalImageTrackBar->setTickPosition(QSlider::TicksBelow);
    tt->addWidget(p.TotalImageTrackBar, 1, 0, 1, 3);
    p.TotalImageEdit = platform::named(new QSpinBox(p.GroupBoxTriggerTime), "TotalImageEdit" + N);
    p.TotalImageEdit->setRange(1, ImageCounts::DefaultTotal);
    p.TotalImageEdit->setValue(ImageCounts::DefaultTotal);
    // The total changes through the arrows only.
    p.TotalImageEdit->findChild<QLineEdit*>()->setReadOnly(true);
    tt->addWidget(p.TotalImageEdit, 1, 3);
    p.rgImageFormat = new RadioGroup(p.GroupBoxTriggerTime, "rgImageFormat" + N,
                                     {"(640x480)", "(320x240)", "(160x120)"}, false);
    tt->addWidget(p.rgImageFormat, 2, 0, 1, 4);
    tt->setRowStretch(3, 1);
    ImageCounts::Bind(Counts(n));

    p.GroupBoxUpon->hide();
    p.GroupBoxTriggerTime->hide();
}

void TForm4ChannelSetup::BuildOtherPages()
{
    GroupBoxImagePeriod = group(Panel1, "GroupBoxImagePeriod", 11, 8, 396, 180);
    auto* ip = grid(GroupBoxImagePeriod);
    for (int n = 0; n < 4; ++n) {
        ComboBoxImagePeriod[n] = platform::named(new QComboBox(GroupBoxImagePeriod), QString("ComboBoxImagePeriod%1").arg(n + 1));
        ComboBoxImagePeriod[n]->addItem("A.S.A.P");
        ip->addWidget(label(GroupBoxImagePeriod, QString("labImagePeriod%1").arg(n + 1)), n, 0);
        ip->addWidget(ComboBoxImagePeriod[n], n, 1);
    }

    GroupBoxTriggerIP = group(Panel1, "GroupBoxTriggerIP", 11, 8, 396, 120);
    auto* t = grid(GroupBoxTriggerIP);
    t->addWidget(label(GroupBoxTriggerIP, "labTriggerIP"), 0, 0);
    t->addWidget(octets(GroupBoxTriggerIP, editTriggerIP, "editTriggerIP"), 0, 1);
    auto* back0 = label(GroupBoxTriggerIP, "labBackup1");
    auto* back1 = label(GroupBoxTriggerIP, "labBackup2");
    QWidget* row0 = octets(GroupBoxTriggerIP, editTriggerIPBack0, "editTriggerIP", "Back0");
    QWidget* row1 = octets(GroupBoxTriggerIP, editTriggerIPBack1, "editTriggerIP", "Back1");
    t->addWidget(back0, 1, 0);
    t->addWidget(row0, 1, 1);
    t->addWidget(back1, 2, 0);
    t->addWidget(row1, 2, 1);
    for (QWidget* w : {static_cast<QWidget*>(back0), static_cast<QWidget*>(back1), row0, row1})
        w->hide();
    t->setRowStretch(3, 1);

    GroupBoxMailSet = group(Panel1, "GroupBoxMailSet", 11, 8, 396, 250);
    auto* m = grid(GroupBoxMailSet);
    const std::array<std::pair<QLineEdit**, QString>, 7> mail{{{&editMailServer, "editMailServer"},
                                                                {&editMailServerLoginName, "editMailServerLoginName"},
                                                                {&editMailServerLoginPassword, "editMailServerLoginPassword"},
                                                                {&editFrom, "editFrom"},
                                                                {&editTo, "editTo"},
                                                                {&editMailCC, "editMailCC"},
                                                                {&editMailSubject, "editMailSubject"}}};
    const std::array<QString, 7> mailLabels{"labMailServer", "labMailServerLoginName", "labMailServerLoginPassword",
                                            "labFrom", "labTo", "labCC", "lablSubject"};
    for (int i = 0; i < 7; ++i) {
        *mail[i].first = edit(GroupBoxMailSet, mail[i].second, 40);
        m->addWidget(label(GroupBoxMailSet, mailLabels[i]), i, 0);
        m->addWidget(*mail[i].first, i, 1);
    }
    editMailServerLoginPassword->setEchoMode(QLineEdit::Password);
    cbEnableAuthentication = platform::named(new QCheckBox(GroupBoxMailSet), "cbEnableAuthentication");
    m->addWidget(cbEnableAuthentication, 7, 0, 1, 2);
    Labelemailset = platform::plainLabel(Panel1, "Labelemailset", "Sorry ,no email setting .");
    Labelemailset->setGeometry(11, 8, 396, 30);
    Labelemailset->hide();

    GroupBoxTriggerOut = group(Panel1, "GroupBoxTriggerOut", 11, 8, 396, 150);
    auto* o = grid(GroupBoxTriggerOut);
    o->addWidget(label(GroupBoxTriggerOut, "labTimeDuration"), 0, 0, 1, 4);
    editTriggerOutTime = edit(GroupBoxTriggerOut, "editTriggerOutTime", 3);
    editTriggerOutTime->setFixedWidth(40);
    editTriggerOutTime->setText("0");
    udTriggerOutTime = new UpDown(GroupBoxTriggerOut, "udTriggerOutTime", editTriggerOutTime, 0, 255);
    o->addWidget(editTriggerOutTime, 1, 0);
    o->addWidget(udTriggerOutTime, 1, 1);
    o->addWidget(label(GroupBoxTriggerOut, "labSec"), 1, 2);
    o->setColumnStretch(3, 1);
    const std::array<QString, 4> outNames{"btnManuallyTriggerOut", "btnManuallyTriggerOut2B", "btnManuallyTriggerOut3B",
                                          "btnManuallyTriggerOut4B"};
    for (int i = 0; i < 4; ++i) {
        btnManuallyTriggerOut[i] = button(GroupBoxTriggerOut, outNames[i]);
        btnManuallyTriggerOut[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        btnManuallyTriggerOut[i]->setFixedHeight(20);
        o->addWidget(btnManuallyTriggerOut[i], 2 + i, 0, 1, 4);
        connect(btnManuallyTriggerOut[i], &QToolButton::clicked, this,
                platform::guarded([this, i] { btnManuallyTriggerOutClick(i); }));
    }

    GroupBoxTimeLag = group(Panel1, "GroupBoxTimeLag", 11, 160, 396, 86);
    auto* l = grid(GroupBoxTimeLag);
    editTimeLag = edit(GroupBoxTimeLag, "editTimeLag", 3);
    editTimeLag->setFixedWidth(40);
    editTimeLag->setText("0");
    // The server keeps the lag in one byte.
    udTimeLag = new UpDown(GroupBoxTimeLag, "udTimeLag", editTimeLag, 0, 255);
    l->addWidget(editTimeLag, 0, 0);
    l->addWidget(udTimeLag, 0, 1);
    l->addWidget(label(GroupBoxTimeLag, "labSec2"), 0, 2);
    l->setColumnStretch(3, 1);

    GroupBoxActivateSecurity = group(Panel1, "GroupBoxActivateSecurity", 11, 250, 396, 110);
    auto* a = grid(GroupBoxActivateSecurity);
    rbAlways = platform::named(new QRadioButton(GroupBoxActivateSecurity), "rbAlways");
    rbDaily = platform::named(new QRadioButton(GroupBoxActivateSecurity), "rbDaily");
    rbAlways->setChecked(true);
    a->addWidget(rbAlways, 0, 0);
    a->addWidget(rbDaily, 1, 0);
    cbStartHour = platform::named(new QComboBox(GroupBoxActivateSecurity), "cbStartHour");
    cbStartMin = platform::named(new QComboBox(GroupBoxActivateSecurity), "cbStartMin");
    cbEndHour = platform::named(new QComboBox(GroupBoxActivateSecurity), "cbEndHour");
    cbEndMin = platform::named(new QComboBox(GroupBoxActivateSecurity), "cbEndMin");
    cbStartHour->addItems(twoDigitItems(24));
    cbStartMin->addItems(twoDigitItems(60) << QString());
    cbEndHour->addItems(twoDigitItems(24));
    cbEndMin->addItems(twoDigitItems(60));
    a->addWidget(label(GroupBoxActivateSecurity, "labTimeToStartGuard"), 1, 1);
    a->addWidget(cbStartHour, 1, 2);
    a->addWidget(cbStartMin, 1, 3);
    a->addWidget(label(GroupBoxActivateSecurity, "labTimeToCloseGuard"), 2, 1);
    a->addWidget(cbEndHour, 2, 2);
    a->addWidget(cbEndMin, 2, 3);
}

void TForm4ChannelSetup::LoadLanguage()
{
    using common::LangItem;
    std::vector<LangItem> items;
    const auto title = [&](QGroupBox* g, int number) {
        items.push_back({number, [g](const QString& t) { g->setTitle(t); }});
    };
    const auto text = [&](QWidget* w, int number) {
        if (auto* l = qobject_cast<QLabel*>(w))
            items.push_back(LangItem::text(l, number));
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            items.push_back(LangItem::text(b, number));
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            title(g, number);
    };
    const auto named = [&](const QString& name, int number) {
        if (auto* w = findChild<QWidget*>(name))
            text(w, number);
    };
    const auto listItem = [&](int page, int item, int number) {
        QListWidget* list = fcOutlookBar1->List(page);
        items.push_back({number, [list, item](const QString& t) { list->item(item)->setText(t); }});
    };
    for (int p = 0; p < 3; ++p)
        text(fcOutlookBar1->Header(p), 414 + p);
    const std::array<std::array<int, 3>, 10> outlook{{{0, 0, 417}, {0, 1, 418}, {1, 0, 419}, {1, 1, 420}, {1, 2, 421},
                                                      {1, 3, 422}, {1, 4, 423}, {2, 0, 445}, {2, 1, 425}, {2, 2, 426}}};
    for (const auto& o : outlook)
        listItem(o[0], o[1], o[2]);
    text(fcImageBtnRead, 427);
    text(fcImageBtnDefault, 428);
    text(fcImageBtnUpdate, 429);
    text(fcImageBtnExit, 430);

    title(GroupBoxCameraSet, 417);
    for (const auto& [name, number] : std::initializer_list<std::pair<const char*, int>>{
             {"labCameraName", 154}, {"labPublisherName", 486}, {"labCategory", 462}, {"labInfoServer", 478},
             {"labPort", 484}, {"labIP", 479}, {"labSubnetMask", 487}, {"labGateway", 477}, {"labDNS", 466},
             {"labDwellTime", 474}, {"labDwellSec", 227}, {"labPublicPW", 485}, {"labConfirmPublicPW", 464},
             {"labSupervisorPW", 488}, {"labConfirmSupervisorPW", 465}, {"labTriggerIP", 38}, {"labBackup1", 467},
             {"labBackup2", 469}, {"labMailServer", 481}, {"labMailServerLoginName", 482},
             {"labMailServerLoginPassword", 483}, {"labFrom", 211}, {"labTo", 212}, {"labCC", 463},
             {"lablSubject", 480}, {"labTimeDuration", 489}, {"labSec", 300}, {"labSec2", 300},
             {"labTimeToStartGuard", 491}, {"labTimeToCloseGuard", 490}})
        named(name, number);
    title(GroupBoxVideoFormate, 460);
    text(fcShapeBtnNTSC, 449);
    text(fcShapeBtnPAL, 450);
    title(GroupBoxMACAdddr, 454);
    text(LabelMACSet, 475);
    title(GroupBoxPasswordSet, 455);
    title(GroupBoxCurrentTime, 453);
    text(cboxUsePCTime, 443);
    text(fcShapeBtnEditTimmer, 448);
    for (int n = 0; n < 4; ++n) {
        VideoPage& p = Video[n];
        title(p.GroupBoxVideo, 419 + n);
        text(p.cboxMotionDetect, 441);
        title(p.rgSensitivity, 494);
        for (int i = 0; i < 3; ++i) {
            RadioGroup* rg = p.rgSensitivity;
            items.push_back({308 + i, [rg, i](const QString& t) { rg->SetItemText(i, t); }});
        }
        text(p.fcShapeBtnDevice, 447);
        text(p.fcShapeBtnTrigger, 451);
        text(p.fcShapeBtnUpon, 452);
        title(p.GroupBoxDevice, 447);
        title(p.GroupBoxUpon, 459);
        title(p.GroupBoxTriggerTime, 452);
        text(p.fcLabelMessage, 446);
        text(p.LabelVideoName, 476);
        text(p.fcImageBtnSendEMail, 444);
        text(p.fcImageBtnUploadIP, 445);
        named(QString("labBefore%1").arg(n + 1), 468);
        named(QString("labAfter%1").arg(n + 1), 461);
        named(QString("labImagePeriod%1").arg(n + 1), 470 + n);
    }
    text(cboxTriggerIn, 442);
    title(RadioGroupNormalClose, 256);
    for (int k = 0; k < 8; ++k) {
        text(cboxTriggerInOpt[k], 248 + k);
        title(rgTrigger[k], 256);
        for (int i = 0; i < 2; ++i) {
            RadioGroup* rg = rgTrigger[k];
            items.push_back({267 + i, [rg, i](const QString& t) { rg->SetItemText(i, t); }});
        }
    }
    title(GroupBoxImagePeriod, 423);
    title(GroupBoxTriggerIP, 457);
    title(GroupBoxMailSet, 425);
    text(cbEnableAuthentication, 440);
    title(GroupBoxTriggerOut, 458);
    title(GroupBoxTimeLag, 456);
    title(GroupBoxActivateSecurity, 322);
    text(rbAlways, 492);
    text(rbDaily, 493);
    for (const LangItem& item : items)
        item.apply(LangFile_.GetLangString(item.number));
    // Taken from the file each time they change.
    ShowOutputCaptions();
    // Text 326 also names an image size elsewhere, so this group keeps its
    // own title.
    for (VideoPage& p : Video)
        p.rgImageFormat->setTitle("Image Format");
}

QString TForm4ChannelSetup::LangString(int number) const { return LangFile_.GetLangString(number); }

// ------------------------------------------------------------ showing and closing

void TForm4ChannelSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        platform::guarded([this] { FormShow(); })();
}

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
    GroupBoxMailSet->setVisible(!gateway);
    fcOutlookBar1->List(2)->item(1)->setHidden(gateway);

    LabelVormver->setText("Firmware: Hex " + (server() ? server()->FirmwareHexText : QString()));
    RadioGroupNormalClose->SetItemIndex(1);
    setFixedSize(kWidth, kHeight);
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    fcOutlookBar1->SetActivePage(0);
    fcOutlookBar1->List(0)->setCurrentRow(0);

    engine_->Reset();
    macUnlock_.Reset();
    fcImageBtnReadClick();
    ShowOnly({GroupBoxCameraSet, GroupBoxVideoFormate, GroupBoxMACAdddr});
    engine_->TickCount = 0;
    if (server() && server()->EarlyServerFirmware)
        for (VideoPage& p : Video) {
            p.EditVideoName->hide();
            p.LabelVideoName->hide();
        }
}

void TForm4ChannelSetup::FormClose() { CloseRule::LogoutUnlessBusy(Busy()); }

void TForm4ChannelSetup::CloseByExit()
{
    closeRule_.AllowClose();
    close();
}

void TForm4ChannelSetup::closeEvent(QCloseEvent* event)
{
    if (!closeRule_.TakeAllowed()) {
        event->ignore();
        return;
    }
    clock_->timer()->stop();
    engine_->CheckGetTimer.stop();
    FormClose();
    event->accept();
    done(QDialog::Accepted);
}

void TForm4ChannelSetup::reject()
{
    // Esc: Exit is the only way out.
}

void TForm4ChannelSetup::CloseDialog() { CloseByExit(); }

bool TForm4ChannelSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 3; ++i)
            if (watched == EditMAC[i])
                platform::guarded([this, i] { EditMAC1DblClick(i + 1); })();
    } else if (event->type() == QEvent::KeyPress && watched == editDNS[0]) {
        editDNSAKeyPress();
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ pages

void TForm4ChannelSetup::ShowOnly(std::initializer_list<QWidget*> groups)
{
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
    fcOutlookBar1->List(page)->setCurrentRow(0);
    OutlookItemClick(page, 0);
}

void TForm4ChannelSetup::OutlookItemClick(int page, int item)
{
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
    if (Busy() || channel < 0 || channel > 3)
        return;
    if (link::MainWindowServices* s = server()) {
        if (channel == 0)
            s->RequestNextImage();
        s->SelectVideoChannel(channel);
    }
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
    ShowOnly({gatewayMode() ? static_cast<QWidget*>(Labelemailset) : GroupBoxMailSet});
}

void TForm4ChannelSetup::fcOutlookBar1OutlookList3Items2Click()
{
    ShowOnly({GroupBoxTriggerOut, GroupBoxTimeLag, GroupBoxActivateSecurity});
}

void TForm4ChannelSetup::ShowVideoSubGroup(int channel, int which)
{
    VideoPage& p = Video[channel];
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

void TForm4ChannelSetup::timerPCTimeTimer() { clock_->Tick(); }
void TForm4ChannelSetup::cboxUsePCTimeClick() { clock_->UsePcTimeClicked(); }
void TForm4ChannelSetup::fcShapeBtnEditTimmerClick() { clock_->EditTimer(); }
void TForm4ChannelSetup::LockClockEdits() { clock_->Lock(); }
void TForm4ChannelSetup::StartPcClock() { clock_->Start(); }

// ------------------------------------------------------------ side buttons

void TForm4ChannelSetup::fcImageBtnReadClick()
{
    if (Busy())
        return;
    updating_ = false;
    engine_->Read();
}

void TForm4ChannelSetup::fcImageBtnDefaultClick()
{
    if (Busy())
        return;
    QPointer<TForm4ChannelSetup> self(this);
    const auto answer = platform::interaction().messageBox(this, LangString(540), LangString(541),
                                                           platform::Buttons::OkCancel);
    if (!self || answer != platform::Answer::Ok)
        return;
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
        p.cboxMotionDetect->setChecked(false);
        p.rgSensitivity->SetItemIndex(1);
        p.fcImageBtnSendEMail->setChecked(true);
        ImageCounts::SetDefault(Counts(n));
        p.rgImageFormat->SetItemIndex(1);
        ComboBoxImagePeriod[n]->setCurrentIndex(0);
    }
    cboxTriggerIn->setChecked(false);
    const std::array<QString, 4> ip{"192", "168", "1", "10"}, mask{"255", "255", "255", "0"},
        gate{"192", "168", "1", "1"};
    for (int i = 0; i < 4; ++i) {
        editIP[i]->setText(ip[i]);
        editSubnet[i]->setText(mask[i]);
        editGateway[i]->setText(gate[i]);
        editDNS[i]->setText("0");
        editTriggerIP[i]->setText("0");
        editTriggerIPBack0[i]->setText("0");
        editTriggerIPBack1[i]->setText("0");
    }
    cbInfoServer->setCurrentText("TAIWAN SERVER");
    editPort->setText("80");
    cbCategory->setCurrentIndex(2);
    editPublisherName->clear();
    editCameraName->clear();
    fcShapeBtnNTSC->setChecked(true);
    if (!LabelMACSet->isHidden()) {
        std::array<QString, 6> mac;
        for (int i = 0; i < 6; ++i)
            mac[i] = EditMAC[i]->text();
        DefaultMacPrefix(mac);
        for (int i = 0; i < 3; ++i)
            EditMAC[i]->setText(mac[i]);
    }
    editPublicPW->clear();
    editSupervisorPW->clear();
    editTriggerOutTime->setText("0");
    rbAlways->setChecked(true);
}

void TForm4ChannelSetup::fcImageBtnUpdateClick()
{
    if (Busy())
        return;
    QPointer<TForm4ChannelSetup> self(this);
    const auto answer = platform::interaction().messageBox(this, LangString(542), LangString(541),
                                                           platform::Buttons::OkCancel);
    if (!self || answer != platform::Answer::Ok)
        return;
    updating_ = true;
    engine_->Update();
}

void TForm4ChannelSetup::fcImageBtnExitClick()
{
    if (Busy())
        return;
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

void TForm4ChannelSetup::EditMAC1DblClick(int edit)
{
    if (!macUnlock_.DoubleClicked(edit))
        return;
    ShowMacEdits(EditMAC, true);
    LabelMACSet->show();
}

void TForm4ChannelSetup::btnManuallyTriggerOutClick(int output)
{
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
        const bool on = gateway ? model_.outputStates[i] : (i == 0 && model_.triggerOutOn);
        btnManuallyTriggerOut[i]->setText(LangString(OutputCaptionNumber(i, on)));
    }
}

// ------------------------------------------------------------ engine view

ImageCountControls TForm4ChannelSetup::Counts(int n) const
{
    const VideoPage& p = Video[n];
    return {p.TotalImageTrackBar, p.TotalImageEdit, p.BeforeEdit, p.editAttachNum};
}

std::array<ImageCountControls, 4> TForm4ChannelSetup::AllCounts() const
{
    return {Counts(0), Counts(1), Counts(2), Counts(3)};
}

VideoServerControls& TForm4ChannelSetup::Controls()
{
    PullControls();
    return model_;
}

void TForm4ChannelSetup::ControlsChanged() { PushControls(); }

void TForm4ChannelSetup::ProgressChanged(int position, int maximum, BarColour colour)
{
    fcProgressBar1->setMaximum(maximum);
    fcProgressBar1->setValue(position);
    // Reading fills in blue, updating and the restart wait in red.
    const bool red = updating_ || colour == BarColour::Restart;
    fcProgressBar1->setStyleSheet(
        QString("QProgressBar::chunk { background-color: %1; }").arg(red ? "#FF0000" : "#0080C0"));
}

void TForm4ChannelSetup::FocusEdit(const QString& name)
{
    if (auto* e = findChild<QLineEdit*>(name))
        e->setFocus();
}

void TForm4ChannelSetup::PullControls()
{
    VideoServerControls& c = model_;
    c.ntsc = fcShapeBtnNTSC->isChecked();
    for (int n = 0; n < 4; ++n) {
        const VideoPage& p = Video[n];
        ChannelControls& ch = c.channels[n];
        ch.motionDetect = p.cboxMotionDetect->isChecked();
        ch.sensitivity = p.rgSensitivity->ItemIndex();
        ch.sendEMail = p.fcImageBtnSendEMail->isChecked();
        ch.uploadIp = p.fcImageBtnUploadIP->isChecked();
        ch.before = p.BeforeEdit->text();
        ch.after = p.editAttachNum->text();
        ch.totalMax = p.TotalImageTrackBar->maximum();
        ch.totalPosition = p.TotalImageTrackBar->value();
        ch.imageFormat = p.rgImageFormat->ItemIndex();
        ch.scanIndex = ComboBoxImagePeriod[n]->currentIndex();
        ch.scanCount = ComboBoxImagePeriod[n]->count();
        ch.videoName = p.EditVideoName->text();
    }
    c.dwellTime = eDwelltime->text();
    for (int i = 0; i < 6; ++i)
        c.mac[i] = EditMAC[i]->text();
    c.macUnlocked = !LabelMACSet->isHidden();
    for (int i = 0; i < 4; ++i) {
        c.ip[i] = editIP[i]->text();
        c.subnet[i] = editSubnet[i]->text();
        c.gateway[i] = editGateway[i]->text();
        c.dns[i] = editDNS[i]->text();
        c.triggerIp[i] = editTriggerIP[i]->text();
        c.backup0[i] = editTriggerIPBack0[i]->text();
        c.backup1[i] = editTriggerIPBack1[i]->text();
    }
    c.publicPw = editPublicPW->text();
    c.confirmPublicPw = editConfirmPublicPW->text();
    c.supervisorPw = editSupervisorPW->text();
    c.confirmSupervisorPw = editConfirmSupervisorPW->text();
    c.publisherName = editPublisherName->text();
    c.cameraName = editCameraName->text();
    c.port = editPort->text();
    c.category = cbCategory->currentIndex();
    c.categoryCount = cbCategory->count();
    c.infoServer = cbInfoServer->currentText();
    c.mailServer = editMailServer->text();
    c.loginName = editMailServerLoginName->text();
    c.loginPassword = editMailServerLoginPassword->text();
    c.from = editFrom->text();
    c.to = editTo->text();
    c.cc = editMailCC->text();
    c.subject = editMailSubject->text();
    c.authentication = cbEnableAuthentication->isChecked();
    c.triggerIn = cboxTriggerIn->isChecked();
    c.triggerOutTime = editTriggerOutTime->text();
    c.always = rbAlways->isChecked();
    c.startHour = cbStartHour->currentIndex();
    c.startMin = cbStartMin->currentIndex();
    c.endHour = cbEndHour->currentIndex();
    c.endMin = cbEndMin->currentIndex();
    c.timeLag = editTimeLag->text();
    c.camYear = editCamYear->text();
    c.camMonth = editCamMonth->text();
    c.camDate = editCamDate->text();
    c.camHour = editCamHour->text();
    c.camMin = editCamMin->text();
    c.camSec = editCamSec->text();
    c.weekday = cbWeek->currentIndex();
    for (int k = 0; k < 8; ++k) {
        c.deviceEnabled[k] = cboxTriggerInOpt[k]->isChecked();
        c.devicePolarity[k] = std::max(0, rgTrigger[k]->ItemIndex());
        c.polarityEnabled[k] = rgTrigger[k]->isEnabled();
    }
}

void TForm4ChannelSetup::PushControls()
{
    const VideoServerControls& c = model_;
    (c.ntsc ? fcShapeBtnNTSC : fcShapeBtnPAL)->setChecked(true);
    for (int n = 0; n < 4; ++n) {
        VideoPage& p = Video[n];
        const ChannelControls& ch = c.channels[n];
        p.cboxMotionDetect->setChecked(ch.motionDetect);
        p.rgSensitivity->SetItemIndex(ch.sensitivity);
        if (ch.uploadIp)
            p.fcImageBtnUploadIP->setChecked(true);
        else if (ch.sendEMail)
            p.fcImageBtnSendEMail->setChecked(true);
        {
            // The counts are set as received, not recomputed from the bar.
            const QSignalBlocker block(p.TotalImageTrackBar);
            p.TotalImageTrackBar->setMaximum(ch.totalMax);
            p.TotalImageTrackBar->setValue(ch.totalPosition);
        }
        p.BeforeEdit->setText(ch.before);
        p.editAttachNum->setText(ch.after);
        p.rgImageFormat->SetItemIndex(ch.imageFormat);
        ComboBoxImagePeriod[n]->setCurrentIndex(ch.scanIndex);
        p.EditVideoName->setText(ch.videoName);
        p.fcLabelMessage->setVisible(c.noSignal[n]);
    }
    eDwelltime->setText(c.dwellTime);
    for (int i = 0; i < 6; ++i)
        EditMAC[i]->setText(c.mac[i]);
    for (int i = 0; i < 4; ++i) {
        editIP[i]->setText(c.ip[i]);
        editSubnet[i]->setText(c.subnet[i]);
        editGateway[i]->setText(c.gateway[i]);
        editDNS[i]->setText(c.dns[i]);
        editTriggerIP[i]->setText(c.triggerIp[i]);
        editTriggerIPBack0[i]->setText(c.backup0[i]);
        editTriggerIPBack1[i]->setText(c.backup1[i]);
    }
    editPublicPW->setText(c.publicPw);
    editConfirmPublicPW->setText(c.confirmPublicPw);
    editSupervisorPW->setText(c.supervisorPw);
    editConfirmSupervisorPW->setText(c.confirmSupervisorPw);
    editPublisherName->setText(c.publisherName);
    editCameraName->setText(c.cameraName);
    editPort->setText(c.port);
    cbCategory->setCurrentIndex(c.category);
    cbInfoServer->setCurrentText(c.infoServer);
    editMailServer->setText(c.mailServer);
    editMailServerLoginName->setText(c.loginName);
    editMailServerLoginPassword->setText(c.loginPassword);
    editFrom->setText(c.from);
    editTo->setText(c.to);
    editMailCC->setText(c.cc);
    editMailSubject->setText(c.subject);
    cbEnableAuthentication->setChecked(c.authentication);
    cboxTriggerIn->setChecked(c.triggerIn);
    editTriggerOutTime->setText(c.triggerOutTime);
    (c.always ? rbAlways : rbDaily)->setChecked(true);
    cbStartHour->setCurrentIndex(c.startHour);
    cbStartMin->setCurrentIndex(c.startMin);
    cbEndHour->setCurrentIndex(c.endHour);
    cbEndMin->setCurrentIndex(c.endMin);
    editTimeLag->setText(c.timeLag);
    editCamYear->setText(c.camYear);
    editCamMonth->setText(c.camMonth);
    editCamDate->setText(c.camDate);
    editCamHour->setText(c.camHour);
    editCamMin->setText(c.camMin);
    editCamSec->setText(c.camSec);
    cbWeek->setCurrentIndex(c.weekday);
    for (int k = 0; k < 8; ++k) {
        cboxTriggerInOpt[k]->setChecked(c.deviceEnabled[k]);
        rgTrigger[k]->SetItemIndex(c.devicePolarity[k]);
        rgTrigger[k]->setEnabled(c.polarityEnabled[k]);
    }
    ShowOutputCaptions();
}

}  // namespace viewer::videoserver
