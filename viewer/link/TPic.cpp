/*
 * Assembles one picture from fragments that may arrive in any order. AddFragment checks a datagram
 * and inserts a copy at its sorted place in m_fragments; a final fragment also sets m_count.
 * IsComplete compares the two, and WriteToStream relies on the sorting to join the payloads front
 * to back.
 */
#include "viewer/link/TPic.h"

#include <algorithm>
#include <cstring>

namespace viewer::link {

TPic::TPic(uint32_t frameId)
    : m_frameId(frameId)
{
}

TPic::AddResult TPic::AddFragment(std::span<const uint8_t> datagram, const StampDevice& device)
{
    // Result starts as Refused, so a return before it is set leaves the picture unchanged.
    AddResult result;
    const auto header = ImageFragmentHeader::Parse(datagram);
    if (!header || header->FrameId != m_frameId || header->Number == 0 || header->Number > MaxFragments)
        return result;
    const uint16_t number = header->Number;
    if (m_count != 0 && number > m_count)
        return result;

    // The position found serves both the duplicate test and the insert below, so nothing may
    // change m_fragments in between.
    const auto at = std::lower_bound(m_fragments.begin(), m_fragments.end(), number,
                                     [](const auto& f, uint16_t n) { return f->Number < n; });
    if (at != m_fragments.end() && (*at)->Number == number) {
        result.Result = Filing::Duplicate;
        return result;
    }
    if (header->IsFinal()) {
        if (!m_fragments.empty() && m_fragments.back()->Number > number)
            return result;
        if (device.ReadsStamp()) {
            ImageStamp stamp;
            switch (ImageStamp::Find(datagram, stamp)) {
            case ImageStamp::Search::Found:
                result.Stamp = std::move(stamp);
                break;
            case ImageStamp::Search::RunsPastEnd:
                // The picture is whole without it; only the overlay line
                // and the trigger bits go missing.
            case ImageStamp::Search::NotFound:
                break;
            }
        }
        // The checks above let this be set only once. If 5 is final while 1, 2 and 4 are held, the
        // count is 5 but four fragments are stored, so the picture still waits for 3.
        m_count = number;
    }

    auto fragment = std::make_unique<Fragment>();
    fragment->Number = number;
    fragment->PayloadLength = header->PayloadLength;
    std::memcpy(fragment->Bytes.data(), datagram.data(), datagram.size());
    m_fragments.insert(at, std::move(fragment));
    result.Result = Filing::Filed;
    return result;
}

bool TPic::IsComplete() const
{
    // Numbers are held once each, sorted and never above the count, so
    // holding `count` of them means holding 1 to count.
    return m_count > 0 && m_fragments.size() == size_t(m_count) && m_fragments.back()->Number == m_count;
}

size_t TPic::PayloadSize() const
{
    size_t size = 0;
    for (const auto& f : m_fragments)
        size += f->PayloadLength;
    return size;
}

void TPic::WriteToStream(QByteArray& stream) const
{
    // Existing content of the stream stays in front. Completeness is not checked here: a missing
    // fragment's neighbours would be joined without a gap.
    stream.reserve(stream.size() + qsizetype(PayloadSize()));
    for (const auto& f : m_fragments)
        stream.append(reinterpret_cast<const char*>(f->Bytes.data() + ImageFragmentHeader::PayloadOffset),
                      qsizetype(f->PayloadLength));
}

}  // namespace viewer::link
