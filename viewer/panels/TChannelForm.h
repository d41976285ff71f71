#pragma once

#include <array>
#include <cstdint>

#include <QWidget>

#include "common/LangFile.h"

class QToolButton;

namespace viewer::panels {

// The channel selector of a video server: four buttons that choose which
// video input the camera sends. It owns no socket; it sends through the main
// window's viewing socket.
class TChannelForm : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TChannelForm)
public:
    explicit TChannelForm(QWidget* parent = nullptr);

    // The one click handler of the four buttons. It reads which button is
    // down and ignores Sender; callers other than the buttons set one down
    // first.
    void Channel1fcImageBtnClick(QObject* Sender);

    // The camera's code of each button: inputs 1 to 4 are 2, 3, 0, 1.
    static constexpr std::array<uint8_t, 4> ChannelCodes{2, 3, 0, 1};
    // The code of the first button down; 0 when none is.
    uint8_t DownChannelCode() const;
    // All four up, then `index` (0 to 3) down; any other index leaves all up.
    void SetChannelDown(int index);

    QToolButton* Channel1fcImageBtn;
    QToolButton* Channel2fcImageBtn;
    QToolButton* Channel3fcImageBtn;
    QToolButton* Channel4fcImageBtn;
    std::array<QToolButton*, 4> ChannelButtons;

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::panels
