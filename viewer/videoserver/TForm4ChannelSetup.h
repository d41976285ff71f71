#pragma once

#include <QDialog>

#include "common/LangFile.h"

class QLabel;
class QLineEdit;

namespace viewer::videoserver {

// The setup dialog of the four-channel video server. The main window
// builds it for each use and shows it modally.
class TForm4ChannelSetup : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TForm4ChannelSetup)
public:
    explicit TForm4ChannelSetup(QWidget* owner);

    // The port the user set for the server; the main window puts it into the
    // chosen list entry after the dialog closes.
    QLineEdit* editPort;
    // While the dialog is open the main window puts each live picture into
    // the box of the channel whose selector button is down.
    QLabel* ImageVideo1;
    QLabel* ImageVideo2;
    QLabel* ImageVideo3;
    QLabel* ImageVideo4;

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::videoserver
