#pragma once

#include <QDialog>

#include "common/LangFile.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class WavePlayer;
}

namespace viewer::mainwindow {

// The PC alarm settings: the wave file and how long it plays. The play time
// is taken over as it is typed; OK stores the file and the choice of the
// check boxes.
class TfrmSetHostAlarm : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmSetHostAlarm)
public:
    // The play time that means "until the user stops it".
    static constexpr int RepeatPlayTime = 10000000;

    TfrmSetHostAlarm(QWidget* owner, platform::WavePlayer& player);

    void btnBrowseClick();
    void btnTestSoundClick();
    void btnOkClick();
    void editWavTimeChange();
    void cbDisableClick();
    void cbRepeatClick();

    QLabel* labFileName;
    QLineEdit* editWavFile;
    QPushButton* btnTestSound;
    QPushButton* btnBrowse;
    QLabel* labPlayTime;
    QLineEdit* editWavTime;
    QLabel* labSec;
    QCheckBox* cbDisable;
    QCheckBox* cbRepeat;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    platform::WavePlayer& Player_;
    common::LangFile LangFile_;
};

}  // namespace viewer::mainwindow
