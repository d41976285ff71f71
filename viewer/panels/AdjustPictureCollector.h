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
}

namespace viewer::panels {

// The preview pictures of the colour-adjustment dialogs: fragments collected
// by frame id into pictures, a completed one rebuilt behind its stored JPEG
// header.
class AdjustPictureCollector {
public:
    // Lost fragments leave pictures that never complete; beyond this many
    // the oldest goes.
    static constexpr size_t MaxPictures = 8;

    explicit AdjustPictureCollector(std::filesystem::path programFolder);
    ~AdjustPictureCollector();
    AdjustPictureCollector(const AdjustPictureCollector&) = delete;
    AdjustPictureCollector& operator=(const AdjustPictureCollector&) = delete;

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
    std::vector<std::unique_ptr<link::TPic>> m_pictures;  // oldest first
    char m_sizeCode = 0;
    link::StoredJpegHeaders m_headers;
};

}  // namespace viewer::panels
