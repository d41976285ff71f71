#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <QString>

namespace viewer::recording {

// Puts together the pictures a camera sends on its alarm channel. Each
// fragment carries its number alone in byte 2 (1 to 255) and the video
// channel in byte 3; the first one's byte 8 is the picture's size code and
// every payload starts at byte 12. The camera leaves out the picture's
// tables, so a first fragment of a known size code starts the picture with
// the built-in header; a picture of any other code has no tables and cannot
// be decoded.
class AlarmPictureCollector {
public:
    static constexpr size_t SlotCount = 310;
    static constexpr size_t SlotSize = 992;
    static constexpr size_t PayloadOffset = 12;

    enum class Outcome {
        Dropped,    // fragment number 0: it has no slot
        Stored,     // kept; the picture is not complete yet
        Assembled,  // Picture() holds the whole picture
        Discarded,  // the last fragment came but another was missing
    };

    // `datagram` is a fragment whose framing has been checked: its length is
    // its block count times 32, at most SlotSize.
    Outcome Collect(std::span<const uint8_t> datagram);

    // Empties the fragment store: the picture being put together starts
    // over. Picture() is left as it is.
    void Clear();

    // The picture put together by the last Collect that returned Assembled,
    // and nothing of any picture before it: the built-in header (when that
    // picture's first fragment came with a known size code) and every
    // payload, the last one's pad bytes included.
    const std::vector<uint8_t>& Picture() const { return m_picture; }
    // Byte 3 of fragment 1 of the last assembled picture.
    uint8_t ChannelByte() const { return m_channel; }
    // The size code of the last first fragment of a known size, or 0.
    uint8_t SizeCode() const { return m_sizeCode; }
    // "640 x 480", "320 x 240" or "160 x 120"; empty before a known size.
    const QString& SizeText() const { return m_sizeText; }

private:
    bool Assemble();

    std::vector<std::array<uint8_t, SlotSize>> m_slots = std::vector<std::array<uint8_t, SlotSize>>(SlotCount);
    std::array<bool, SlotCount> m_filled{};
    std::array<size_t, SlotCount> m_length{};
    size_t m_lastIndex = 0;
    bool m_withHeader = false;  // the picture being put together
    std::vector<uint8_t> m_picture;
    uint8_t m_channel = 0;
    uint8_t m_sizeCode = 0;
    QString m_sizeText;
};

}  // namespace viewer::recording
