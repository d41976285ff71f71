// The Y-data display path for one 320 x 240 camera picture (own scan
// decoder, colour conversion, two-times enlargement, an RGB image ready to
// paint) against libjpeg-turbo decoding the same picture to RGB plus Qt's
// smooth scaling to 640 x 480, measured in the same run. The last line is
// the time of the own path over the reference's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QGuiApplication>

#include "bench/PlainJpegDecode.h"
#include "common/JpegDecode.h"
#include "tests/support/CameraPictures.h"
#include "viewer/panels/YDataPicture.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);

    std::vector<QByteArray> pictures;
    for (int seed = 0; seed < 4; ++seed)
        pictures.push_back(testsupport::EncodeCameraPicture('0', seed).Jpeg);

    viewer::panels::YDataPicture display;
    size_t next = 0;
    const double ours = bench::bestSecondsPerCall([&] {
        const QByteArray& jpeg = pictures[next++ % pictures.size()];
        const QImage image = display.Show(
            {reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size())}, '0');
        if (image.size() != QSize(640, 480))
            std::abort();
    });
    next = 0;
    const double theirs = bench::bestSecondsPerCall([&] {
        const QByteArray& jpeg = pictures[next++ % pictures.size()];
        const common::JpegDecodeResult decoded = common::DecodeJpeg(jpeg);
        if (!decoded.ok())
            std::abort();
        const QImage image = decoded.Image.scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.size() != QSize(640, 480))
            std::abort();
    });
    std::printf("320 x 240 to 640 x 480, best of 5 rounds\n");
    std::printf("Y-data display        %8.3f ms per picture\n", ours * 1e3);
    std::printf("libjpeg-turbo + Qt    %8.3f ms per picture\n", theirs * 1e3);
    std::printf("ratio %.2f\n", ours / theirs);
    return 0;
}
