#pragma once

#include <QDialog>

#include "common/LangFile.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace viewer::mainwindow {

// Asks for the local port of the viewing socket (Set Computer Incoming
// Port). The caller reads editPort and cbDefault after OK.
class TfrmPort : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmPort)
public:
    TfrmPort(QWidget* owner, int currentPort);

    // The port check: runs when editPort loses the focus and on OK. Returns
    // whether the port is valid now.
    bool editPortExit();
    void btnOkClick();

    QLabel* labPortNo;
    QLineEdit* editPort;
    QCheckBox* cbDefault;
    QPushButton* btnOk;
    QPushButton* tbnCancel;

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::mainwindow
