#include "viewer/videoserver/TForm4ChannelSetup.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace viewer::videoserver {

TForm4ChannelSetup::TForm4ChannelSetup(QWidget* owner) : QDialog(owner)
{
    setObjectName("Form4ChannelSetup");
    editPort = new QLineEdit(this);
    editPort->setObjectName("editPort");
    auto* grid = new QGridLayout(this);
    QLabel** boxes[] = {&ImageVideo1, &ImageVideo2, &ImageVideo3, &ImageVideo4};
    for (int i = 0; i < 4; ++i) {
        *boxes[i] = new QLabel(this);
        (*boxes[i])->setObjectName(QString("ImageVideo%1").arg(i + 1));
        (*boxes[i])->setFixedSize(160, 120);
        grid->addWidget(*boxes[i], i / 2, i % 2);
    }
    grid->addWidget(editPort, 2, 0);
}

}  // namespace viewer::videoserver
