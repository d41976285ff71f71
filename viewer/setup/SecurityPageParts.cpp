#include "viewer/setup/SecurityPageParts.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/Widgets.h"
#include "viewer/setup/Kestro3Fields.h"
#include "viewer/setup/SetupDialogBase.h"
#include "viewer/setup/SetupWidgets.h"

namespace viewer::setup {

using platform::named;
using platform::plainLabel;

void LayOutTwoPages(SetupDialogBase& d, QTabWidget*& tabs, QWidget*& mainPage, QWidget*& securityPage)
{
    tabs = named(new QTabWidget(&d), "PageControl1");
    // The security page is taller than many screens: each page scrolls, so
    // the buttons below them stay in reach.
    const auto scrolling = [](const char* name) {
        auto* page = named(new QScrollArea, name);
        page->setFrameShape(QFrame::NoFrame);
        page->setWidgetResizable(true);
        page->setWidget(new QWidget);
        return page;
    };
    mainPage = scrolling("tsMain");
    securityPage = scrolling("tsSecurity");
    tabs->addTab(mainPage, "Main Settings");
    tabs->addTab(securityPage, "Security Settings");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {d.btnRead, d.btnUpdate, d.btnExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    layout->addWidget(d.sbSetup);
    d.setWindowTitle("Camera Settings");
}

QWidget* PageBody(QWidget* page)
{
    return static_cast<QScrollArea*>(page)->widget();
}

void FitTwoPages(QWidget* mainPage, QWidget* securityPage)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Room for the tabs, the buttons, the status bar and the window frame.
    const int room = std::max(screen ? screen->availableGeometry().height() - 160 : 600, 240);
    for (QWidget* page : {mainPage, securityPage}) {
        auto* area = static_cast<QScrollArea*>(page);
        // Spare height goes below the last row, not between the rows.
        if (auto* grid = qobject_cast<QGridLayout*>(area->widget()->layout()))
            grid->setRowStretch(grid->rowCount(), 1);
        const QSize body = area->widget()->sizeHint();
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setMinimumWidth(body.width() + area->verticalScrollBar()->sizeHint().width());
        area->setMinimumHeight(std::min(body.height(), room));
    }
}

void GridRows::wide(const char* label, const char* caption, QWidget* control, int span)
{
    grid->addWidget(plainLabel(page, label, caption), row, 0);
    grid->addWidget(control, row++, 1, 1, span);
}

void AddPasswordRows(GridRows& rows, SetupDialogBase& d)
{
    rows.grid->addWidget(plainLabel(rows.page, "labPasswordSetting", "Password Settings"), rows.row++, 0);
    for (auto [w, label, caption] : {std::tuple{d.editPublicPW, "labPublicPassword", "Public Password:"},
                                     std::tuple{d.editConfirmPublicPW, "labConfirmPublicPassword", "Confirm Public Password:"},
                                     std::tuple{d.editSupervisorPW, "labSupervisorPassword", "Supervisor Password:"},
                                     std::tuple{d.editConfirmSupervisorPW, "labConfirmSupervisorPassword",
                                                "Confirm Supervisor Password:"}}) {
        w->setParent(rows.page);
        rows.wide(label, caption, w);
    }
}

void AddClockRows(GridRows& rows, ClockEdits& e, QCheckBox*& usePcTime)
{
    QWidget* p = rows.page;
    rows.grid->addWidget(plainLabel(p, "labCurrentTime", "Camera Current Time :"), rows.row, 0);
    auto* clock = new QHBoxLayout;
    const auto clockEdit = [&](const char* name) {
        auto* edit = named(new QLineEdit(p), name);
        // Redrawn every second from the clock: typing would not last.
        edit->setReadOnly(true);
        clock->addWidget(edit);
        return edit;
    };
    e.year = clockEdit("editCamYear");
    e.month = clockEdit("editCamMonth");
    e.date = clockEdit("editCamDate");
    e.week = named(new QComboBox(p), "cbWeek");
    e.week->addItems({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"});
    clock->addWidget(e.week);
    e.hour = clockEdit("editCamHour");
    e.minute = clockEdit("editCamMin");
    e.second = clockEdit("editCamSec");
    rows.grid->addLayout(clock, rows.row++, 1, 1, 4);
    usePcTime = named(new QCheckBox("Use PC Current Time To Update Camera Time", p), "cboxUsePCTime");
    rows.grid->addWidget(usePcTime, rows.row++, 0, 1, 5);
}

void AddOptionalDeviceRows(GridRows& rows, OptionalDevices& boxes, OptionalDeviceStates& states)
{
    QWidget* p = rows.page;
    rows.grid->addWidget(plainLabel(p, "labSecurityInput", "Activate Optional Devices:"), rows.row++, 0);
    for (int k = 0; k < 8; ++k) {
        auto* box = named(new QCheckBox(QString("Optional Device #%1").arg(k + 1), p),
                          QString("cboxTriggerIn%1").arg(k + 2));
        auto* group = new RadioGroup(p, QString("rgTrigger%1").arg(k + 2), {"Open", "Close"});
        group->setEnabled(false);
        boxes[static_cast<size_t>(k)] = box;
        states[static_cast<size_t>(k)] = group;
        rows.grid->addWidget(box, rows.row, 0);
        rows.grid->addWidget(plainLabel(p, QString("labNormal%1").arg(k + 2), "Normal :"), rows.row, 1);
        rows.grid->addWidget(group, rows.row++, 2, 1, 2);
    }
}

void AddSecondsRow(GridRows& rows, const char* label, const char* caption, QLineEdit*& edit, const char* editName,
                   UpDown*& arrows, const char* arrowsName, int max, const char* unitLabel)
{
    QWidget* p = rows.page;
    edit = named(new QLineEdit("0", p), editName);
    arrows = new UpDown(p, arrowsName, 0, max);
    rows.grid->addWidget(plainLabel(p, label, caption), rows.row, 0);
    rows.grid->addWidget(edit, rows.row, 1);
    rows.grid->addWidget(arrows, rows.row, 2);
    rows.grid->addWidget(plainLabel(p, unitLabel, "Sec."), rows.row++, 3);
}

void AddGuardRows(GridRows& rows, QRadioButton*& always, QRadioButton*& daily, GuardBoxes& boxes)
{
    QWidget* p = rows.page;
    always = named(new QRadioButton("Always", p), "rbAlways");
    daily = named(new QRadioButton("Daily", p), "rbDaily");
    rows.grid->addWidget(always, rows.row, 0);
    rows.grid->addWidget(daily, rows.row++, 1);
    const char* names[] = {"cbStartHour", "cbStartMin", "cbEndHour", "cbEndMin"};
    for (size_t i = 0; i < 4; ++i) {
        boxes[i] = named(new QComboBox(p), names[i]);
        boxes[i]->addItems(TwoDigitItems(i % 2 == 0 ? 23 : 59));
        boxes[i]->setCurrentIndex(-1);
    }
    rows.grid->addWidget(plainLabel(p, "labTimeToStartGuard", "From((24)h/m)"), rows.row, 0);
    rows.grid->addWidget(boxes[0], rows.row, 1);
    rows.grid->addWidget(boxes[1], rows.row++, 2);
    rows.grid->addWidget(plainLabel(p, "labTimeToCloseGuard", "To((24)h/m)"), rows.row, 0);
    rows.grid->addWidget(boxes[2], rows.row, 1);
    rows.grid->addWidget(boxes[3], rows.row++, 2);
}

void AddTriggerIpRow(GridRows& rows, std::array<LimitedEdit*, 4>& edits)
{
    rows.grid->addWidget(plainLabel(rows.page, "labTriggerIP", "Trigger IP:"), rows.row, 0);
    for (int i = 0; i < 4; ++i) {
        edits[static_cast<size_t>(i)] = named(new LimitedEdit(rows.page, 3), QString("editTriggerIP") + QChar('A' + i));
        rows.grid->addWidget(edits[static_cast<size_t>(i)], rows.row, 1 + i);
    }
    ++rows.row;
}

void LoadOptionalDeviceTexts(SetupDialogBase& d, const OptionalDevices& boxes, const OptionalDeviceStates& states)
{
    for (int k = 0; k < 8; ++k) {
        const auto i = static_cast<size_t>(k);
        boxes[i]->setText(d.GetLangString(248 + k));
        if (auto* label = d.findChild<QLabel*>(QString("labNormal%1").arg(k + 2)))
            label->setText(d.GetLangString(k == 0 ? 263 : 255 + k));
        states[i]->item(0)->setText(d.GetLangString(267));
        states[i]->item(1)->setText(d.GetLangString(268));
    }
}

void ShowOptionalDeviceHints(SetupDialogBase& d, bool& optionalDeviceHint, bool& triggerSourceHint)
{
    if (optionalDeviceHint) {
        optionalDeviceHint = false;
        ShowHint(&d, d.GetLangString(344), d.GetLangString(368));
    }
    if (triggerSourceHint) {
        triggerSourceHint = false;
        ShowHint(&d, d.GetLangString(345), d.GetLangString(368));
    }
}

void ShowGuard(const link::StatusRecord& s, const GuardBoxes& boxes, QRadioButton* always, QRadioButton* daily)
{
    boxes[0]->setCurrentIndex(ScheduleItem(s.startHour, 23).value_or(-1));
    boxes[1]->setCurrentIndex(ScheduleItem(s.startMinute, 59).value_or(-1));
    boxes[2]->setCurrentIndex(ScheduleItem(s.endHour, 23).value_or(-1));
    boxes[3]->setCurrentIndex(ScheduleItem(s.endMinute, 59).value_or(-1));
    if (s.guardMode) {
        if (*s.guardMode == 1)
            always->setChecked(true);
        else
            daily->setChecked(true);
    }
}

bool ShowOptionalDevices(const link::StatusRecord& s, const OptionalDevices& boxes, const OptionalDeviceStates& states)
{
    for (size_t k = 0; k < 8; ++k) {
        if (s.polarityBits)
            states[k]->setItemIndex((*s.polarityBits >> k) & 1);
        if (s.enableBits)
            boxes[k]->setChecked(((*s.enableBits >> k) & 1) != 0);
    }
    return std::any_of(boxes.begin(), boxes.end(), [](QCheckBox* b) { return b->isChecked(); });
}

QComboBox* TakeGuard(const GuardBoxes& boxes, const GuardBytes* keep, const OptionalDevices& devices,
                     const OptionalDeviceStates& states, link::ScheduleClockRecord& r)
{
    GuardBytes times;
    for (size_t i = 0; i < 4; ++i) {
        if (boxes[i]->currentIndex() >= 0)
            times[i] = link::Bcd::fromText(boxes[i]->currentText());
        else if (keep)
            times[i] = (*keep)[i];
        else
            return boxes[i];
    }
    r.startHour = times[0];
    r.startMinute = times[1];
    r.endHour = times[2];
    r.endMinute = times[3];
    uint8_t bits = 0, polarity = 0;
    for (size_t k = 0; k < 8; ++k) {
        if (devices[k]->isChecked())
            bits |= static_cast<uint8_t>(1u << k);
        if (states[k]->itemIndex() == 1)
            polarity |= static_cast<uint8_t>(1u << k);
    }
    r.enableBits = bits;
    r.polarityBits = polarity;
    return nullptr;
}

}  // namespace viewer::setup
