#include "viewer/videoserver/TFormDuskhareSetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace viewer::videoserver {

TFormDuskhareSetup::TFormDuskhareSetup(QWidget* owner) : QDialog(owner)
{
    setObjectName("FormDuskhareSetup");
    editPort = new QLineEdit(this);
    editPort->setObjectName("editPort");
    ImageVideo1 = new QLabel(this);
    ImageVideo1->setObjectName("ImageVideo1");
    ImageVideo1->setFixedSize(320, 240);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ImageVideo1);
    column->addWidget(editPort);
}

}  // namespace viewer::videoserver
