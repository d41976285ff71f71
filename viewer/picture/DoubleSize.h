#pragma once

#include <QImage>

namespace viewer::picture {

// Doubles the width and the height of a 32-bit picture by bilinear
// interpolation, sampling at the pixel centres as a smooth stretch does:
// every output pixel is (9 x nearest + 3 x each of the two next + 1 x the
// diagonal + 8) / 16 in each channel, the edge pixels standing in for those
// beyond. `target` is reused when it already has the doubled size and the
// source's format. Returns false, leaving `target` alone, for an empty
// source or one that is not RGB32 or premultiplied ARGB32.
bool DoubleSize(const QImage& source, QImage& target);

}  // namespace viewer::picture
