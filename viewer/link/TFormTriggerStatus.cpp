/*
 * Sets up a frameless tool window, adding only an object name.
 */
#include "viewer/link/TFormTriggerStatus.h"

namespace viewer {

TFormTriggerStatus::TFormTriggerStatus(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName("FormTriggerStatus");
}

}  // namespace viewer
