#include "serialsetup/FrameCollector.h"

#include "serialsetup/ImageFrame.h"

namespace serialsetup {

namespace {

const uint8_t* markerBytes()
{
    return reinterpret_cast<const uint8_t*>(FrameEndMarker.constData());
}

}  // namespace

FrameCollector::FrameCollector() : m_buffer(kMaxFrameSize) {}

void FrameCollector::append(std::span<const uint8_t> bytes)
{
    if (m_next > 0) {
        m_queue.erase(m_queue.begin(), m_queue.begin() + std::ptrdiff_t(m_next));
        m_next = 0;
    }
    m_queue.insert(m_queue.end(), bytes.begin(), bytes.end());
}

void FrameCollector::dropQueued()
{
    m_queue.clear();
    m_next = 0;
}

FrameCollector::Step FrameCollector::collect()
{
    const uint8_t* marker = markerBytes();
    const size_t markerSize = size_t(FrameEndMarker.size());
    while (m_next < m_queue.size()) {
        if (m_length >= m_buffer.size()) {
            // No valid frame is this long: what came is not a frame.
            m_dropped = m_length;
            m_length = 0;
            m_matched = 0;
            return Step::Overflow;
        }
        const uint8_t b = m_queue[m_next++];
        m_buffer[m_length] = b;
        // The marker has no part that repeats its start, so a mismatch can
        // only begin a new match with its own first byte.
        if (b == marker[m_matched])
            ++m_matched;
        else
            m_matched = b == marker[0] ? 1 : 0;
        if (m_matched == markerSize) {
            m_matched = 0;
            if (m_next == m_queue.size()) {
                m_queue.clear();
                m_next = 0;
            }
            return Step::FrameReady;
        }
        ++m_length;
    }
    m_queue.clear();
    m_next = 0;
    return Step::NeedMore;
}

std::span<const uint8_t> FrameCollector::frame() const
{
    // m_length is the index of the marker's last byte.
    const size_t before = m_length + 1 >= size_t(FrameEndMarker.size()) ? m_length + 1 - size_t(FrameEndMarker.size()) : 0;
    return std::span(m_buffer.data(), before);
}

}  // namespace serialsetup
