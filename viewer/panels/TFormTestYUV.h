#pragma once

#include <cstdint>
#include <span>

#include <QWidget>

#include "common/LangFile.h"

class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace viewer::panels {

// The luma test window. Nothing shows it, so in the running program it only
// holds the colour and style that the main window draws its region
// rectangle with.
class TFormTestYUV : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TFormTestYUV)
public:
    explicit TFormTestYUV(QWidget* parent = nullptr);

    // Takes a Y-data datagram (byte 0 of 0xC0 or more); ignored while the
    // window is hidden.
    void AddYPacket(std::span<const uint8_t> datagram);
    // The Y-data datagrams taken while shown.
    uint64_t PacketCount = 0;

    QListWidget* Memo1;
    QGroupBox* GroupBoxColor;
    QRadioButton* RadioButtonBlack;
    QRadioButton* RadioButtonWhite;
    QRadioButton* RadioButtonRed;
    QGroupBox* GroupBox1;
    QRadioButton* RadioButtonClear;
    QRadioButton* RadioButtonCross;
    QRadioButton* RadioButtonDiagCross;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::panels
