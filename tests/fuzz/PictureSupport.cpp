/*
 * Gives the fuzz targets one header set, built on the first call and kept for the run, and a
 * decode step in which a refused picture is a valid outcome but must carry an error text.
 */
#include "tests/fuzz/PictureSupport.h"

#include <filesystem>

#include "common/JpegDecode.h"
#include "common/JpegHeaders.h"
#include "tests/fuzz/FuzzSupport.h"
#include "viewer/link/StoredJpegHeaders.h"

namespace fuzzsupport {

viewer::link::StoredJpegHeaders& StoredHeaders()
{
    static viewer::link::StoredJpegHeaders headers = [] {
        const auto folder = ScratchFolder() / "headers";
        // The folder has to exist before the header files are written into it.
        std::filesystem::create_directories(folder);
        FUZZ_CHECK(common::WriteJpegHeaderFiles(folder));
        return viewer::link::StoredJpegHeaders(folder);
    }();
    return headers;
}

bool Decode(const QByteArray& jpeg)
{
    const auto decoded = common::DecodeJpeg(jpeg);
    if (!decoded.ok()) {
        FUZZ_CHECK(!decoded.Error.isEmpty());
        return false;
    }
    FUZZ_CHECK(decoded.Warnings == 0);
    FUZZ_CHECK(decoded.Image.format() == QImage::Format_RGB888);
    FUZZ_CHECK(decoded.Image.width() <= common::MaxJpegSide && decoded.Image.height() <= common::MaxJpegSide);
    return true;
}

}  // namespace fuzzsupport
