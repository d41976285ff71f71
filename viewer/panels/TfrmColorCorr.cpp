#include "viewer/panels/TfrmColorCorr.h"

namespace viewer {

TfrmColorCorr::TfrmColorCorr(QWidget* owner) : QDialog(owner)
{
    setObjectName("frmColorCorr");
}

}  // namespace viewer
