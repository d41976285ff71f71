#include "serialsetup/FrameCollector.h"

#include <algorithm>
#include <cstring>

#include "serialsetup/ImageFrame.h"

namespace serialsetup {

FrameCollector::FrameCollector()
    : m_buffer(std::make_unique_for_overwrite<uint8_t[]>(kMaxFrameSize)),
      m_capacity(kMaxFrameSize),
      m_marker(reinterpret_cast<const uint8_t*>(FrameEndMarker.constData())),
      m_markerSize(size_t(FrameEndMarker.size())),
      m_markerStart(m_marker[0])
{
}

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

FrameCollector::Step FrameCollector::take(const uint8_t* data, size_t size, size_t& used)
{
    uint8_t* buffer = m_buffer.get();
    const size_t capacity = m_capacity;
    size_t length = m_length;
    size_t matched = m_matched;
    Step step = Step::NeedMore;
    for (used = 0; used < size;) {
        if (length >= capacity) {
            // No valid frame is this long: what came is not a frame.
            m_dropped = length;
            length = 0;
            matched = 0;
            step = Step::Overflow;
            break;
        }
        if (matched == 0) {
            // No marker begun: everything up to the next byte that could
            // start one is frame data.
            const size_t span = std::min(size - used, capacity - length);
            const auto* start = static_cast<const uint8_t*>(std::memchr(data + used, m_markerStart, span));
            const size_t run = start ? size_t(start - (data + used)) : span;
            std::memcpy(buffer + length, data + used, run);
            length += run;
            used += run;
            if (!start)
                continue;
        }
        const uint8_t b = data[used++];
        buffer[length] = b;
        // The marker has no part that repeats its start, so a mismatch can
        // only begin a new match with its own first byte.
        if (b == m_marker[matched])
            ++matched;
        else
            matched = b == m_markerStart ? 1 : 0;
        if (matched == m_markerSize) {
            matched = 0;
            step = Step::FrameReady;
            break;
        }
        ++length;
    }
    m_length = length;
    m_matched = matched;
    return step;
}

FrameCollector::Step FrameCollector::collectMore(std::span<const uint8_t> more)
{
    size_t used = 0;
    if (m_next < m_queue.size()) {
        const Step step = take(m_queue.data() + m_next, m_queue.size() - m_next, used);
        m_next += used;
        if (step != Step::NeedMore) {
            append(more);
            return step;
        }
    }
    m_queue.clear();
    m_next = 0;
    const Step step = take(more.data(), more.size(), used);
    if (step != Step::NeedMore)
        m_queue.assign(more.begin() + std::ptrdiff_t(used), more.end());
    return step;
}

std::span<const uint8_t> FrameCollector::frame() const
{
    // m_length is the index of the marker's last byte.
    const size_t before = m_length + 1 >= m_markerSize ? m_length + 1 - m_markerSize : 0;
    return std::span(m_buffer.get(), before);
}

}  // namespace serialsetup
