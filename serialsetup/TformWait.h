#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace serialsetup {

// The blink state is shared by every banner of the process: the first tick
// after the program starts shows the empty text.
inline bool WaitBlinkOn = false;

// The banner shown over the first read: a frameless, always-on-top strip
// whose red text blinks every 200 ms. Only its label shows.
class TformWait : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TformWait)
public:
    explicit TformWait(QWidget* owner);

    QLabel* labelWait = nullptr;
    QTimer Timer1;

    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void shapeToText();
};

}  // namespace serialsetup
