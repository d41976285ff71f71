#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace viewer::link {
class MainWindowServices;
}

namespace viewer::setup {

// The GPRS camera, so far only its surface: the launcher builds it with the
// main window as owner once CameraHost and CameraPort name the camera, shows
// it modally and reads editPort after it closed.
class TfrmKestroGPRSSetup : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmKestroGPRSSetup)
public:
    TfrmKestroGPRSSetup(QWidget* owner, link::MainWindowServices& services);

    // The camera's port as the dialog leaves it.
    QLineEdit* editPort;
    // The camera the dialog was given.
    QString Host;
    int Port = 0;
};

}  // namespace viewer::setup
