#pragma once

#include <QWidget>

#include "common/LangFile.h"

class QLabel;

namespace viewer::mainwindow {

// Tells the operator which camera's motion detection or trigger input has
// started a camera-alarm recording. Made once at start-up and kept hidden;
// the recording shows it, fills its labels and hides it again.
class TdlgMotionWarn : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgMotionWarn)
public:
    explicit TdlgMotionWarn(QWidget* owner = nullptr);

    // Beside the main window: its left edge on the main window's right
    // edge, a third of the main window's height down.
    void FormShow();

    QLabel* labWarn;
    QLabel* labTriggerNo;
    QLabel* labCamName;
    QLabel* labPubName;
    QLabel* labIP;

protected:
    void showEvent(QShowEvent* event) override;

private:
    common::LangFile LangFile_;
};

// The one motion warning of the viewer.
extern TdlgMotionWarn* dlgMotionWarn;

}  // namespace viewer::mainwindow
