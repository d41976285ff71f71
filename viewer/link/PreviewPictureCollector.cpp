/*
 * Collects image fragments into one picture per frame id, in order of each id's first arrival, and
 * hands back the JPEG or the header file's error text once a picture completes.
 */
#include "viewer/link/PreviewPictureCollector.h"

#include <algorithm>

#include "viewer/link/ImageFragment.h"
#include "viewer/link/TPic.h"

namespace viewer::link {

PreviewPictureCollector::PreviewPictureCollector(std::filesystem::path programFolder)
    : m_headers(std::move(programFolder))
{
}

PreviewPictureCollector::~PreviewPictureCollector() = default;

std::optional<PreviewPictureCollector::Completed> PreviewPictureCollector::Add(std::span<const uint8_t> datagram)
{
    const auto header = ImageFragmentHeader::Parse(datagram);
    if (!header)
        return std::nullopt;
    m_sizeCode = header->SizeCode;

    auto at = std::find_if(m_pictures.begin(), m_pictures.end(),
                           [&](const auto& p) { return p->FrameId() == header->FrameId; });
    if (at == m_pictures.end()) {
        // The erase invalidates `at`, which is set anew after the push.
        if (m_pictures.size() == MaxPictures)
            m_pictures.erase(m_pictures.begin());
        m_pictures.push_back(std::make_unique<TPic>(header->FrameId));
        at = m_pictures.end() - 1;
    }
    // The stamp is the main window's business; these dialogs do not read it.
    (*at)->AddFragment(datagram, link::StampDevice{});
    if (!(*at)->IsComplete())
        return std::nullopt;

    Completed done;
    try {
        done.Jpeg = m_headers.Rebuild(m_sizeCode, **at);
    } catch (const link::JpegHeaderFileError& e) {
        done.Error = QString::fromStdString(e.what());
    }
    // This must follow the rebuild, which reads the picture through `at`. With ids 5, 6, 7 listed
    // and 6 complete, 5 and 6 go and 7 stays, even when the header failed.
    m_pictures.erase(m_pictures.begin(), at + 1);
    return done;
}

}  // namespace viewer::link
