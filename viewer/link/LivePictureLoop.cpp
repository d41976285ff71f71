/*
 * Sorts incoming fragments into pictures by frame id and reports a picture once it is complete.
 * The pictures stand in order of first arrival, and the list owns them. A pointer handed out in
 * Completed therefore holds only until Release drops that picture or a later File pushes it out.
 */
#include "viewer/link/LivePictureLoop.h"

#include <algorithm>

namespace viewer::link {

LivePictureLoop::LivePictureLoop(std::filesystem::path programFolder) : m_headers(std::move(programFolder)) {}

LivePictureLoop::Filed LivePictureLoop::File(std::span<const uint8_t> datagram, const StampDevice& device)
{
    Filed filed;
    const auto header = ImageFragmentHeader::Parse(datagram);
    if (!header)
        return filed;
    auto it = std::find_if(m_pictures.begin(), m_pictures.end(),
                           [&](const auto& p) { return p->FrameId() == header->FrameId; });
    if (it == m_pictures.end()) {
        // Makes room by dropping the picture that arrived first, complete or not.
        if (m_pictures.size() >= MaxPictures)
            m_pictures.erase(m_pictures.begin());
        m_pictures.push_back(std::make_unique<TPic>(header->FrameId));
        it = m_pictures.end() - 1;
    }
    TPic& picture = **it;
    const TPic::AddResult added = picture.AddFragment(datagram, device);
    filed.Stamp = added.Stamp;
    // A fragment that was not filed reports no completion, even if its picture is already whole.
    if (added.Result == TPic::Filing::Filed && picture.IsComplete())
        filed.Completed = &picture;
    return filed;
}

void LivePictureLoop::Release(const TPic* picture)
{
    const auto it = std::find_if(m_pictures.begin(), m_pictures.end(),
                                 [&](const auto& p) { return p.get() == picture; });
    // Older pictures go too: releasing the second of three leaves only the third. An unknown
    // pointer changes nothing.
    if (it != m_pictures.end())
        m_pictures.erase(m_pictures.begin(), it + 1);
}

std::vector<uint32_t> LivePictureLoop::FrameIds() const
{
    std::vector<uint32_t> ids;
    for (const auto& p : m_pictures)
        ids.push_back(p->FrameId());
    return ids;
}

}  // namespace viewer::link
