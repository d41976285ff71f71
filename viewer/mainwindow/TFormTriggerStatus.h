#pragma once

#include <QWidget>

namespace viewer::mainwindow {

// An empty skinned trigger-status window. The start-up builds it and
// nothing ever shows it.
class TFormTriggerStatus : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TFormTriggerStatus)
public:
    explicit TFormTriggerStatus(QWidget* parent = nullptr);
};

}  // namespace viewer::mainwindow
