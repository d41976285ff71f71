// The window's controls, where they sit and their input limits.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include "platform/LimitedEdit.h"
#include "platform/Widgets.h"
#include "serialsetup/TformMain.h"
#include "serialsetup/UpDownEdit.h"

namespace serialsetup {

namespace {

using platform::LimitedEdit;
using platform::named;

// Distance between the tops of two rows; a control of the usual height of 21 leaves 3 pixels free.
constexpr int kRow = 24;

// Sets a fixed position relative to the parent and hands the same pointer back with its own type,
// so a control can be created, placed and stored in one expression. No layout manager is involved,
// so nothing moves by itself when a neighbour changes size.
template <class W>
W* place(W* widget, int x, int y, int w, int h = 21)
{
    widget->setGeometry(x, y, w, h);
    return widget;
}

// Without a text the label starts empty and only its place is reserved.
QLabel* label(QWidget* parent, const QString& name, int x, int y, int w, const QString& text = {})
{
    return place(platform::plainLabel(parent, name, text), x, y, w);
}

// The parent owns the edit; the pointer returned is for use, not for deletion. The limit goes to
// LimitedEdit's constructor.
LimitedEdit* edit(QWidget* parent, const QString& name, int x, int y, int w, int limit)
{
    auto* e = named(new LimitedEdit(parent, limit), name);
    return place(e, x, y, w);
}

// A password field: masked, with an action that shows what it holds, so a
// password read from the camera can still be checked.
LimitedEdit* passwordEdit(QWidget* parent, const QString& name, int x, int y, int w, int limit)
{
    auto* e = edit(parent, name, x, y, w, limit);
    e->setEchoMode(QLineEdit::Password);
    // The action is created by the edit and belongs to it, so it needs no cleanup of its own. It
    // sits at the right end, inside the field.
    auto* show = e->addAction(e->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                              QLineEdit::TrailingPosition);
    show->setObjectName(name + QStringLiteral("Show"));
    // Being checkable makes the action a switch: toggled passes the new state, and the handler
    // below picks the echo mode from it. The text itself is not touched.
    show->setCheckable(true);
    show->setToolTip(QStringLiteral("Show"));
    // The edit is also the context object, so the connection ends with it and the captured pointer
    // can't outlive it.
    QObject::connect(show, &QAction::toggled, e, [e](bool on) {
        e->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    return e;
}

// Turns an index into the suffix of an object name: octet edits and firmware fields use A to D,
// the MAC bytes A to F.
const char kLetters[] = "ABCDEF";

// Four octet edits with dot labels between them.
std::array<LimitedEdit*, 4> octets(QWidget* parent, const QString& stem, int x, int y,
                                   std::array<QLabel*, 3>* dots = nullptr)
{
    // Each octet takes 38 pixels: an edit of 30, one free, then a dot label of 7. From x = 128 the
    // edits start at 128, 166, 204 and 242. Three dots are made for four edits, and their pointers
    // are passed out only if the caller gives an array; otherwise the parent alone keeps them.
    std::array<LimitedEdit*, 4> edits{};
    for (int i = 0; i < 4; ++i) {
        edits[i] = edit(parent, stem + QChar(kLetters[i]), x + i * 38, y, 30, 3);
        if (i < 3) {
            QLabel* dot = label(parent, stem + QStringLiteral("Dot%1").arg(i + 1), x + i * 38 + 31, y, 7,
                                QStringLiteral("."));
            if (dots)
                (*dots)[i] = dot;
        }
    }
    return edits;
}

}  // namespace

// Creates the controls of the first page and stores them in members that other methods use without
// a check, ApplyFactoryDefaults among them. It must therefore run before those, and tsMainSetting
// must exist before it runs.
void TformMain::BuildPrimaryPage()
{
    QWidget* p = tsMainSetting;
    // The left half has its captions at lx and its fields at ex; rx and rex do the same for the
    // right half further down.
    const int lx = 6, ex = 128;
    labelCameraSetup = label(p, "labelCameraSetup", lx, 4, 280);
    // This copy of the label's font is used again for the clock heading, so both headings match.
    QFont bold = labelCameraSetup->font();
    bold.setBold(true);
    labelCameraSetup->setFont(bold);

    labelDNSIP = label(p, "labelDNSIP", lx, 26, 120);
    editDNSIP = octets(p, "editDNSIP", ex, 26);
    labelCameraIP = label(p, "labelCameraIP", lx, 26 + kRow, 120);
    editCameraIP = octets(p, "editCameraIP", ex, 26 + kRow);
    labelSubnetMask = label(p, "labelSubnetMask", lx, 26 + 2 * kRow, 120);
    editSubmaskIP = octets(p, "editSubmaskIP", ex, 26 + 2 * kRow);
    labelGatewayIP = label(p, "labelGatewayIP", lx, 26 + 3 * kRow, 120);
    editGateWayIP = octets(p, "editGateWayIP", ex, 26 + 3 * kRow);

    // The PPPoE and DHCP controls are created and then hidden, so their members still point to
    // real widgets. An explicit hide() also keeps them out of sight when the page itself is shown.
    cbEnablePPPoE = place(named(new QCheckBox(p), "cbEnablePPPoE"), lx, 124, 130);
    cbEnableDHCP = place(named(new QCheckBox(p), "cbEnableDHCP"), 150, 124, 130);
    labelPPPoEID = label(p, "labelPPPoEID", lx, 148, 120);
    editPPPoEID = edit(p, "editPPPoEID", ex, 148, 150, 20);
    labelPPPoEPW = label(p, "labelPPPoEPW", lx, 172, 120);
    editPPPoEPW = passwordEdit(p, "editPPPoEPW", ex, 172, 150, 20);
    for (QWidget* w : std::initializer_list<QWidget*>{cbEnablePPPoE, cbEnableDHCP, labelPPPoEID, editPPPoEID,
                                                      labelPPPoEPW, editPPPoEPW})
        w->hide();

    labelCameraPort = label(p, "labelCameraPort", lx, 198, 120);
    // Five characters are enough for the highest port number, 65535.
    editCameraPort = edit(p, "editCameraPort", ex, 198, 60, 5);
    labelCameraCategory = label(p, "labelCameraCategory", lx, 222, 120);
    cbCategory = place(named(new QComboBox(p), "cbCategory"), ex, 222, 158);
    labelInfoServer = label(p, "labelInfoServer", lx, 246, 120, QStringLiteral("InfoServer: "));
    cbInfoServerName = place(named(new QComboBox(p), "cbInfoServerName"), ex, 246, 158);
    // A longer list scrolls inside its popup.
    for (QComboBox* list : {cbCategory, cbInfoServerName})
        list->setMaxVisibleItems(16);

    // The firmware version and the MAC address are read, not typed: read
    // only, drawn as every other field so they can be read (and copied);
    // the service mode makes MAC bytes D-F editable.
    labelFirmwareVersion = label(p, "labelFirmwareVersion", lx, 272, 120);
    for (int i = 0; i < 4; ++i) {
        // 32767 is the usual maximum length of a QLineEdit, so these fields are in effect
        // unlimited. They are filled by the program only.
        editCameraFW[i] = edit(p, QStringLiteral("editCameraFW") + QChar(kLetters[i]), ex + i * 38, 272, 30, 32767);
        editCameraFW[i]->setReadOnly(true);
    }
    labelMACAddr = label(p, "labelMACAddr", lx, 296, 120);
    for (int i = 0; i < 6; ++i) {
        // Six pairs at steps of 27 with a width of 24 leave 3 pixels between them; the last one
        // ends at 128 + 135 + 24 = 287, short of the right half at 330.
        LimitedEdit* e = edit(p, QStringLiteral("editMACAddr") + QChar(kLetters[i]), ex + i * 27, 296, 24, 2);
        e->setReadOnly(true);
        // The pairs are shown in upper case, typed or set.
        connect(e, &QLineEdit::textChanged, e, [e](const QString& text) {
            // setText emits textChanged again, and this test ends the recursion: "a7" is replaced
            // by "A7", and the second call finds nothing to change.
            if (text != text.toUpper()) {
                // setText moves the cursor to the end, so its place is saved first; otherwise
                // typing in the middle of a pair would jump.
                const int cursor = e->cursorPosition();
                e->setText(text.toUpper());
                e->setCursorPosition(cursor);
            }
        });
        editMACAddr[i] = e;
    }

    const int rx = 330, rex = 452, rw = 180;
    labelPublicPassword = label(p, "labelPublicPassword", rx, 4, 115);
    editPublicPW = passwordEdit(p, "editPublicPW", rex, 4, rw, 8);
    labelSupervisiorPassword = label(p, "labelSupervisiorPassword", rx, 4 + kRow, 115);
    editSupervisiorPW = passwordEdit(p, "editSupervisiorPW", rex, 4 + kRow, rw, 8);
    labelPublisherName = label(p, "labelPublisherName", rx, 4 + 2 * kRow, 115);
    editPublishName = edit(p, "editPublishName", rex, 4 + 2 * kRow, rw, 23);
    labelCameraName = label(p, "labelCameraName", rx, 4 + 3 * kRow, 115);
    editCameraName = edit(p, "editCameraName", rex, 4 + 3 * kRow, rw, 23);

    labelSetupCameraTime = label(p, "labelSetupCameraTime", rx, 104, 200);
    labelSetupCameraTime->setFont(bold);
    // One row describes a clock field: the object names, the range of its arrows, its width, and
    // the addresses of the two members that receive the controls.
    struct ClockField {
        const char* label;
        const char* edit;
        const char* arrows;
        int min, max, width;
        UpDownEdit** slot;
        QLineEdit** editSlot;
    };
    // The order of the rows is the order on screen. The loop gives the first row four characters,
    // so the year has to stay first. labelClock is filled by the same index and must have room for
    // each row.
    const ClockField fields[] = {
        {"labelYear", "editYear", "udYear", 2000, 2100, 54, &udYear, &editYear},
        {"labelMonth", "editMonth", "udMonth", 1, 12, 40, &udMonth, &editMonth},
        {"labelDate", "editDate", "udDate", 1, 31, 40, &udDate, &editDate},
        {"labelHour", "editHour", "udHour", 0, 23, 40, &udHour, &editHour},
        {"labelMinute", "editMinute", "udMinute", 0, 59, 40, &udMinute, &editMinute},
        {"labelSecond", "editSecond", "udSecond", 0, 59, 40, &udSecond, &editSecond},
    };
    int x = rx;
    for (size_t i = 0; i < std::size(fields); ++i) {
        const ClockField& f = fields[i];
        labelClock[i] = label(p, f.label, x, 124, f.width);
        auto* ud = place(new UpDownEdit(p, f.edit, f.arrows, f.min, f.max), x, 142, f.width);
        ud->edit()->setTypingLimit(i == 0 ? 4 : 2);
        // Typing is blocked here, so the user changes the clock through the arrows.
        ud->edit()->setReadOnly(true);
        *f.slot = ud;
        *f.editSlot = ud->edit();
        // The six fields share one handler, which is not told which of them was clicked.
        connect(ud, &UpDownEdit::clicked, this, [this] { udYearClick(); });
        // Each field starts 3 pixels after the one before: the year at 330, the month at 330 + 54
        // + 3 = 387, the date at 430.
        x += f.width + 3;
    }
    cbDay = place(named(new QComboBox(p), "cbDay"), rx, 168, 100);
    // The box is left out of the tab order and does not take the focus when clicked.
    cbDay->setFocusPolicy(Qt::NoFocus);
    cbSetupCameraTime = place(named(new QCheckBox(p), "cbSetupCameraTime"), rx + 106, 168, 180);

    labelImageSettings = label(p, "labelImageSettings", rx, 200, 115);
    bAdjustImage = place(named(new QPushButton(p), "bAdjustImage"), rex, 198, 110, 25);
    bAdjustImage->hide();

    labelComPortBaudRate = label(p, "labelComPortBaudRate", rx, 232, 115);
    cbBaudRate = place(named(new QComboBox(p), "cbBaudRate"), rex, 232, 100);
    // The position in this list is what ApplyFactoryDefaults hands to SelectBaudRate, and its
    // fallback of 11 means the last entry. Inserting or moving a rate changes the meaning of every
    // index after it.
    for (const char* rate : {"300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400",
                             "57600", "115200"})
        cbBaudRate->addItem(QString::fromLatin1(rate));
    // A combo box selects its first item by itself when one is added; this clears that, so 300 is
    // not shown as if it had been chosen.
    cbBaudRate->setCurrentIndex(-1);
    cbInformPC = place(named(new QCheckBox(p), "cbInformPC"), rx, 258, kPageWidth - rx - 8, 21);
}

// Builds the second page in three columns, each starting where the one before ends plus
// kSecurityGap, so a wider column pushes the others to the right. Radio buttons with the same
// parent exclude each other in Qt, which is why each independent choice below gets a container of
// its own.
void TformMain::BuildSecurityPage()
{
    QWidget* p = tsSecuritySetting;
    // Column 1: trigger inputs and motion detection. Each input's row reads
    // "Device #N.  Normal:  (o) Open  (o) Close", with a blank between texts.
    const int ax = 8, aw = kSecurityColumn1;
    labelSecurityTIDeviceSetup = label(p, "labelSecurityTIDeviceSetup", ax, 4, aw);
    QFont bold = labelSecurityTIDeviceSetup->font();
    bold.setBold(true);
    labelSecurityTIDeviceSetup->setFont(bold);
    cbTI = place(named(new QCheckBox(p), "cbTI"), ax, 22, aw);
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::number(i + 1);
        // Rows start at 44 and follow every 22 pixels; the eighth starts at 198 and ends at 219,
        // just above cbMD at 224.
        const int y = 44 + i * 22;
        cbTIEnabled[i] = place(named(new QCheckBox(p), "cbTI" + n + "Enabled"), ax, y, 94);
        labelTINormal[i] = label(p, "labelTI" + n + "Normal", ax + 100, y, 48);
        // Each input has its own panel. Placed directly on the page, the sixteen buttons would
        // form one group, and choosing Open for one input would clear the choice of another.
        auto* pair = place(named(new QWidget(p), "panelTI" + n), ax + 152, y, aw - 152);
        rbTIOpen[i] = place(named(new QRadioButton(pair), "rbTI" + n + "Open"), 0, 0, 60);
        rbTIClose[i] = place(named(new QRadioButton(pair), "rbTI" + n + "Close"), 66, 0, aw - 152 - 66);
    }
    cbMD = place(named(new QCheckBox(p), "cbMD"), ax, 224, aw);
    // The group box is the parent of the three sensitivity buttons and keeps them apart from the
    // other choices on the page. Their positions count from its corner, and y = 18 leaves room for
    // its title.
    gbSensitivity = place(named(new QGroupBox(p), "gbSensitivity"), ax, 248, aw, 46);
    rbMDHigh = place(named(new QRadioButton(gbSensitivity), "rbMDHigh"), 10, 18, 60);
    rbMDMid = place(named(new QRadioButton(gbSensitivity), "rbMDMid"), 96, 18, 60);
    rbMDLow = place(named(new QRadioButton(gbSensitivity), "rbMDLow"), 182, 18, 60);

    // Column 2: schedule, delays, trigger output, trigger remote IP.
    const int cx = ax + aw + kSecurityGap, cw = kSecurityColumn2;
    labelActivateGuard = label(p, "labelActivateGuard", cx, 4, cw);
    // The panel makes the two schedule buttons a pair of their own.
    auto* schedule = place(named(new QWidget(p), "panelSchedule"), cx, 22, cw);
    rb24HoursSecurity = place(named(new QRadioButton(schedule), "rb24HoursSecurity"), 0, 0, 84);
    rbDailySecurity = place(named(new QRadioButton(schedule), "rbDailySecurity"), 90, 0, 84);
    labelSecurityFromTime = label(p, "labelSecurityFromTime", cx, 46, 96);
    editSecurityStartHour = edit(p, "editSecurityStartHour", cx + 100, 46, 26, 2);
    // The colon never changes, so no member keeps it; the page owns the label.
    label(p, "labelFromColon", cx + 127, 46, 6, QStringLiteral(":"));
    editSecurityStartMinute = edit(p, "editSecurityStartMinute", cx + 134, 46, 26, 2);
    labelSecurityToTime = label(p, "labelSecurityToTime", cx, 70, 96);
    editSecurityEndHour = edit(p, "editSecurityEndHour", cx + 100, 70, 26, 2);
    label(p, "labelToColon", cx + 127, 70, 6, QStringLiteral(":"));
    editSecurityEndMinute = edit(p, "editSecurityEndMinute", cx + 134, 70, 26, 2);

    // label() gives a height of 21; the second place() raises it to 30 so that the wrapped text
    // has room for a second line.
    labelSecurityLag = place(label(p, "labelSecurityLag", cx, 96, cw), cx, 96, cw, 30);
    labelSecurityLag->setWordWrap(true);
    // The delay and the output duration travel as one byte each.
    udSecurityLag = place(new UpDownEdit(p, "editSecurityLag", "udSecurityLag", 0, 255), cx, 128, 56);
    // The edit belongs to the UpDownEdit, and the member is a second way to reach it. The factory
    // loader sets the text through the edit and then brings the arrows in line through
    // udSecurityLag.
    editSecurityLag = udSecurityLag->edit();
    udSecurityLag->edit()->setTypingLimit(2);
    labelSecond01 = label(p, "labelSecond01", cx + 62, 128, 60);

    labelOptionalDevices = label(p, "labelOptionalDevices", cx, 156, cw);
    labelUponTrigger = label(p, "labelUponTrigger", cx, 174, cw, QStringLiteral("Upon Trigger"));
    labelTriggerOut = label(p, "labelTriggerOut", cx, 192, cw);
    sbTO = place(named(new QToolButton(p), "sbTO"), cx, 212, cw, 23);
    // Without this, setChecked would have no effect on the button, and the factory loader could
    // not set its state.
    sbTO->setCheckable(true);
    labelTriggerOutTime = place(label(p, "labelTriggerOutTime", cx, 238, cw), cx, 238, cw, 30);
    labelTriggerOutTime->setWordWrap(true);
    udTriggerOutTime = place(new UpDownEdit(p, "editTriggerOutTime", "udTriggerOutTime", 0, 255), cx, 270, 56);
    editTriggerOutTime = udTriggerOutTime->edit();
    labelSecond02 = label(p, "labelSecond02", cx + 62, 270, 60);
    labelTriggerIP = label(p, "labelTriggerIP", cx, 296, cw);
    // Only this call asks for the dot labels, so that they can be reached later along with the
    // edits.
    editTriggerIP = octets(p, "editTriggerIP", cx, 316, &labelTriggerIPDot);

    // Column 3: the mail panel.
    const int mw = kSecurityColumn3;
    // Everything from here on is a child of this panel, with positions counted from its corner, so
    // the whole column can be moved, hidden or disabled as one.
    panelMail = place(named(new QWidget(p), "panelMail"), cx + cw + kSecurityGap, 0, mw, 346);
    QWidget* m = panelMail;
    cbSendMailAfterTrigger = place(named(new QCheckBox(m), "cbSendMailAfterTrigger"), 0, 2, mw);
    labelSendMailNum = label(m, "labelSendMailNum", 0, 24, mw - 48);
    // The range of 1 to 20 also applies to the factory file: a count of 50 there ends up as 20.
    udSendMailNum = place(new UpDownEdit(m, "editSendMailNum", "udSendMailNum", 1, 20), mw - 42, 24, 40);
    editSendMailNum = udSendMailNum->edit();
    udSendMailNum->edit()->setTypingLimit(2);
    // The user picks the number with the arrows; setText from the program still works on a
    // read-only edit.
    editSendMailNum->setReadOnly(true);
    gbSendMailFmt = place(named(new QGroupBox(m), "gbSendMailFmt"), 0, 48, mw - 2, 60);
    rbVGAFormat = place(named(new QRadioButton(QStringLiteral("640x480"), gbSendMailFmt), "rbVGAFormat"), 8, 17, 80, 18);
    rbQVGAFormat =
        place(named(new QRadioButton(QStringLiteral("320x240"), gbSendMailFmt), "rbQVGAFormat"), 92, 17, 80, 18);
    rbSQVGAFormat =
        place(named(new QRadioButton(QStringLiteral("160x120"), gbSendMailFmt), "rbSQVGAFormat"), 8, 37, 80, 18);
    // One format is chosen from the start, the same one the factory values fall back to.
    rbQVGAFormat->setChecked(true);
    cbUseSMTPAUTH = place(named(new QCheckBox(m), "cbUseSMTPAUTH"), 0, 110, mw);
    // Describes one mail field: object names, input limit, and the members that receive the label
    // and the edit.
    struct MailRow {
        const char* label;
        const char* edit;
        int limit;
        QLabel** labelSlot;
        LimitedEdit** editSlot;
    };
    // Rows appear from top to bottom in this order, so moving an entry moves the field on screen.
    const MailRow rows[] = {
        {"labelSMTPID", "editSMTPID", 16, &labelSMTPID, &editSMTPID},
        {"labelSMTPPW", "editSMTPPW", 16, &labelSMTPPW, &editSMTPPW},
        {"labelSMTPServer", "editSMTPServer", 40, &labelSMTPServer, &editSMTPServer},
        {"labelMailFrom", "editMailFrom", 38, &labelMailFrom, &editMailFrom},
        {"labelMailTo", "editMailTo", 38, &labelMailTo, &editMailTo},
        {"labelMailCC", "editMailCC", 38, &labelMailCC, &editMailCC},
        {"labelMailSubject", "editMailSubject", 32, &labelMailSubject, &editMailSubject},
    };
    int y = 132;
    // The password field is picked by its object name. If "editSMTPPW" is renamed in the table,
    // the comparison has to follow, or the password would be shown in plain text.
    for (const MailRow& r : rows) {
        *r.labelSlot = place(label(m, r.label, 0, y, mw - 2), 0, y, mw - 2, 14);
        *r.editSlot = QString(r.edit) == "editSMTPPW" ? passwordEdit(m, r.edit, 0, y + 14, mw - 2, r.limit)
                                                      : edit(m, r.edit, 0, y + 14, mw - 2, r.limit);
        (*r.editSlot)->setFixedHeight(18);
        // The seventh row starts at 132 + 6 * 30 = 312 and its edit ends at 344, just inside the
        // panel's height of 346. An eighth row needs a taller panel.
        y += 30;
    }
}

// Builds what surrounds the pages: the button row, the menus and the status bar. The buttons are
// children of the central widget, which must be set before this runs.
void TformMain::BuildButtonsMenuAndStatus()
{
    QWidget* c = centralWidget();
    const int y = 394;
    bGetParameters = place(named(new QPushButton(c), "bGetParameters"), 8, y, 90, 25);
    bSetParameters = place(named(new QPushButton(c), "bSetParameters"), 104, y, 90, 25);
    bGetImage = place(named(new QPushButton(c), "bGetImage"), 200, y, 100, 25);
    bLoadDefault = place(named(new QPushButton(QString::fromUtf8("載入預設?"), c), "bLoadDefault"), 306, y, 90, 25);
    // The button stays hidden until sbMainDblClick unlocks the service mode and shows it.
    bLoadDefault->hide();
    bSystemReset = place(named(new QPushButton(c), "bSystemReset"), 402, y, 90, 25);
    bSystemReset->hide();
    // Counted from the right: the start is kPageWidth - 90, so the button's right edge lies
    // exactly at kPageWidth.
    bExit = place(named(new QPushButton(c), "bExit"), kPageWidth + 4 - 94, y, 90, 25);

    QMenuBar* mmMain = menuBar();
    mmMain->setObjectName(QStringLiteral("mmMain"));
    // Menus and actions start with empty texts and are told apart by object name and member until
    // they get one.
    miFile = named(mmMain->addMenu(QString()), QStringLiteral("miFile"));
    miExit = named(miFile->addAction(QString()), QStringLiteral("miExit"));
    miFunction = named(mmMain->addMenu(QString()), QStringLiteral("miFunction"));
    miGetParameters = named(miFunction->addAction(QString()), QStringLiteral("miGetParameters"));
    miSetParameters = named(miFunction->addAction(QString()), QStringLiteral("miSetParameters"));
    miSystemReset = named(miFunction->addAction(QString()), QStringLiteral("miSystemReset"));
    miGetImage = named(miFunction->addAction(QString()), QStringLiteral("miGetImage"));
    miAdjustImage = named(miFunction->addAction(QString()), QStringLiteral("miAdjustImage"));
    miHelp = named(mmMain->addMenu(QString()), QStringLiteral("miHelp"));
    miAbout = named(miHelp->addAction(QString()), QStringLiteral("miAbout"));

    sbMain = named(new QStatusBar(this), QStringLiteral("sbMain"));
    sbMain->setSizeGripEnabled(false);
    sbMain->setFixedHeight(20);
    sbMainPanel = platform::plainLabel(sbMain, QStringLiteral("sbMainPanel0"), QString());
    // Wide enough for the longest failure text ("Update", an item's name and
    // "Failed !").
    sbMainPanel->setFixedWidth(420);
    sbMain->addWidget(sbMainPanel);
    // From here on the main window owns the bar and deletes it.
    setStatusBar(sbMain);
    // An event filter sees only what is sent to the object it is installed on. A mouse event over
    // the label goes to the label first, so both the bar and the label are watched.
    sbMain->installEventFilter(this);
    sbMainPanel->installEventFilter(this);
}

// Collects the octet edits of both pages, so BuildPrimaryPage and BuildSecurityPage must have run
// first. The order is fixed, four per address: DNS 0 to 3, camera 4 to 7, subnet mask 8 to 11,
// gateway 12 to 15, trigger 16 to 19. The third octet of the camera address is thus at index 6.
std::array<LimitedEdit*, 20> TformMain::octetEdits() const
{
    std::array<LimitedEdit*, 20> all{};
    size_t n = 0;
    // Five groups of four fill the array exactly. Another group needs a larger size in the return
    // type too, or the loop would write past the end.
    for (const auto* group : {&editDNSIP, &editCameraIP, &editSubmaskIP, &editGateWayIP, &editTriggerIP})
        for (LimitedEdit* e : *group)
            all[n++] = e;
    return all;
}

}  // namespace serialsetup
