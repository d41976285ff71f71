#pragma once

#include <QDialog>

#include "common/LangFile.h"

namespace viewer::panels {

// The four-input decoder adjustment dialog of model 0xA6 cameras. The main
// window builds it for each use, with CameraHost and CameraPort set, and
// shows it modally.
class TfrmColorCorrVormis : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmColorCorrVormis)
public:
    explicit TfrmColorCorrVormis(QWidget* owner);

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::panels
