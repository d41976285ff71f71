#pragma once

#include <array>
#include <cstdint>

#include "common/LangFile.h"
#include "platform/SkinnedForm.h"

class QTimer;

namespace platform {
class ImageButton;
}

namespace viewer::panels {

// The channel selector of a video server: four buttons that choose which
// video input the camera sends. It owns no socket; it sends through the main
// window's viewing socket.
class TChannelForm : public platform::SkinnedForm {
    Q_OBJECT
    Q_DISABLE_COPY(TChannelForm)
public:
    explicit TChannelForm(QWidget* parent = nullptr);

    // The one click handler of the four buttons. It reads which button is
    // down and ignores Sender; callers other than the buttons set one down
    // first.
    void Channel1fcImageBtnClick(QObject* Sender);
    // Half a second after a channel change, while the decoder panel is
    // visible: the decoder panel reads the new input's settings.
    void timerDecoderReadTimer();

    // The camera's code of each button: inputs 1 to 4 are 2, 3, 0, 1.
    static constexpr std::array<uint8_t, 4> ChannelCodes{2, 3, 0, 1};
    // The code of the first button down; 0 when none is.
    uint8_t DownChannelCode() const;
    // All four up, then `index` (0 to 3) down; any other index leaves all up.
    void SetChannelDown(int index);
    // All four up, then the button of the camera's channel `code` down; a
    // code of no button leaves all up.
    void SetChannelCodeDown(uint8_t code);

    platform::ImageButton* Channel1fcImageBtn;
    platform::ImageButton* Channel2fcImageBtn;
    platform::ImageButton* Channel3fcImageBtn;
    platform::ImageButton* Channel4fcImageBtn;
    std::array<platform::ImageButton*, 4> ChannelButtons;
    QTimer* timerDecoderRead;

private:
    common::LangFile LangFile_;
};

}  // namespace viewer::panels
