#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QByteArray>
#include <QString>

#include "viewer/link/StoredJpegHeaders.h"

namespace viewer::link {

class TPic;

// The preview pictures of the dialogs that show a camera's live picture
// beside their settings (colour adjustment, flow control): fragments
// collected by frame id into pictures, a completed one rebuilt behind its
// stored JPEG header.
class PreviewPictureCollector {
public:
    // Lost fragments leave pictures that never complete; beyond this many
    // the oldest goes.
    static constexpr size_t MaxPictures = 8;

    explicit PreviewPictureCollector(std::filesystem::path programFolder);
    ~PreviewPictureCollector();
    PreviewPictureCollector(const PreviewPictureCollector&) = delete;
    PreviewPictureCollector& operator=(const PreviewPictureCollector&) = delete;

    struct Completed {
        QByteArray Jpeg;  // empty when the header could not be put in front
        QString Error;    // why not, naming the header file
    };

    // Files one received datagram (its real length). Nothing unless it
    // completed a picture; the completed picture and every older one are
    // then forgotten, newer ones kept. The header is chosen by the size code
    // of the latest fragment.
    std::optional<Completed> Add(std::span<const uint8_t> datagram);

    size_t Collecting() const { return m_pictures.size(); }

private:
    std::vector<std::unique_ptr<TPic>> m_pictures;  // oldest first
    char m_sizeCode = 0;
    StoredJpegHeaders m_headers;
};

}  // namespace viewer::link
