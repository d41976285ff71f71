#pragma once

#include <vector>

#include <QDialog>
#include <QStringList>

#include "serialsetup/PortList.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace platform {
class ComPort;
}

namespace serialsetup {

// The port dialog: the user picks the port, OK finds the camera's rate by
// probing from 115200 down. Accepted means the port is open at the rate that
// answered. When no rate answers, or Cancel comes during the search, the
// program is told to end.
class TdlgComSetup : public QDialog {
    Q_OBJECT
public:
    // `named`: devices the user named at start, listed first.
    TdlgComSetup(QWidget* owner, platform::ComPort& port, const QStringList& named = {});

    // True when the search went down to the last rate without an answer.
    bool noRateAnswered() const { return m_noRateAnswered; }

    QComboBox* cbComNumber = nullptr;
    QLabel* labelPort = nullptr;
    QLabel* labelError = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bCancel = nullptr;

    void bOkClick();
    void bCancelClick();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    QString selectedDevice() const;
    void endProgram();

    platform::ComPort& m_port;
    std::vector<PortEntry> m_entries;
    bool CancelRequested = false;
    bool m_detecting = false;
    bool m_noRateAnswered = false;
};

}  // namespace serialsetup
