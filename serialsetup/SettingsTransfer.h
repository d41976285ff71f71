#pragma once

#include <optional>

#include <QString>

#include "serialsetup/DeviceItems.h"

class QWidget;

namespace serialsetup {

class TformMain;

// The exchanges of the device items between the camera and the main
// window's controls. Each runs on the GUI thread over the window's port and
// returns when its exchanges are over; the caller sets TransferBusy.

// Reads the identity item, sets ModelNumber and adapts the model's controls.
// Shows "Error !" and returns false when the camera does not answer.
bool IdentifyDevice(TformMain& form);
// Every item that applies to the model and firmware, in table order; stops
// at the first failure, whose text stays in the status bar.
bool TransferSettings(TformMain& form, int direction);
// One row of the item table in one direction.
bool TransferItem(TformMain& form, int row, int direction);
bool TransferBaudRate(TformMain& form, int direction);
bool TransferManualTriggerOut(TformMain& form, int direction);
bool TransferVideoChannel(TformMain& form, int direction);

void ShowItemProgress(TformMain& form, bool first, int direction);
void ShowItemFailed(TformMain& form, int row, int direction);

// After an update in service mode: reports the MAC address written and steps
// bytes D-F on by one.
void AdvanceMACAddress(TformMain& form);

// The first edit whose text an update could not send as it stands, with the
// message that names it.
struct FieldProblem {
    QWidget* field;
    QString message;
};
std::optional<FieldProblem> CheckWriteFields(const TformMain& form);

// The overflow message of the MAC counter.
QString macOverflowText();

}  // namespace serialsetup
