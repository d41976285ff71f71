#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QByteArray>

#include "viewer/link/ImageFragment.h"
#include "viewer/link/StoredJpegHeaders.h"
#include "viewer/link/TPic.h"

namespace viewer::link {

// The live picture pull's bookkeeping without a window: the pictures being
// collected (one TPic per frame id, in the order each frame id first
// arrived), the rebuild of a completed one behind its stored header, and
// the picture timer's interval rule.
class LivePictureLoop {
public:
    // A stream whose pictures never complete (lost final fragments, frame
    // ids that change every fragment) would otherwise keep every one of
    // them; beyond this many the oldest goes.
    static constexpr size_t MaxPictures = 16;
    // The login starts the timer at the floor; each time-out lengthens it by
    // a step, each completed picture shortens it by one down to the floor.
    static constexpr int FloorIntervalMs = 800;
    static constexpr int IntervalStepMs = 200;

    explicit LivePictureLoop(std::filesystem::path programFolder);

    struct Filed {
        // A stamp read from a final fragment of a device that sends them.
        std::optional<ImageStamp> Stamp;
        // The picture this fragment completed, else null. It stays in the
        // list until Release().
        const TPic* Completed = nullptr;
    };
    // Files one received fragment datagram (its real length) under its frame
    // id. A datagram that is no well-framed fragment is not filed.
    Filed File(std::span<const uint8_t> datagram, const StampDevice& device);

    // The completed picture behind the stored header of `sizeCode`. Throws
    // JpegHeaderFileError when the header file is missing or too short.
    QByteArray Rebuild(char sizeCode, const TPic& picture) { return m_headers.Rebuild(sizeCode, picture); }

    // Forgets `picture` and every picture whose frame id arrived before it;
    // those that arrived after it stay.
    void Release(const TPic* picture);

    size_t Collecting() const { return m_pictures.size(); }
    // Frame ids in list order.
    std::vector<uint32_t> FrameIds() const;

    static int IntervalAfterPicture(int intervalMs)
    {
        return intervalMs > FloorIntervalMs ? intervalMs - IntervalStepMs : intervalMs;
    }
    static int IntervalAfterTimeout(int intervalMs) { return intervalMs + IntervalStepMs; }

private:
    std::vector<std::unique_ptr<TPic>> m_pictures;
    StoredJpegHeaders m_headers;
};

}  // namespace viewer::link
