#pragma once

#include <QWidget>

#include "common/LangFile.h"
#include "viewer/panels/PtzCommand.h"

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

    // Frames `Command` (bytes 3-7 filled by the caller), wraps it with the
    // supervisor password, keeps the datagram in the main window's
    // StoredCommand for a password retry and sends it through the viewing
    // socket to the camera it points at.
    void SendPtzCommand(PtzCommand Command);

    void ButtonUpClick();
    void ButtonDownClick();
    void ButtonLeftClick();
    void ButtonRightClick();
    void ButtonZoomInClick();
    void ButtonZoomOutClick();
    void ButtonResetClick();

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
    // The speed slider's position, read when a move button is clicked.
    uint8_t speed() const;

    common::LangFile LangFile_;
};

}  // namespace viewer::panels
