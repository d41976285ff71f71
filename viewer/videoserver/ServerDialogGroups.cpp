/*
 * Builds the controls of a video server settings dialog group by group and carries their values to
 * and from plain settings structures. The helpers in build create the named widgets, and
 * SetupGroups and ChannelWidgets keep the pointers in their members. Pull and PullGroups read the
 * controls into a structure, Push and PushGroups write one back, and the default methods reset
 * part of the form. These methods use the stored pointers without null checks, so the controls
 * must be built first. Captions come last: CaptionList pairs text numbers with setters, finding
 * some labels by object name, and apply fills them from a language file.
 */
#include "viewer/videoserver/ServerDialogGroups.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/CategoryList.h"
#include "platform/Application.h"
#include "platform/Keyboard.h"
#include "platform/LimitedEdit.h"
#include "platform/Widgets.h"
#include "viewer/videoserver/ServerDialogWidgets.h"

namespace viewer::videoserver {

// ------------------------------------------------------------ builders

namespace build {

platform::LimitedEdit* edit(QWidget* parent, const QString& name, int limit)
{
    return platform::named(new platform::LimitedEdit(parent, limit), name);
}

// The label starts with empty text. Its name matters beyond layout, because CaptionList::named
// later finds labels by it to give them their captions; renaming one means changing the caption
// tables too.
QLabel* label(QWidget* parent, const QString& name) { return platform::plainLabel(parent, name, QString()); }

QToolButton* button(QWidget* parent, const QString& name, bool checkable)
{
    auto* b = platform::named(new QToolButton(parent), name);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QGroupBox* group(QWidget* parent, const QString& name, const QRect& bounds)
{
    auto* g = platform::named(new QGroupBox(parent), name);
    g->setGeometry(bounds);
    return g;
}

// Passing the widget to the layout's constructor installs the layout on it, so this may be called
// once per widget. The same tight margins and spacing are used wherever a group is laid out as a
// grid.
QGridLayout* grid(QWidget* w)
{
    auto* g = new QGridLayout(w);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(1);
    return g;
}

// Fills edits with four new three-character fields and returns the widget that holds them in a
// row. Each field is named from stem, a letter A to D and suffix: stem "editIP" gives editIPA to
// editIPD, while "editTriggerIP" with suffix "Back0" gives editTriggerIPABack0 to
// editTriggerIPDBack0. The suffix keeps several rows with the same stem apart.
QWidget* octets(QWidget* parent, std::array<QLineEdit*, 4>& edits, const QString& stem, const QString& suffix)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        // Dots between the parts, as an address is written.
        if (i > 0)
            h->addWidget(new QLabel(".", row));
        edits[i] = edit(row, stem + QChar('A' + i) + suffix, 3);
        edits[i]->setFixedWidth(28);
        h->addWidget(edits[i]);
    }
    // The stretch takes up spare width, so the fixed-width fields stay together at the left.
    h->addStretch();
    return row;
}

// Copies the four pointers as they are at the time of the call, so it gives useful results only
// once octets has filled the array.
std::vector<QWidget*> parts(const std::array<QLineEdit*, 4>& edits)
{
    return {edits[0], edits[1], edits[2], edits[3]};
}

// Item i stands at index i, so the combo box index is itself the hour or minute; PullGroups stores
// that index and not the text.
QStringList twoDigitItems(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << ScheduleItemText(i, count);
    return items;
}

}  // namespace build

using namespace build;

// ------------------------------------------------------------ captions

void CaptionList::title(QGroupBox* g, int number)
{
    // The setter captures the raw pointer, so the group box must outlive this list or at least the
    // last call of apply.
    items_.push_back({number, [g](const QString& t) { g->setTitle(t); }});
}

// Picks the setter by the widget's actual class. A null pointer or a widget of another class
// matches no branch and is left out silently, so a caller may pass a member that was not created.
void CaptionList::text(QWidget* w, int number)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        items_.push_back(common::LangItem::text(l, number));
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        items_.push_back(common::LangItem::text(b, number));
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        title(g, number);
}

// Searches all descendants of root, at any depth, but not root itself. A name that is not found is
// skipped without a message, so a misspelt name shows up only as a missing caption. Names should
// be unique below root, since just one match gets the text.
void CaptionList::named(QWidget* root, const QString& name, int number)
{
    if (auto* w = root->findChild<QWidget*>(name))
        text(w, number);
}

void CaptionList::item(RadioGroup* group, int index, int number)
{
    items_.push_back({number, [group, index](const QString& t) { group->SetItemText(index, t); }});
}

// Gives a field that has no caption label of its own a name for assistive tools, while its visible
// text stays untouched.
void CaptionList::accessibleName(QWidget* field, int number)
{
    items_.push_back({number, [field](const QString& t) { field->setAccessibleName(t); }});
}

// Nothing is consumed, so the same list can be applied again with another language file and the
// widgets change in place.
void CaptionList::apply(const common::LangFile& lang) const
{
    for (const common::LangItem& item : items_)
        item.apply(lang.GetLangString(item.number));
}

// ------------------------------------------------------------ one channel

void ChannelWidgets::BuildPicture(QWidget* parent, const QString& n, const QRect& bounds)
{
    // The suffix n is added to the object names to tell the channels' controls apart. The message
    // label is created after the picture and shares its parent, so it is stacked above it and
    // stays readable over the image.
    ImageVideo = platform::named(new QLabel(parent), "ImageVideo" + n);
    ImageVideo->setGeometry(bounds);
    ImageVideo->setScaledContents(true);
    ImageVideo->setStyleSheet("background-color: black;");
    fcLabelMessage = label(parent, "fcLabelMessage" + n);
    // Centres a strip 20 pixels high on the picture. With bounds at y 20 and height 240, the
    // centre is 139, so the strip starts at 129 and ends at 148.
    fcLabelMessage->setGeometry(bounds.x(), bounds.center().y() - 10, bounds.width(), 20);
    fcLabelMessage->setAlignment(Qt::AlignCenter);
    fcLabelMessage->setStyleSheet("color: white; background: transparent;");
    fcLabelMessage->hide();
}

void ChannelWidgets::BuildSensitivity(QWidget* parent, const QString& n)
{
    cboxMotionDetect = platform::named(new QCheckBox(parent), "cboxMotionDetect" + n);
    // The three choices are created blank; Captions supplies the title and the item texts.
    rgSensitivity = new RadioGroup(parent, "rgSensitivity" + n, {QString(), QString(), QString()});
}

void ChannelWidgets::BuildUponButtons(QWidget* parent, const QString& n)
{
    fcImageBtnSendEMail = button(parent, "fcImageBtnSendEMail" + n, true);
    fcImageBtnUploadIP = button(parent, "fcImageBtnUploadIP" + n, true);
    // A QButtonGroup is exclusive by default, so checking one of the two buttons unchecks the
    // other. Neither is checked at the start, and the user cannot clear a choice by clicking the
    // checked button again.
    auto* upon = new QButtonGroup(parent);
    upon->addButton(fcImageBtnSendEMail);
    upon->addButton(fcImageBtnUploadIP);
}

// Fills three grid rows from the given row on: the before and after counts, the bar with the
// total, and the image formats. The caller needs to leave those rows and columns 0 to 3 free.
void ChannelWidgets::BuildImageCounts(QWidget* parent, QGridLayout* g, int row, const QString& n, int totalMax,
                                      bool formatsSideBySide)
{
    BeforeEdit = edit(parent, "BeforeEdit" + n, 3);
    editAttachNum = edit(parent, "editAttachNum" + n, 3);
    // These two fields only display the split of the images; the user sets it with the bar, so
    // they are both read-only and disabled.
    for (QLineEdit* e : {BeforeEdit, editAttachNum}) {
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setFixedWidth(40);
    }
    g->addWidget(label(parent, "labBefore" + n), row, 0);
    g->addWidget(BeforeEdit, row, 1);
    g->addWidget(label(parent, "labAfter" + n), row, 2);
    g->addWidget(editAttachNum, row++, 3);
    TotalImageTrackBar = platform::named(new QSlider(Qt::Horizontal, parent), "TotalImageTrackBar" + n);
    TotalImageTrackBar->setRange(0, ImageCounts::DefaultTotal);
    TotalImageTrackBar->setSingleStep(1);
    TotalImageTrackBar->setTickInterval(1);
    TotalImageTrackBar->setTickPosition(QSlider::TicksBelow);
    g->addWidget(TotalImageTrackBar, row, 0, 1, 3);
    TotalImageEdit = platform::named(new QSpinBox(parent), "TotalImageEdit" + n);
    TotalImageEdit->setRange(1, totalMax);
    TotalImageEdit->setValue(totalMax);
    // The total changes through the arrows only.
    TotalImageEdit->findChild<QLineEdit*>()->setReadOnly(true);
    g->addWidget(TotalImageEdit, row++, 3);
    rgImageFormat = new RadioGroup(parent, "rgImageFormat" + n, {"(640x480)", "(320x240)", "(160x120)"},
                                   formatsSideBySide);
    g->addWidget(rgImageFormat, row, 0, 1, 4);
    // Comes after the fields, the bar and the spin box exist and have their ranges and starting
    // values, so the binding gets valid pointers and does not see the setup above as a change by
    // the user.
    ImageCounts::Bind(Counts());
}

// The period box is passed in because it is not held by this class. EditVideoName is not created
// by the Build methods here either, so it must be set before Pull or Push is called.
void ChannelWidgets::Pull(ChannelControls& ch, QComboBox* period) const
{
    ch.motionDetect = cboxMotionDetect->isChecked();
    ch.sensitivity = rgSensitivity->ItemIndex();
    ch.sendEMail = fcImageBtnSendEMail->isChecked();
    ch.uploadIp = fcImageBtnUploadIP->isChecked();
    ch.before = BeforeEdit->text();
    ch.after = editAttachNum->text();
    // The bar's maximum is saved along with its position, because the position alone does not tell
    // how the total is divided; Push needs both to restore the bar.
    ch.totalMax = TotalImageTrackBar->maximum();
    ch.totalPosition = TotalImageTrackBar->value();
    ch.imageFormat = rgImageFormat->ItemIndex();
    ch.scanIndex = period->currentIndex();
    ch.scanCount = period->count();
    ch.videoName = EditVideoName->text();
}

void ChannelWidgets::Push(const ChannelControls& ch, QComboBox* period, bool noSignal)
{
    cboxMotionDetect->setChecked(ch.motionDetect);
    rgSensitivity->SetItemIndex(ch.sensitivity);
    // The buttons exclude each other, so at most one is checked here. If both flags are set,
    // uploading wins; if neither is, the buttons keep their present state.
    if (ch.uploadIp)
        fcImageBtnUploadIP->setChecked(true);
    else if (ch.sendEMail)
        fcImageBtnSendEMail->setChecked(true);
    {
        // The counts are set as received, not recomputed from the bar.
        const QSignalBlocker block(TotalImageTrackBar);
        // The maximum must go first, since a slider clamps its value to the current range. With an
        // old maximum of 10 and received values of 20 and 15, setting the value first would leave
        // the bar at 10.
        TotalImageTrackBar->setMaximum(ch.totalMax);
        TotalImageTrackBar->setValue(ch.totalPosition);
    }
    BeforeEdit->setText(ch.before);
    editAttachNum->setText(ch.after);
    rgImageFormat->SetItemIndex(ch.imageFormat);
    period->setCurrentIndex(ch.scanIndex);
    EditVideoName->setText(ch.videoName);
    fcLabelMessage->setVisible(noSignal);
}

// Resets only the motion, sensitivity, image format and period choices; the counts, the video name
// and the two action buttons keep their values. Index 1 selects the middle sensitivity and the
// (320x240) format.
void ChannelWidgets::Default(QComboBox* period)
{
    cboxMotionDetect->setChecked(false);
    rgSensitivity->SetItemIndex(1);
    rgImageFormat->SetItemIndex(1);
    period->setCurrentIndex(0);
}

void ChannelWidgets::Captions(CaptionList& c)
{
    c.text(cboxMotionDetect, 441);
    c.title(rgSensitivity, 494);
    // The item texts have consecutive numbers, so items 0, 1 and 2 take 308, 309 and 310. Changing
    // the order of the items would put the wrong texts on them.
    for (int i = 0; i < 3; ++i)
        c.item(rgSensitivity, i, 308 + i);
    c.text(fcLabelMessage, 446);
    c.text(LabelVideoName, 476);
    c.text(fcImageBtnSendEMail, 444);
    c.text(fcImageBtnUploadIP, 445);
    // The channel suffix is not stored, so it is recovered from an object name: "BeforeEdit3"
    // without its first ten characters gives "3", and the labels are then labBefore3 and
    // labAfter3. This relies on BuildImageCounts having made both the field and the labels under
    // one parent.
    const QString n = BeforeEdit->objectName().mid(QString("BeforeEdit").size());
    c.named(BeforeEdit->parentWidget(), "labBefore" + n, 468);
    c.named(BeforeEdit->parentWidget(), "labAfter" + n, 461);
}

void SetProgressColour(QProgressBar* bar, const QColor& colour)
{
    // Through the palette, not a style sheet: a styled chunk loses the bar's
    // frame and groove and shows as a bare slab.
    QPalette palette = bar->palette();
    // Starts from a copy of the bar's own palette, so the other colour roles stay as they were.
    palette.setColor(QPalette::Highlight, colour);
    bar->setPalette(palette);
}

void ShowTransferProgress(QProgressBar* bar, int position, int maximum, bool red)
{
    // The maximum must be set before the value, because QProgressBar ignores a value outside its
    // range. On a bar still at 0 to 100, a position of 150 out of 200 would be dropped if it were
    // set first. With the minimum at 0, a maximum of 0 makes Qt show a busy indicator instead of a
    // share.
    bar->setMaximum(maximum);
    bar->setValue(position);
    SetProgressColour(bar, red ? QColor(0xFF, 0x00, 0x00) : QColor(0x00, 0x80, 0xC0));
}

// ------------------------------------------------------------ the groups

QGridLayout* SetupGroups::BuildCameraSet(QWidget* parent, const QRect& bounds, int labelWidth, int& row)
{
    GroupBoxCameraSet = group(parent, "GroupBoxCameraSet", bounds);
    QGroupBox* G = GroupBoxCameraSet;
    auto* g = grid(G);
    g->setColumnStretch(1, 1);
    // Captions shorter than this stay on one line.
    g->setColumnMinimumWidth(0, labelWidth);
    row = 0;
    // Puts the caption in column 0 and the field in column 1, then moves row on by one. For an
    // address, field is just the container of the four edits, so fields lists the edits that
    // belong to the caption; when fields is empty, field itself is used.
    const auto addRow = [&](const QString& labelName, QWidget* field, std::vector<QWidget*> fields = {}) {
        QLabel* l = label(G, labelName);
        platform::captionFields(l, fields.empty() ? std::vector<QWidget*>{field} : fields);
        l->setMaximumWidth(labelWidth);
        // A long caption takes a second line rather than losing its end.
        l->setWordWrap(true);
        g->addWidget(l, row, 0);
        g->addWidget(field, row++, 1);
    };
    addRow("labIP", octets(G, editIP, "editIP"), parts(editIP));
    addRow("labSubnetMask", octets(G, editSubnet, "editSubnet"), parts(editSubnet));
    addRow("labGateway", octets(G, editGateway, "editGateway"), parts(editGateway));
    addRow("labDNS", octets(G, editDNS, "editDNS"), parts(editDNS));
    editPort = edit(G, "editPort", 5);
    addRow("labPort", editPort);
    cbInfoServer = platform::named(new QComboBox(G), "cbInfoServer");
    // An editable box accepts a server that is not in the list. For that reason PullGroups and
    // PushGroups carry its text, whereas the category is carried as an index.
    cbInfoServer->setEditable(true);
    cbInfoServer->addItems(RegionNames().mid(0, 4));
    addRow("labInfoServer", cbInfoServer);
    cbCategory = platform::named(new QComboBox(G), "cbCategory");
    cbCategory->addItems(common::CategoryNames());
    // The longest category would otherwise set the box's width and squeeze
    // the captions beside it onto two lines; the open list shows it whole.
    for (QComboBox* box : {cbInfoServer, cbCategory}) {
        // With this policy the width follows the minimum length set below, 12 characters plus room
        // for an icon, and no longer the contents.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(12);
    }
    addRow("labCategory", cbCategory);
    editPublisherName = edit(G, "editPublisherName", 23);
    addRow("labPublisherName", editPublisherName);
    editCameraName = edit(G, "editCameraName", 23);
    addRow("labCameraName", editCameraName);
    return g;
}

void SetupGroups::BuildVideoFormat(QWidget* parent, const QRect& bounds, bool sideBySide)
{
    GroupBoxVideoFormate = group(parent, "GroupBoxVideoFormate", bounds);
    // The two layouts are different types, so both branches are cast to their common base
    // QBoxLayout for the conditional to compile. The code below then works for either direction.
    QBoxLayout* box = sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout(GroupBoxVideoFormate))
                                 : static_cast<QBoxLayout*>(new QVBoxLayout(GroupBoxVideoFormate));
    fcShapeBtnNTSC = button(GroupBoxVideoFormate, "fcShapeBtnNTSC", true);
    fcShapeBtnPAL = button(GroupBoxVideoFormate, "fcShapeBtnPAL", true);
    auto* formats = new QButtonGroup(GroupBoxVideoFormate);
    for (QToolButton* b : {fcShapeBtnNTSC, fcShapeBtnPAL}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        formats->addButton(b);
        box->addWidget(b);
    }
    // The button group is exclusive, so with one button checked from the start exactly one stays
    // checked. That lets the settings hold the format in the single flag ntsc, where false means
    // PAL.
    fcShapeBtnNTSC->setChecked(true);
}

QGridLayout* SetupGroups::BuildMac(QWidget* parent, const QRect& bounds)
{
    GroupBoxMACAdddr = group(parent, "GroupBoxMACAdddr", bounds);
    auto* m = grid(GroupBoxMACAdddr);
    for (int i = 0; i < 6; ++i) {
        EditMAC[i] = edit(GroupBoxMACAdddr, QString("EditMAC%1").arg(i + 1), 2);
        EditMAC[i]->setFixedWidth(30);
        m->addWidget(EditMAC[i], 0, i);
    }
    // The six fields use columns 0 to 5, so the empty column 6 absorbs the spare width. The
    // message below spans all seven columns.
    m->setColumnStretch(6, 1);
    LabelMACSet = label(GroupBoxMACAdddr, "LabelMACSet");
    LabelMACSet->setStyleSheet("color: red;");
    // Besides being a message, this label holds state: PullGroups and DefaultGroups take the MAC
    // address as unlocked while the label is not hidden. Hiding or showing it for another reason
    // would change what they do.
    LabelMACSet->hide();
    m->addWidget(LabelMACSet, 1, 0, 1, 7);
    return m;
}

void SetupGroups::BuildPassword(QWidget* parent, const QRect& bounds)
{
    GroupBoxPasswordSet = group(parent, "GroupBoxPasswordSet", bounds);
    auto* g = grid(GroupBoxPasswordSet);
    // Pairs the address of each member pointer with its object name, so one loop can create the
    // edit, store it in the member and place it. The entries must stay in the same order as labels
    // below, since both are read with the same index.
    const std::array<std::pair<QLineEdit**, QString>, 4> pw{{{&editPublicPW, "editPublicPW"},
                                                              {&editConfirmPublicPW, "editConfirmPublicPW"},
                                                              {&editSupervisorPW, "editSupervisorPW"},
                                                              {&editConfirmSupervisorPW, "editConfirmSupervisorPW"}}};
    const std::array<QString, 4> labels{"labPublicPW", "labConfirmPublicPW", "labSupervisorPW", "labConfirmSupervisorPW"};
    for (int i = 0; i < 4; ++i) {
        *pw[i].first = edit(GroupBoxPasswordSet, pw[i].second, 8);
        (*pw[i].first)->setEchoMode(QLineEdit::Password);
        QLabel* caption = label(GroupBoxPasswordSet, labels[i]);
        platform::captionFields(caption, {*pw[i].first});
        g->addWidget(caption, i, 0);
        g->addWidget(*pw[i].first, i, 1);
    }
}

void SetupGroups::BuildClock(QWidget* parent, const QRect& bounds)
{
    GroupBoxCurrentTime = group(parent, "GroupBoxCurrentTime", bounds);
    auto* t = grid(GroupBoxCurrentTime);
    const std::array<std::pair<QLineEdit**, QString>, 6> clock{{{&editCamYear, "editCamYear"},
                                                                 {&editCamMonth, "editCamMonth"},
                                                                 {&editCamDate, "editCamDate"},
                                                                 {&editCamHour, "editCamHour"},
                                                                 {&editCamMin, "editCamMin"},
                                                                 {&editCamSec, "editCamSec"}}};
    // Only the first field, the year, takes four characters and the greater width; the others take
    // two. The fields fill columns 0 to 5, which leaves column 6 for the weekday.
    for (int i = 0; i < 6; ++i) {
        *clock[i].first = edit(GroupBoxCurrentTime, clock[i].second, i == 0 ? 4 : 2);
        (*clock[i].first)->setFixedWidth(i == 0 ? 44 : 30);
        t->addWidget(*clock[i].first, 0, i);
    }
    cbWeek = platform::named(new QComboBox(GroupBoxCurrentTime), "cbWeek");
    // The settings store the index into this list, so Monday is 0 and Sunday is 6; reordering the
    // items would change the meaning of stored values.
    cbWeek->addItems({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"});
    t->addWidget(cbWeek, 0, 6);
    t->setColumnStretch(7, 1);
    cboxUsePCTime = platform::named(new QCheckBox(GroupBoxCurrentTime), "cboxUsePCTime");
    t->addWidget(cboxUsePCTime, 1, 0, 1, 8);
    fcShapeBtnEditTimmer = button(GroupBoxCurrentTime, "fcShapeBtnEditTimmer");
    t->addWidget(fcShapeBtnEditTimmer, 2, 0, 1, 3);
}

void SetupGroups::BuildMail(QWidget* parent, const QRect& bounds)
{
    GroupBoxMailSet = group(parent, "GroupBoxMailSet", bounds);
    auto* m = grid(GroupBoxMailSet);
    const std::array<std::pair<QLineEdit**, QString>, 7> mail{{{&editMailServer, "editMailServer"},
                                                                {&editMailServerLoginName, "editMailServerLoginName"},
                                                                {&editMailServerLoginPassword, "editMailServerLoginPassword"},
                                                                {&editFrom, "editFrom"},
                                                                {&editTo, "editTo"},
                                                                {&editMailCC, "editMailCC"},
                                                                {&editMailSubject, "editMailSubject"}}};
    // Read with the same index as mail above, so the two lists must keep the same order. The odd
    // spelling lablSubject is also the key used in GroupCaptions and has to match there.
    const std::array<QString, 7> mailLabels{"labMailServer", "labMailServerLoginName", "labMailServerLoginPassword",
                                            "labFrom", "labTo", "labCC", "lablSubject"};
    for (int i = 0; i < 7; ++i) {
        *mail[i].first = edit(GroupBoxMailSet, mail[i].second, 40);
        QLabel* caption = label(GroupBoxMailSet, mailLabels[i]);
        platform::captionFields(caption, {*mail[i].first});
        m->addWidget(caption, i, 0);
        m->addWidget(*mail[i].first, i, 1);
    }
    // Has to follow the loop, which is where the edit is created.
    editMailServerLoginPassword->setEchoMode(QLineEdit::Password);
    cbEnableAuthentication = platform::named(new QCheckBox(GroupBoxMailSet), "cbEnableAuthentication");
    m->addWidget(cbEnableAuthentication, 7, 0, 1, 2);
}

// Lays out a group box that the caller has already made, unlike the other group builders, and
// returns the grid so that more rows can be added.
QGridLayout* SetupGroups::BuildTriggerIp(QGroupBox* G)
{
    auto* t = grid(G);
    QLabel* caption = label(G, "labTriggerIP");
    t->addWidget(caption, 0, 0);
    t->addWidget(octets(G, editTriggerIP, "editTriggerIP"), 0, 1);
    // Follows the call of octets, since parts copies pointers that octets has only just put into
    // the array.
    platform::captionFields(caption, parts(editTriggerIP));
    auto* back0 = label(G, "labBackup1");
    auto* back1 = label(G, "labBackup2");
    QWidget* row0 = octets(G, editTriggerIPBack0, "editTriggerIP", "Back0");
    QWidget* row1 = octets(G, editTriggerIPBack1, "editTriggerIP", "Back1");
    t->addWidget(back0, 1, 0);
    t->addWidget(row0, 1, 1);
    t->addWidget(back1, 2, 0);
    t->addWidget(row1, 2, 1);
    // The backups travel with the settings but are never shown.
    for (QWidget* w : {static_cast<QWidget*>(back0), static_cast<QWidget*>(back1), row0, row1})
        w->hide();
    return t;
}

// Creates one button per output, but four at most, in grid rows 2 to 5. Entries of
// btnManuallyTriggerOut beyond that number are not assigned here, so code using them must allow
// for fewer buttons.
void SetupGroups::BuildTriggerOut(QWidget* parent, const QRect& bounds, int outputs,
                                  const std::function<void(int)>& pressed)
{
    GroupBoxTriggerOut = group(parent, "GroupBoxTriggerOut", bounds);
    auto* o = grid(GroupBoxTriggerOut);
    QLabel* caption = label(GroupBoxTriggerOut, "labTimeDuration");
    o->addWidget(caption, 0, 0, 1, 4);
    editTriggerOutTime = edit(GroupBoxTriggerOut, "editTriggerOutTime", 3);
    platform::captionFields(caption, {editTriggerOutTime});
    editTriggerOutTime->setFixedWidth(40);
    editTriggerOutTime->setText("0");
    udTriggerOutTime = new UpDown(GroupBoxTriggerOut, "udTriggerOutTime", editTriggerOutTime, 0, 255);
    o->addWidget(editTriggerOutTime, 1, 0);
    o->addWidget(udTriggerOutTime, 1, 1);
    o->addWidget(label(GroupBoxTriggerOut, "labSec"), 1, 2);
    o->setColumnStretch(3, 1);
    const std::array<QString, 4> outNames{"btnManuallyTriggerOut", "btnManuallyTriggerOut2B", "btnManuallyTriggerOut3B",
                                          "btnManuallyTriggerOut4B"};
    for (int i = 0; i < outputs && i < 4; ++i) {
        btnManuallyTriggerOut[i] = button(GroupBoxTriggerOut, outNames[i]);
        btnManuallyTriggerOut[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        btnManuallyTriggerOut[i]->setFixedHeight(22);
        o->addWidget(btnManuallyTriggerOut[i], 2 + i, 0, 1, 4);
        // The handler gets the zero-based output number, so the first button passes 0. The lambda
        // copies pressed, which may therefore be a temporary at the caller, and Qt drops the
        // connection when the group box is destroyed.
        QObject::connect(btnManuallyTriggerOut[i], &QToolButton::clicked, GroupBoxTriggerOut,
                         platform::guarded([pressed, i] { pressed(i); }));
    }
}

void SetupGroups::BuildTimeLag(QWidget* parent, const QRect& bounds)
{
    GroupBoxTimeLag = group(parent, "GroupBoxTimeLag", bounds);
    auto* l = grid(GroupBoxTimeLag);
    editTimeLag = edit(GroupBoxTimeLag, "editTimeLag", 3);
    editTimeLag->setFixedWidth(40);
    editTimeLag->setText("0");
    // The camera keeps the lag in one byte.
    udTimeLag = new UpDown(GroupBoxTimeLag, "udTimeLag", editTimeLag, 0, 255);
    l->addWidget(editTimeLag, 0, 0);
    l->addWidget(udTimeLag, 0, 1);
    l->addWidget(label(GroupBoxTimeLag, "labSec2"), 0, 2);
    l->setColumnStretch(3, 1);
}

void SetupGroups::BuildActivateSecurity(QWidget* parent, const QRect& bounds)
{
    GroupBoxActivateSecurity = group(parent, "GroupBoxActivateSecurity", bounds);
    QGroupBox* G = GroupBoxActivateSecurity;
    auto* a = grid(G);
    rbAlways = platform::named(new QRadioButton(G), "rbAlways");
    rbDaily = platform::named(new QRadioButton(G), "rbDaily");
    // Radio buttons with the same parent exclude each other automatically, so no button group is
    // needed. PullGroups therefore stores only whether rbAlways is checked, and false means daily.
    rbAlways->setChecked(true);
    a->addWidget(rbAlways, 0, 0);
    a->addWidget(rbDaily, 1, 0);
    cbStartHour = platform::named(new QComboBox(G), "cbStartHour");
    cbStartMin = platform::named(new QComboBox(G), "cbStartMin");
    cbEndHour = platform::named(new QComboBox(G), "cbEndHour");
    cbEndMin = platform::named(new QComboBox(G), "cbEndMin");
    cbStartHour->addItems(twoDigitItems(24));
    // The start minutes have one entry more than the end minutes: indexes 0 to 59 are the minutes
    // and index 60 is blank. Code that reads startMin has to expect 60 as well.
    cbStartMin->addItems(twoDigitItems(60) << QString());
    cbEndHour->addItems(twoDigitItems(24));
    cbEndMin->addItems(twoDigitItems(60));
    QLabel* start = label(G, "labTimeToStartGuard");
    QLabel* end = label(G, "labTimeToCloseGuard");
    platform::captionFields(start, {cbStartHour, cbStartMin});
    platform::captionFields(end, {cbEndHour, cbEndMin});
    a->addWidget(start, 1, 1);
    a->addWidget(cbStartHour, 1, 2);
    a->addWidget(cbStartMin, 1, 3);
    a->addWidget(end, 2, 1);
    a->addWidget(cbEndHour, 2, 2);
    a->addWidget(cbEndMin, 2, 3);
}

void SetupGroups::AddTriggerIn(QWidget* parent, QGridLayout* grid, int row, int column)
{
    cboxTriggerIn = platform::named(new QCheckBox(parent), "cboxTriggerIn");
    RadioGroupNormalClose = new RadioGroup(parent, "RadioGroupNormalClose", {"Open", "Close"});
    // The choice is shown but cannot be changed here, and PullGroups does not read it; only the
    // state of cboxTriggerIn goes into the settings.
    RadioGroupNormalClose->setEnabled(false);
    grid->addWidget(cboxTriggerIn, row, column);
    grid->addWidget(RadioGroupNormalClose, row, column + 1);
}

// The index k runs from 0 to 7, but the names start at 2 because cboxTriggerIn is the first input:
// k = 0 makes cboxTriggerIn2 and k = 7 makes cboxTriggerIn9. PullGroups and PushGroups visit all
// eight, so each k must have been added before they run.
void SetupGroups::AddDevice(QWidget* parent, QGridLayout* grid, int row, int column, int k)
{
    cboxTriggerInOpt[k] = platform::named(new QCheckBox(parent), QString("cboxTriggerIn%1").arg(k + 2));
    rgTrigger[k] = new RadioGroup(parent, QString("rgTrigger%1").arg(k + 2), {QString(), QString()});
    grid->addWidget(cboxTriggerInOpt[k], row, column);
    grid->addWidget(rgTrigger[k], row, column + 1);
    QCheckBox* box = cboxTriggerInOpt[k];
    RadioGroup* polarity = rgTrigger[k];
    // Passing polarity as the context object ends the connection when that group is destroyed, so
    // the lambda cannot run with a dangling pointer. The slot runs only on a change, so it does
    // not set the initial state.
    QObject::connect(box, &QCheckBox::toggled, polarity, [polarity](bool on) { polarity->setEnabled(on); });
}

void SetupGroups::PullGroups(VideoServerControls& c) const
{
    c.ntsc = fcShapeBtnNTSC->isChecked();
    for (int i = 0; i < 6; ++i)
        c.mac[i] = EditMAC[i]->text();
    // Tests isHidden and not isVisible, because isVisible is also false while the dialog itself is
    // not on the screen, and that would make an unlocked address look locked.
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
        // A negative index, as for a group with no choice made, is stored as 0, so the settings
        // always hold a usable item number.
        c.devicePolarity[k] = std::max(0, rgTrigger[k]->ItemIndex());
        c.polarityEnabled[k] = rgTrigger[k]->isEnabled();
    }
}

// Writes the settings into the controls without blocking signals, so slots connected to them run
// during the call. Where a slot changes another control, the order of the lines decides the
// result.
void SetupGroups::PushGroups(const VideoServerControls& c)
{
    (c.ntsc ? fcShapeBtnNTSC : fcShapeBtnPAL)->setChecked(true);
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
    // Because the box is editable, this sets the text even when no item matches it.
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
        // Must come after setChecked, whose toggled signal switches the polarity group on or off.
        // The stored flag then has the last word: with deviceEnabled true and polarityEnabled
        // false, the slot enables the group and this line disables it again.
        rgTrigger[k]->setEnabled(c.polarityEnabled[k]);
    }
}

// Resets network, identity, video format and trigger settings in the controls only; nothing is
// stored until they are read with PullGroups. The mail, clock, time lag and device controls keep
// what they show.
void SetupGroups::DefaultGroups(bool wholeMac)
{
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
    // Selects the third category, as indexes start at 0; the result depends on the order of
    // CategoryNames.
    cbCategory->setCurrentIndex(2);
    editPublisherName->clear();
    editCameraName->clear();
    fcShapeBtnNTSC->setChecked(true);
    // A locked MAC address is left alone. When it is unlocked, the six texts are copied out,
    // changed in place by DefaultMac and written back, with wholeMac passed on to it.
    if (!LabelMACSet->isHidden()) {
        std::array<QString, 6> mac;
        for (int i = 0; i < 6; ++i)
            mac[i] = EditMAC[i]->text();
        DefaultMac(mac, wholeMac);
        for (int i = 0; i < 6; ++i)
            EditMAC[i]->setText(mac[i]);
    }
    editPublicPW->clear();
    editSupervisorPW->clear();
    editTriggerOutTime->setText("0");
    rbAlways->setChecked(true);
}

void SetupGroups::GroupCaptions(CaptionList& c)
{
    // The labels lie in different group boxes, so the search starts at the top-level window. The
    // groups must already be placed in their final window when this is called, or their labels
    // will not be found.
    QWidget* root = GroupBoxCameraSet->window();
    for (const auto& [name, number] : std::initializer_list<std::pair<const char*, int>>{
             {"labCameraName", 154}, {"labPublisherName", 486}, {"labInfoServer", 478}, {"labPort", 484},
             {"labIP", 479}, {"labSubnetMask", 487}, {"labGateway", 477}, {"labDNS", 466}, {"labPublicPW", 485},
             {"labConfirmPublicPW", 464}, {"labSupervisorPW", 488}, {"labConfirmSupervisorPW", 465},
             {"labBackup1", 467}, {"labBackup2", 469}, {"labMailServer", 481}, {"labMailServerLoginName", 482},
             {"labMailServerLoginPassword", 483}, {"labFrom", 211}, {"labTo", 212}, {"lablSubject", 480},
             {"labTimeDuration", 489}, {"labTimeToStartGuard", 491}, {"labTimeToCloseGuard", 490}})
        c.named(root, name, number);
    c.text(fcShapeBtnNTSC, 449);
    c.text(fcShapeBtnPAL, 450);
    c.title(GroupBoxMACAdddr, 454);
    c.text(LabelMACSet, 475);
    c.title(GroupBoxPasswordSet, 455);
    c.title(GroupBoxCurrentTime, 453);
    c.text(cboxUsePCTime, 443);
    c.text(fcShapeBtnEditTimmer, 448);
    c.text(cboxTriggerIn, 442);
    c.title(RadioGroupNormalClose, 256);
    // Device k takes text 248 + k, so the eight check boxes use 248 to 255, directly below the
    // shared polarity title 256. The two polarity items take 267 and 268 for each device.
    for (int k = 0; k < 8; ++k) {
        c.text(cboxTriggerInOpt[k], 248 + k);
        c.title(rgTrigger[k], 256);
        for (int i = 0; i < 2; ++i)
            c.item(rgTrigger[k], i, 267 + i);
    }
    c.title(GroupBoxMailSet, 425);
    c.text(cbEnableAuthentication, 440);
    c.title(GroupBoxTriggerOut, 458);
    c.title(GroupBoxTimeLag, 456);
    c.accessibleName(editTimeLag, 456);
    c.title(GroupBoxActivateSecurity, 322);
}

}  // namespace viewer::videoserver
