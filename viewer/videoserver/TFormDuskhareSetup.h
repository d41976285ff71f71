#pragma once

#include <QDialog>

#include "common/LangFile.h"

class QLabel;
class QLineEdit;

namespace viewer::videoserver {

// The setup dialog of the Duskhare camera. The main window builds it for
// each use and shows it modally.
class TFormDuskhareSetup : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TFormDuskhareSetup)
public:
    explicit TFormDuskhareSetup(QWidget* owner);

    // The port the user set for the camera; when not empty the main window
    // puts it into the chosen list entry after the dialog closes.
    QLineEdit* editPort;
    // While the dialog is open the main window shows each live picture here.
    QLabel* ImageVideo1;

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::videoserver
