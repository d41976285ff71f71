#include "viewer/recording/AlarmPictureCollector.h"

#include <algorithm>

#include "common/JpegHeaders.h"

namespace viewer::recording {

namespace {
constexpr uint8_t kMiddle = 0x20;
constexpr uint8_t kLast = 0x60;
constexpr uint8_t kFirst = 0xA0;
constexpr uint8_t kSingle = 0xE0;
}  // namespace

void AlarmPictureCollector::Clear()
{
    m_filled.fill(false);
    m_withHeader = false;
}

AlarmPictureCollector::Outcome AlarmPictureCollector::Collect(std::span<const uint8_t> datagram)
{
    if (datagram.size() <= PayloadOffset || datagram.size() > SlotSize)
        return Outcome::Dropped;
    const uint8_t kind = datagram[1];
    const uint8_t number = datagram[2];
    if (number == 0)
        return Outcome::Dropped;
    const size_t slot = number - 1u;

    if (kind == kFirst || kind == kSingle) {
        Clear();
        switch (datagram[8]) {
        case '@':
            m_sizeText = "640 x 480";
            break;
        case 'A':
            m_sizeText = "320 x 240";
            break;
        case 'B':
            m_sizeText = "160 x 120";
            break;
        default:
            break;
        }
        if (datagram[8] == '@' || datagram[8] == 'A' || datagram[8] == 'B') {
            m_sizeCode = datagram[8];
            m_withHeader = true;
        }
    } else if (kind != kMiddle && kind != kLast) {
        return Outcome::Dropped;
    }

    auto& stored = m_slots[slot];
    stored.fill(0);
    std::copy(datagram.begin(), datagram.end(), stored.begin());
    m_filled[slot] = true;
    m_length[slot] = datagram.size();

    if (kind != kLast && kind != kSingle)
        return Outcome::Stored;
    m_lastIndex = slot;
    for (size_t i = 1; i <= m_lastIndex; ++i) {
        if (!m_filled[i])
            return Outcome::Stored;
    }
    return Assemble() ? Outcome::Assembled : Outcome::Discarded;
}

bool AlarmPictureCollector::Assemble()
{
    for (size_t i = 0; i <= m_lastIndex; ++i) {
        if (!m_filled[i]) {
            Clear();
            return false;
        }
    }
    // A picture whose first fragment was lost and whose fragment 1 came as
    // another kind has no header; it must not keep the last picture's bytes.
    m_picture.clear();
    if (m_withHeader) {
        const auto& header = common::BuiltInJpegHeader();
        m_picture.assign(header.begin(), header.end());
    }
    for (size_t i = 0; i <= m_lastIndex; ++i) {
        const auto& stored = m_slots[i];
        // Every fragment but the last carries a full payload; the last one
        // as much as its blocks hold, its pad bytes with it.
        const size_t length = i == m_lastIndex ? m_length[i] - PayloadOffset : SlotSize - PayloadOffset;
        m_picture.insert(m_picture.end(), stored.begin() + PayloadOffset, stored.begin() + PayloadOffset + length);
    }
    m_channel = m_slots[0][3];
    Clear();
    return true;
}

}  // namespace viewer::recording
