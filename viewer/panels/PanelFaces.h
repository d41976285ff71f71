#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include "platform/ImageButton.h"

namespace viewer::panels {

// The faces of the skinned panels, drawn here rather than loaded, so the
// panels need no file beside the program. Each panel face has corners in the
// key colour, which the window cuts out of its outline.
inline const QColor kFaceKey(255, 0, 255);

// The decoder panel, 250 x 190: four slider rows over a sunken field and a
// strip for its two buttons.
QImage DecoderPanelFace();
// The channel selector, 104 x 190: four sunken slots for its buttons.
QImage ChannelPanelFace();
// Up, hover and down faces of a picture button; their corners are
// transparent.
platform::ImageButton::Faces ButtonFaces(QSize size);

}  // namespace viewer::panels
