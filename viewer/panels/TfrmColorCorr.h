#pragma once

#include <QDialog>

#include "viewer/link/LangFile.h"

namespace viewer {

// The sensor adjustment dialog of the single-camera models. The main
// window builds it for each use, with CameraHost and CameraPort set, and
// shows it modally.
class TfrmColorCorr : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmColorCorr)
public:
    explicit TfrmColorCorr(QWidget* owner);

private:
    LangFile LangFile_;
};

}  // namespace viewer
