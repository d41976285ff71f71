#pragma once

#include <QDialog>

#include "common/LangFile.h"

class QLabel;
class QPushButton;

namespace viewer::panels {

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
    common::LangFile LangFile_;
};

}  // namespace viewer::panels
