#pragma once

#include <QWidget>

#include "common/LangFile.h"

class QLabel;
class QPushButton;
class QSlider;

namespace viewer::panels {

// The pan/tilt/zoom panel of a Duskhare camera. The main window docks it,
// shows it when the camera reports its model and closes it when another
// camera is chosen.
class TFormDuskhare : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TFormDuskhare)
public:
    explicit TFormDuskhare(QWidget* parent = nullptr);

    QPushButton* ButtonUp;
    QPushButton* ButtonDown;
    QPushButton* ButtonLeft;
    QPushButton* ButtonRight;
    QPushButton* ButtonZoomIn;
    QPushButton* ButtonZoomOut;
    QPushButton* ButtonReset;
    QSlider* TrackBar1;  // speed, 0 (one shot) to 3
    QLabel* Label5;
    QLabel* Label1;
    QLabel* Label4;
    QLabel* Label2;
    QLabel* Label3;

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::panels
