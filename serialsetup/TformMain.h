#pragma once

#include <QMainWindow>

#include "platform/ComPort.h"

namespace serialsetup {

// The utility's main window. It owns the one serial port and, when first
// shown, has the user choose the port; any end of that dialog but OK ends the
// program.
class TformMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TformMain(QWidget* parent = nullptr);
    ~TformMain() override;

    platform::ComPort ApdComPort1;

    // The program's exit status: nonzero when no rate answered.
    int exitCode() const { return m_exitCode; }

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
    int m_exitCode = 0;
};

}  // namespace serialsetup
