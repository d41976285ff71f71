#pragma once

#include <functional>

#include <QDialog>

#include "common/LangFile.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace viewer::mainwindow {

// Asks for a camera's IP address and port when a bookmark is added or
// edited. The caller sets the caption and the edits, shows it modally and
// reads editIP and editPort after OK.
class TformAddSite : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TformAddSite)
public:
    explicit TformAddSite(QWidget* owner);

    // Runs when editIP loses the focus and as the first step of OK.
    void editIPExit();
    void btnOkClick();
    // Only digits and backspace reach editPort: any other character comes
    // back null.
    static void editPortKeyPress(QChar& Key);

    QLabel* labCameraIPAddress;
    QLineEdit* editIP;
    QLabel* Label4;
    QLabel* LabPort;
    QLineEdit* editPort;
    QLabel* labEx;
    QLabel* labPortShould;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    bool InputValid = true;
    // Whether a bookmark has the address and port typed already (the caller
    // knows its list); OK then says so and the dialog stays open.
    std::function<bool(const QString& address, const QString& port)> Exists;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Language text of the refusal of a bookmark that exists; English where
    // the file has none.
    static constexpr int AlreadyListedNumber = 594;
    QString AlreadyListedText() const;
    common::LangFile LangFile_;
};

}  // namespace viewer::mainwindow
