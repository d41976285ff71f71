#include "viewer/panels/TfrmColorCorrVormis.h"

namespace viewer::panels {

TfrmColorCorrVormis::TfrmColorCorrVormis(QWidget* owner) : QDialog(owner)
{
    setObjectName("frmColorCorrVormis");
}

}  // namespace viewer::panels
