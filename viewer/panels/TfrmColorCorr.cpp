#include "viewer/panels/TfrmColorCorr.h"

namespace viewer::panels {

TfrmColorCorr::TfrmColorCorr(QWidget* owner) : QDialog(owner)
{
    setObjectName("frmColorCorr");
}

}  // namespace viewer::panels
