#include "viewer/panels/TfrmColorCorrVormis.h"

namespace viewer {

TfrmColorCorrVormis::TfrmColorCorrVormis(QWidget* owner) : QDialog(owner)
{
    setObjectName("frmColorCorrVormis");
}

}  // namespace viewer
