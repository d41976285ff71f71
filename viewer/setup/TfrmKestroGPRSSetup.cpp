#include "viewer/setup/TfrmKestroGPRSSetup.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "viewer/link/Globals.h"

namespace viewer::setup {

TfrmKestroGPRSSetup::TfrmKestroGPRSSetup(QWidget* owner, link::MainWindowServices& services)
    : QDialog(owner), Host(link::CameraHost), Port(link::CameraPort)
{
    Q_UNUSED(services);
    setObjectName("TfrmKestroGPRSSetup");
    setWindowTitle("GPRS Camera Setup");
    auto* layout = new QFormLayout(this);
    editPort = new QLineEdit(QString::number(Port), this);
    editPort->setObjectName("editPort");
    layout->addRow("Port", editPort);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

}  // namespace viewer::setup
