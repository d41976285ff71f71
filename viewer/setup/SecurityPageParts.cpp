#include "viewer/setup/SecurityPageParts.h"

#include <algorithm>
#include <vector>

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

#include "platform/Keyboard.h"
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
    // On a screen lower than the pages each page scrolls, so the buttons
    // below them stay in reach.
    const auto scrolling = [](const char* name) {
        auto* page = named(new QScrollArea, name);
        page->setFrameShape(QFrame::NoFrame);
        // Not a stop of its own: Tab goes from the tabs to the first field.
        page->setFocusPolicy(Qt::NoFocus);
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

namespace {

// Fits the pages again whenever what they hold changes size: texts come from
// the language file and from the camera after the pages are built.
class Refit : public QObject {
public:
    Refit(QWidget* mainPage, QWidget* securityPage)
        : QObject(mainPage), m_main(mainPage), m_security(securityPage)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            FitTwoPages(m_main, m_security);
        return false;
    }

private:
    QWidget* m_main;
    QWidget* m_security;
};

}  // namespace

void FitTwoPages(QWidget* mainPage, QWidget* securityPage)
{
    if (!mainPage->findChild<QObject*>("refitTwoPages", Qt::FindDirectChildrenOnly)) {
        auto* refit = new Refit(mainPage, securityPage);
        refit->setObjectName("refitTwoPages");
        for (QWidget* page : {mainPage, securityPage})
            PageBody(page)->installEventFilter(refit);
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Room for the tabs, the buttons, the status bar and the window frame.
    const int room = std::max(screen ? screen->availableGeometry().height() - 160 : 600, 240);
    int width = 0;
    for (QWidget* page : {mainPage, securityPage}) {
        auto* area = static_cast<QScrollArea*>(page);
        // Measured as drawn: polishing gives the controls their style's
        // sizes and fonts.
        area->widget()->ensurePolished();
        const QSize body = area->widget()->sizeHint();
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        width = std::max(width, body.width());
        area->setMinimumHeight(std::min(body.height(), room));
    }
    // Both pages as wide as the wider one: switching pages does not resize
    // the window. The scroll bar's room is kept only where a page scrolls.
    for (QWidget* page : {mainPage, securityPage}) {
        auto* area = static_cast<QScrollArea*>(page);
        const bool scrolls = area->widget()->sizeHint().height() > room;
        area->setMinimumWidth(width + (scrolls ? area->verticalScrollBar()->sizeHint().width() : 0));
    }
}

namespace {

// Lets a form row grow by at most `room` beyond what its controls need.
class RowRoom : public QSpacerItem {
public:
    RowRoom(int maxHeight) : QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), m_max(maxHeight) {}
    QSize maximumSize() const override { return QSize(QWIDGETSIZE_MAX, m_max); }

private:
    int m_max;
};

}  // namespace

void SpreadRows(QWidget* page)
{
    // More than this between rows no longer reads as one group: the rest
    // of the height stays below them.
    constexpr int kMostRoom = 14;
    for (QWidget* holder : PageBody(page)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* column = qobject_cast<QVBoxLayout*>(holder->layout());
        QGridLayout* grid = column && column->count() > 0 ? qobject_cast<QGridLayout*>(column->itemAt(0)->layout())
                                                          : nullptr;
        if (!grid)
            continue;
        for (int r = 0; r < grid->rowCount(); ++r) {
            // A gap between groups keeps its own height, and a row without
            // a caption (the second line of a value) stays with the row
            // above it.
            if (!grid->itemAtPosition(r, 0))
                continue;
            int height = 0;
            for (int c = 0; c < grid->columnCount(); ++c)
                if (QLayoutItem* item = grid->itemAtPosition(r, c))
                    height = std::max(height, item->sizeHint().height());
            grid->setRowStretch(r, 1);
            // Fields keep their height: the row grows round them, and they
            // stand in its middle beside their captions.
            grid->addItem(new RowRoom(height + kMostRoom), r, 0);
        }
        // The rows take the height first, the space below them the rest.
        column->setStretch(0, 1);
    }
}

namespace {

// The rows of a column keep their own heights; spare height goes below. Each
// column is a widget of its own, so Tab reads it whole before the next.
QGridLayout* topAligned(QWidget* page, QBoxLayout* columns)
{
    auto* holder = new QWidget(page);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch();
    // Columns stand apart more than the controls within a row. (Not through
    // the columns' spacing: the grids inside would take it between rows.)
    if (columns->count() > 0)
        columns->addSpacing(12);
    columns->addWidget(holder, 1);
    return grid;
}

// The fields of a captioned row; its units, arrows and buttons take their own
// texts.
std::vector<QWidget*> fieldsOf(std::initializer_list<QWidget*> widgets)
{
    std::vector<QWidget*> fields;
    for (QWidget* w : widgets)
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))
            fields.push_back(w);
    return fields;
}

QHBoxLayout* rowOf(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch();
    return row;
}

}  // namespace

GridRows GridRows::column(QWidget* page, QBoxLayout* columns)
{
    return GridRows{page, topAligned(page, columns)};
}

void GridRows::wide(const char* label, const char* caption, QWidget* control)
{
    QLabel* l = plainLabel(page, label, caption);
    platform::captionFields(l, {control});
    grid->addWidget(l, row, 0);
    grid->addWidget(control, row++, 1);
}

void GridRows::controls(const char* label, const char* caption, std::initializer_list<QWidget*> widgets)
{
    QLabel* l = plainLabel(page, label, caption);
    platform::captionFields(l, fieldsOf(widgets));
    grid->addWidget(l, row, 0);
    grid->addLayout(rowOf(widgets), row++, 1);
}

void GridRows::under(const char* label, const char* caption, std::initializer_list<QWidget*> widgets)
{
    QLabel* l = plainLabel(page, label, caption);
    platform::captionFields(l, fieldsOf(widgets));
    grid->addWidget(l, row++, 0, 1, 2);
    grid->addLayout(rowOf(widgets), row++, 0, 1, 2);
}

void GridRows::full(QWidget* control)
{
    grid->addWidget(control, row++, 0, 1, 2);
}

void GridRows::gap()
{
    grid->setRowMinimumHeight(row++, 10);
}

QLabel* GridRows::heading(const char* name, const char* caption)
{
    QLabel* label = plainLabel(page, name, caption);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    // A heading below other rows stands apart from them.
    if (row > 0)
        gap();
    // Next to the rows it heads when rows share out a taller page.
    grid->addWidget(label, row++, 0, 1, 2, Qt::AlignBottom);
    return label;
}

std::array<LimitedEdit*, 4> GridRows::address(const char* label, const char* caption, const QString& prefix)
{
    std::array<LimitedEdit*, 4> edits{};
    auto* parts = new QHBoxLayout;
    parts->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            parts->addWidget(new QLabel(".", page));
        auto* e = named(new LimitedEdit(page, 3), prefix + QChar('A' + i));
        FitToDigits(e, 3);
        edits[static_cast<size_t>(i)] = e;
        parts->addWidget(e);
    }
    parts->addStretch();
    QLabel* l = plainLabel(page, label, caption);
    platform::captionFields(l, {edits[0], edits[1], edits[2], edits[3]});
    grid->addWidget(l, row, 0);
    grid->addLayout(parts, row++, 1);
    return edits;
}

void AddPasswordRows(GridRows& rows, SetupDialogBase& d)
{
    rows.heading("labPasswordSetting", "Password Settings");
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
    QLabel* caption = plainLabel(p, "labCurrentTime", "Camera Current Time :");
    rows.grid->addWidget(caption, rows.row, 0);
    auto* date = new QHBoxLayout;
    auto* time = new QHBoxLayout;
    const auto clockEdit = [&](QHBoxLayout* row, const char* name, int digits) {
        auto* edit = named(new QLineEdit(p), name);
        // Redrawn every second from the clock: typing would not last.
        edit->setReadOnly(true);
        FitToDigits(edit, digits);
        row->addWidget(edit);
        return edit;
    };
    e.year = clockEdit(date, "editCamYear", 4);
    date->addWidget(new QLabel("/", p));
    e.month = clockEdit(date, "editCamMonth", 2);
    date->addWidget(new QLabel("/", p));
    e.date = clockEdit(date, "editCamDate", 2);
    e.week = named(new QComboBox(p), "cbWeek");
    e.week->addItems({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"});
    date->addWidget(e.week);
    date->addStretch();
    e.hour = clockEdit(time, "editCamHour", 2);
    time->addWidget(new QLabel(":", p));
    e.minute = clockEdit(time, "editCamMin", 2);
    time->addWidget(new QLabel(":", p));
    e.second = clockEdit(time, "editCamSec", 2);
    time->addStretch();
    platform::captionFields(caption, {e.year, e.month, e.date, e.week, e.hour, e.minute, e.second});
    rows.grid->addLayout(date, rows.row++, 1);
    rows.grid->addLayout(time, rows.row++, 1);
    usePcTime = named(new QCheckBox("Use PC Current Time To Update Camera Time", p), "cboxUsePCTime");
    rows.full(usePcTime);
}

void AddOptionalDeviceRows(GridRows& rows, OptionalDevices& boxes, OptionalDeviceStates& states)
{
    QWidget* p = rows.page;
    rows.heading("labSecurityInput", "Activate Optional Devices:");
    for (int k = 0; k < 8; ++k) {
        auto* box = named(new QCheckBox(QString("Optional Device #%1").arg(k + 1), p),
                          QString("cboxTriggerIn%1").arg(k + 2));
        auto* group = new RadioGroup(p, QString("rgTrigger%1").arg(k + 2), {"Open", "Close"});
        group->setEnabled(false);
        boxes[static_cast<size_t>(k)] = box;
        states[static_cast<size_t>(k)] = group;
        rows.grid->addWidget(box, rows.row, 0);
        rows.grid->addLayout(rowOf({plainLabel(p, QString("labNormal%1").arg(k + 2), "Normal :"), group}), rows.row++,
                             1);
    }
}

void AddSecondsRow(GridRows& rows, const char* label, const char* caption, QLineEdit*& edit, const char* editName,
                   UpDown*& arrows, const char* arrowsName, int max, const char* unitLabel)
{
    QWidget* p = rows.page;
    edit = named(new QLineEdit("0", p), editName);
    FitToDigits(edit, int(QString::number(max).size()));
    arrows = new UpDown(p, arrowsName, 0, max);
    rows.under(label, caption, {edit, arrows, plainLabel(p, unitLabel, "Sec.")});
}

void AddGuardRows(GridRows& rows, QRadioButton*& always, QRadioButton*& daily, GuardBoxes& boxes)
{
    QWidget* p = rows.page;
    always = named(new QRadioButton("Always", p), "rbAlways");
    daily = named(new QRadioButton("Daily", p), "rbDaily");
    rows.grid->addLayout(rowOf({always, daily}), rows.row++, 0, 1, 2);
    const char* names[] = {"cbStartHour", "cbStartMin", "cbEndHour", "cbEndMin"};
    for (size_t i = 0; i < 4; ++i) {
        boxes[i] = named(new QComboBox(p), names[i]);
        boxes[i]->addItems(TwoDigitItems(i % 2 == 0 ? 23 : 59));
        boxes[i]->setCurrentIndex(-1);
    }
    rows.controls("labTimeToStartGuard", "From((24)h/m)", {boxes[0], boxes[1]});
    rows.controls("labTimeToCloseGuard", "To((24)h/m)", {boxes[2], boxes[3]});
}

void AddTriggerIpRow(GridRows& rows, std::array<LimitedEdit*, 4>& edits)
{
    edits = rows.address("labTriggerIP", "Trigger IP:", "editTriggerIP");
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
