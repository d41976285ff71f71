#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QByteArray>

#include "viewer/link/ImageFragment.h"

namespace viewer::link {

// Collects the fragments of one camera picture, ordered by fragment number,
// and writes their JPEG data (without the stored header) into a stream.
class TPic {
public:
    enum class Filing {
        Filed,
        Duplicate,  // its number is already held; the copy held first stays
        Refused,    // malformed, out of range or of another frame
    };
    struct AddResult {
        Filing Result = Filing::Refused;
        // Read from a filed final fragment when the device sends stamps.
        std::optional<ImageStamp> Stamp;
    };

    // The cameras hold a picture in a buffer whose length is an 18-bit
    // number (their serial frames carry it), so no picture exceeds 262,143
    // bytes: 268 fragments of 980. A higher number is no camera's, and
    // taking it would let one datagram claim memory for 64K fragments.
    static constexpr uint16_t MaxFragments = 268;

    explicit TPic(uint32_t frameId);

    // Files a copy of a received fragment datagram (its real length, at most
    // 992 bytes). Refused: a datagram that is not a well-framed fragment of
    // this frame, a number of 0, above MaxFragments or above the picture's
    // count, and a final fragment numbered below a fragment already held. A
    // stamp that runs past the end of its datagram is not read; the
    // fragment is filed all the same.
    AddResult AddFragment(std::span<const uint8_t> datagram, const StampDevice& device);

    // Complete when the final fragment has set the count and every number
    // from 1 to the count is held exactly once. A duplicate can never stand
    // in for a missing fragment.
    bool IsComplete() const;

    // Appends the payload of every filed fragment in number order.
    void WriteToStream(QByteArray& stream) const;
    size_t PayloadSize() const;

    uint32_t FrameId() const { return m_frameId; }
    // 0 until the final fragment is filed, then its number.
    int32_t Count() const { return m_count; }
    size_t FragmentCount() const { return m_fragments.size(); }

private:
    struct Fragment {
        uint16_t Number = 0;
        size_t PayloadLength = 0;
        // The whole datagram is copied at once, so the receive buffer can be
        // reused for the next datagram.
        std::array<uint8_t, ImageFragmentHeader::MaxDatagram> Bytes{};
    };

    std::vector<std::unique_ptr<Fragment>> m_fragments;  // ascending numbers, each once
    int32_t m_count = 0;
    uint32_t m_frameId;
};

}  // namespace viewer::link
