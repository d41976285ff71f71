#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <QString>

#include "viewer/link/CameraDatagram.h"

namespace viewer::link {

// Message kinds of picture fragments. Bit 7 marks the first, bit 6 the final
// fragment; the viewer takes "final" as 0x60 or 0xE0 exactly.
enum class FragmentKind : uint8_t {
    Middle = 0x20,
    Final = 0x60,
    First = 0xA0,
    Single = 0xE0,
};

// The header of one picture fragment datagram, read from a received datagram
// whose framing has been checked.
struct ImageFragmentHeader {
    static constexpr size_t MaxDatagram = kMaxDatagram;
    static constexpr size_t PayloadOffset = 12;
    static constexpr size_t UnpaddedPayload = MaxDatagram - PayloadOffset;  // 980

    uint8_t BlockByte = 0;
    uint8_t Kind = 0;
    uint16_t Number = 0;
    uint32_t FrameId = 0;
    char SizeCode = 0;
    uint8_t AlarmByte = 0;
    size_t Length = 0;         // of the datagram
    size_t PayloadLength = 0;  // what the fragment adds to the picture

    bool IsFirst() const { return (Kind & 0x80) != 0; }
    bool IsFinal() const { return Kind == uint8_t(FragmentKind::Final) || Kind == uint8_t(FragmentKind::Single); }
    bool IsPadded() const { return (BlockByte & Block::PadFlag) != 0; }

    // Nothing when the datagram is not a well-framed picture fragment: its
    // length is not its block count times 32 (at most 992), its kind is not a
    // fragment kind, or its pad count reaches back into the header.
    static std::optional<ImageFragmentHeader> Parse(std::span<const uint8_t> datagram);
};

// What the viewer knows about the connected device that decides whether a
// final fragment's stamp is read and how its overlay line reads. Passed in by
// each owner from its own state.
struct StampDevice {
    static constexpr uint8_t ThirdGenerationModel = 0xA5;

    uint8_t CameraModel = 0;
    bool FourChannelServer = false;
    bool DuskhareAC = false;  // Duskhare camera of model letter "A" or "C"
    bool DuskhareB = false;   // Duskhare camera of model letter "B"

    bool ReadsStamp() const { return CameraModel == ThirdGenerationModel || FourChannelServer || DuskhareAC || DuskhareB; }
};

// The camera's clock, trigger bits, name and video channel that a final
// fragment may carry after the marker A5 A5 A5 A5.
struct ImageStamp {
    static constexpr uint8_t MarkerByte = 0xA5;
    static constexpr size_t MarkerLength = 4;
    static constexpr size_t Size = 41;
    static constexpr size_t NameWidth = 28;

    // year, month, day, weekday, hour, minute, second; BCD
    std::array<uint8_t, 7> Clock{};
    uint8_t TriggerA = 0;
    uint8_t TriggerB = 0;
    uint8_t TriggerC = 0;
    std::string CameraName;  // bytes as the camera sent them
    uint8_t ChannelByte = 0;

    enum class Search { NotFound, Found, RunsPastEnd };
    // Looks for the marker from the first payload byte on; the first match
    // counts. A stamp that does not fit in the datagram behind its marker is
    // reported as RunsPastEnd and nothing of it is read.
    static Search Find(std::span<const uint8_t> datagram, ImageStamp& stamp);
    static ImageStamp Read(std::span<const uint8_t, Size> bytes);

    // "20yy/mm/dd hh:mm:ss", each BCD nibble as its decimal value.
    QString TimeText() const;
    // Whether the time text is a real date and time.
    bool TimeIsValid() const;
    QString Name() const;
    // Counted from 1.
    int Channel() const { return ChannelByte + 1; }
    // Input i is active when bit i of A AND (B XOR NOT C) is set.
    std::array<bool, 8> TriggerInputs() const;
    // The line drawn over the live picture; empty when the time is not valid.
    // `caption` is the main window's caption, which names the camera for the
    // third-generation and "A"/"C" devices.
    QString OverlayText(const StampDevice& device, const QString& caption) const;
};

}  // namespace viewer::link
