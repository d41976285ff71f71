#pragma once

#include <QDialog>

#include "viewer/link/LangFile.h"

class QLabel;
class QPushButton;

namespace viewer {

// The About window. The main window's About command shows the version in a
// message box instead, so nothing opens this one.
class TFormAbout : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TFormAbout)
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    QLabel* labVersion;
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    LangFile LangFile_;
};

}  // namespace viewer
