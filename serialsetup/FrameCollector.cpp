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

FrameCollector::Step FrameCollector::take(const uint8_t* data, size_t size, size_t& used)
{
    const uint8_t* marker = markerBytes();
    const size_t markerSize = size_t(FrameEndMarker.size());
    uint8_t* buffer = m_buffer.data();
    const size_t capacity = m_buffer.size();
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
        const uint8_t b = data[used++];
        buffer[length] = b;
        // The marker has no part that repeats its start, so a mismatch can
        // only begin a new match with its own first byte.
        if (b == marker[matched])
            ++matched;
        else
            matched = b == marker[0] ? 1 : 0;
        if (matched == markerSize) {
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

FrameCollector::Step FrameCollector::collect(std::span<const uint8_t> more)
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
    const size_t before = m_length + 1 >= size_t(FrameEndMarker.size()) ? m_length + 1 - size_t(FrameEndMarker.size()) : 0;
    return std::span(m_buffer.data(), before);
}

}  // namespace serialsetup
