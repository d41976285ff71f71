#pragma once

// The controls that the setup dialogs with a clock and a security page build
// alike, and the rules that fill and read them: password rows, the clock
// row, optional devices with their normal states, the seconds edits with
// their arrows, the guard schedule and the trigger IP.

#include <array>
#include <optional>

#include "viewer/link/SettingsRecords.h"
#include "viewer/setup/LimitedEdit.h"
#include "viewer/setup/SetupClock.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QTabWidget;

namespace viewer::setup {

class RadioGroup;
class SetupDialogBase;
class UpDown;

// The two pages in their tab control above the Read, Update and Exit
// buttons and the status bar.
void LayOutTwoPages(SetupDialogBase& dialog, QTabWidget*& tabs, QWidget*& mainPage, QWidget*& securityPage);
// The widget a page built by LayOutTwoPages holds its controls in.
QWidget* PageBody(QWidget* page);
// Once the pages are built: each page as wide as its controls and as tall as
// they are or the screen allows.
void FitTwoPages(QWidget* mainPage, QWidget* securityPage);
// The rows of the page's columns share out its height, where another page
// makes it taller than they need.
void SpreadRows(QWidget* page);

// A column of captioned rows under bold headings: captions and check boxes
// in the first column, the controls (or a row of them) in the second.
struct GridRows {
    QWidget* page;
    QGridLayout* grid;
    int row = 0;

    // A grid that starts a new column of `columns`, its rows kept at the top.
    static GridRows column(QWidget* page, QBoxLayout* columns);

    // A captioned control.
    void wide(const char* label, const char* caption, QWidget* control);
    // A captioned row of controls, kept at their own widths.
    void controls(const char* label, const char* caption, std::initializer_list<QWidget*> row);
    // A long caption on a row of its own, its controls on the row below.
    void under(const char* label, const char* caption, std::initializer_list<QWidget*> row);
    // A control over both columns.
    void full(QWidget* control);
    // Room between the rows above and a group of rows below.
    void gap();
    // A bold heading over the rows that follow it.
    QLabel* heading(const char* name, const char* caption);
    // Four narrow edits of one address, A to D, named prefix + letter.
    std::array<LimitedEdit*, 4> address(const char* label, const char* caption, const QString& prefix);
};

using OptionalDevices = std::array<QCheckBox*, 8>;
using OptionalDeviceStates = std::array<RadioGroup*, 8>;
// Start hour, start minute, end hour, end minute.
using GuardBoxes = std::array<QComboBox*, 4>;
// The same four as a status reply carried them.
using GuardBytes = std::array<std::optional<link::Bcd>, 4>;

void AddPasswordRows(GridRows& rows, SetupDialogBase& dialog);
void AddClockRows(GridRows& rows, ClockEdits& edits, QCheckBox*& usePcTime);
void AddOptionalDeviceRows(GridRows& rows, OptionalDevices& boxes, OptionalDeviceStates& states);
// An edit of seconds with its arrows and unit label.
void AddSecondsRow(GridRows& rows, const char* label, const char* caption, QLineEdit*& edit, const char* editName,
                   UpDown*& arrows, const char* arrowsName, int max, const char* unitLabel);
void AddGuardRows(GridRows& rows, QRadioButton*& always, QRadioButton*& daily, GuardBoxes& boxes);
void AddTriggerIpRow(GridRows& rows, std::array<LimitedEdit*, 4>& edits);

// The language texts of the optional devices, their "Normal :" labels and
// their states' items.
void LoadOptionalDeviceTexts(SetupDialogBase& dialog, const OptionalDevices& boxes,
                             const OptionalDeviceStates& states);

// The one-time hints a click on an optional device shows, each disarmed as
// it is shown.
void ShowOptionalDeviceHints(SetupDialogBase& dialog, bool& optionalDeviceHint, bool& triggerSourceHint);

// A status reply's guard window and mode. A schedule byte that names no item
// leaves its box empty, so Update asks for a choice instead of writing a
// made-up time.
void ShowGuard(const link::StatusRecord& status, const GuardBoxes& boxes, QRadioButton* always,
               QRadioButton* daily);
// A status reply's optional devices; returns whether any is now active.
bool ShowOptionalDevices(const link::StatusRecord& status, const OptionalDevices& boxes,
                         const OptionalDeviceStates& states);
// The guard window and device bits of a schedule write; the first empty box
// when a time is not chosen (nothing is written then). With `keep` (the
// guard runs always, and its disabled boxes cannot be chosen) an empty box
// writes back the byte that was read instead.
QComboBox* TakeGuard(const GuardBoxes& boxes, const GuardBytes* keep, const OptionalDevices& devices,
                     const OptionalDeviceStates& states, link::ScheduleClockRecord& record);

}  // namespace viewer::setup
