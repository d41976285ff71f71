#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/ComPort.h"

namespace serialsetup {

// Collects picture frames from the bytes of the serial port's data events.
// Bytes go into the frame buffer and through the end-marker matcher, whose
// progress lasts from one event to the next, so a marker split over two
// events is still found. Collecting stops right behind a completed marker:
// the bytes after it stay queued for the next call, as the next frame's
// start.
//
// A port may report every byte as an event of its own, so a call costs
// little: nothing is allocated or copied beyond the bytes themselves, and a
// lone byte that neither continues nor starts a marker is stored inline.
class FrameCollector {
public:
    enum class Step {
        NeedMore,     // the queue is used up without a complete frame
        FrameReady,   // frame() holds the frame up to its marker
        Overflow,     // more bytes than any valid frame without a marker:
                      // they were dropped and collecting starts afresh; a
                      // window counts it as a frame it cannot show
    };

    FrameCollector();

    // The queue holds at most what the port's buffer holds: a window takes
    // no more than room() bytes from the port, and the rest waits there (the
    // line's flow control then holds the camera). A camera sending end
    // markers alone would otherwise grow it by a data event's bytes for each
    // marker taken.
    static constexpr size_t kQueueLimit = size_t(platform::ComPort::kBufferSize);
    size_t room() const { return kQueueLimit - std::min(kQueueLimit, queued()); }

    // Queues the bytes of one data event.
    void append(std::span<const uint8_t> bytes);
    // Works through the queue, then `more` (the bytes of a data event),
    // until a frame completes, the buffer would overflow, or every byte is
    // taken. What it leaves of `more` is queued.
    Step collect(std::span<const uint8_t> more = {})
    {
        if (more.size() == 1 && m_matched == 0 && m_next == m_queue.size() && m_length < m_capacity
            && more[0] != m_markerStart) {
            m_buffer[m_length++] = more[0];
            return Step::NeedMore;
        }
        return collectMore(more);
    }

    // A new request was sent: the next frame fills the buffer from its start.
    void startFrame() { m_length = 0; }
    // Drops the queued bytes (the port's input was flushed).
    void dropQueued();

    // Bytes stored since the last request: with a complete frame, the index
    // of the marker's last byte, i.e. the frame and three marker bytes.
    int length() const { return int(m_length); }
    // After FrameReady: the frame's bytes before its end marker.
    std::span<const uint8_t> frame() const;
    // After Overflow: how many bytes were dropped.
    size_t dropped() const { return m_dropped; }
    size_t queued() const { return m_queue.size() - m_next; }

private:
    Step collectMore(std::span<const uint8_t> more);
    // Takes bytes from `data` while no frame completes; `used` says how many.
    Step take(const uint8_t* data, size_t size, size_t& used);

    std::unique_ptr<uint8_t[]> m_buffer;  // sized for the largest valid frame
    size_t m_capacity;
    size_t m_length = 0;
    size_t m_matched = 0;  // marker bytes seen in a row
    const uint8_t* m_marker;
    size_t m_markerSize;
    uint8_t m_markerStart;
    size_t m_dropped = 0;
    std::vector<uint8_t> m_queue;
    size_t m_next = 0;  // first queued byte not yet collected
};

}  // namespace serialsetup
