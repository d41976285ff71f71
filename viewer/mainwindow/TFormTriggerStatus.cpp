/*
 * Sets up an empty, frameless tool window and gives it its object name.
 */
#include "viewer/mainwindow/TFormTriggerStatus.h"

namespace viewer::mainwindow {

TFormTriggerStatus::TFormTriggerStatus(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName("FormTriggerStatus");
}

}  // namespace viewer::mainwindow
