#pragma once

#include <QDialog>

#include "common/LangFile.h"

namespace viewer::panels {

// The sensor adjustment dialog of the single-camera models. The main
// window builds it for each use, with CameraHost and CameraPort set, and
// shows it modally.
class TfrmColorCorr : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmColorCorr)
public:
    explicit TfrmColorCorr(QWidget* owner);

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::panels
