#include "serialsetup/DecodeFrame.h"

#include <vector>

#include <QFont>
#include <QPainter>

#include "common/JpegDecode.h"
#include "common/JpegHeaders.h"
#include "serialsetup/ImageFrame.h"

namespace serialsetup {

namespace {

constexpr QSize kPictureArea{640, 480};
constexpr int kStampRise = 15;
// Tall enough for one line of text inside the band above the bottom edge.
constexpr int kStampPixelSize = 12;

}  // namespace

void DrawTimeStamp(QImage& picture, const QString& text, int y)
{
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(kStampPixelSize);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(QPoint(0, y + painter.fontMetrics().ascent()), text);
}

DecodedFrame DecodeFrame(std::span<const uint8_t> bytes, uint8_t requestCode, QSize lastSize)
{
    DecodedFrame out;
    out.Size = lastSize;
    if (!PictureSizeOf(requestCode).isValid())
        return out;
    const ImageFrame frame(bytes);
    if (!frame.hasToken()) {
        out.Result = DecodedFrame::Outcome::WrongToken;
        return out;
    }
    out.Result = DecodedFrame::Outcome::NoPicture;
    if (const auto code = frame.sizeCode(); code && PictureSizeOf(*code).isValid())
        out.Size = PictureSizeOf(*code);
    if (out.Size.isValid())
        out.Placement = QPoint((kPictureArea.width() - out.Size.width()) / 2,
                               (kPictureArea.height() - out.Size.height()) / 2);
    out.Marked = frame.marked();
    const auto payload = frame.payload();
    const auto stamp = frame.timeStamp();
    if (!payload || !stamp)
        return out;

    const auto& header = common::BuiltInJpegHeader();
    std::vector<uint8_t> jpeg;
    jpeg.reserve(header.size() + payload->size());
    jpeg.insert(jpeg.end(), header.begin(), header.end());
    jpeg.insert(jpeg.end(), payload->begin(), payload->end());
    // Straight into the screen's pixel layout: the stamp is drawn and the
    // picture shown without a conversion.
    QImage picture;
    if (!common::DecodeJpegInto(jpeg, picture, &out.Error)) {
        out.Result = DecodedFrame::Outcome::Undecodable;
        return out;
    }
    out.StampText = TimeStampText(*stamp);
    // Before any known size the text sits above the picture, out of sight.
    const int height = out.Size.isValid() ? out.Size.height() : 0;
    DrawTimeStamp(picture, out.StampText, height - kStampRise);
    out.Picture = std::move(picture);
    out.Result = DecodedFrame::Outcome::Picture;
    return out;
}

}  // namespace serialsetup
