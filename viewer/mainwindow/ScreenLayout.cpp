/*
 * Works out the main window's size in two steps. LayoutFor picks a fixed layout, with an outer
 * window size, from the picture size code and the screen size; ClientSizeFor takes the frame that
 * FrameMargins reports off an outer size. The functions keep no state.
 */
#include "viewer/mainwindow/ScreenLayout.h"

#include <algorithm>

#include <QWidget>

namespace viewer::mainwindow {

std::optional<ScreenLayout> LayoutFor(bool normalScreenSize, char sizeCode, bool extraToolButtons)
{
    const int narrow = extraToolButtons ? 410 : 328;
    const ScreenLayout large{true, {648, 770}, {640, 480}, {0, 0, 640, 480}, 560, 200};
    auto small = [&](QRect image, int height = 550) {
        return ScreenLayout{false, {narrow, height}, {320, 240}, image, 226, 80};
    };
    switch (sizeCode) {
    case '0':
    case 'A':
        return normalScreenSize ? small({0, 0, 320, 240}) : large;
    case '1':
    case 'B':
        // Doubling 160 x 120 just fills the 320 x 240 panel, so X2 needs no larger window here. At
        // X1 the picture is centred: (320 - 160) / 2 = 80 and (240 - 120) / 2 = 60.
        return normalScreenSize ? small({80, 60, 160, 120}) : small({0, 0, 320, 240});
    case '2':
        return normalScreenSize ? small({100, 72, 120, 96}) : small({40, 24, 240, 192}, 495);
    case '@': {
        ScreenLayout layout = large;
        // The doubled layout keeps the small window's status panel.
        if (!normalScreenSize)
            layout.StatusPanel = 226;
        return layout;
    }
    default:
        return std::nullopt;
    }
}

QMargins FrameMargins(const QWidget& window)
{
    if (window.windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    const QMargins framed(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                          outer.bottom() - inner.bottom());
    return framed.isNull() ? kFrameBeforeFraming : framed;
}

QSize ClientSizeFor(QSize outer, const QMargins& frame, const QRect& available)
{
    // An invalid area sets no limit. With outer 648 x 770, margins 1, 20, 1, 5 and 740 available,
    // the inside is 646 x 715.
    const int height = available.isValid() ? std::min(outer.height(), available.height()) : outer.height();
    return {outer.width() - frame.left() - frame.right(), height - frame.top() - frame.bottom()};
}

}  // namespace viewer::mainwindow
