/*
 * Encodes a short moving scene once, in the constructor, then hands the pictures out in rotation
 * as fragment datagrams. Next takes a fresh id under the mutex and IndexOf turns an id back into a
 * picture, so JpegOf can find what was sent without a log of it.
 */
#include "tests/support/LivePictureSource.h"


namespace testsupport {

namespace {

// The test scene with a bright bar crossing it, so that a viewer showing
// the pictures in turn shows movement.
QImage SceneFrame(QSize size, int frame, int frames)
{
    QImage image = TestPattern(size, 0);
    const int bar = std::max(4, size.width() / 16);
    // The left edge runs from 0 to the last position that fits: at width 640 with 8 frames the bar
    // is 40 wide and x goes 0, 85, 171 and so on up to 600. The max keeps a single frame from
    // dividing by zero.
    const int x = (size.width() - bar) * frame / std::max(1, frames - 1);
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int i = x; i < x + bar && i < size.width(); ++i) {
            line[3 * i] = 255;
            line[3 * i + 1] = 255;
            line[3 * i + 2] = 255;
        }
    }
    return image;
}

}  // namespace

LivePictureSource::LivePictureSource() : LivePictureSource(Options{}) {}

LivePictureSource::LivePictureSource(Options options) : m_options(std::move(options))
{
    const QSize size = CameraPictureSize(m_options.SizeCode);
    for (int i = 0; i < m_options.Frames; ++i)
        m_pictures.push_back(EncodeCameraPicture(m_options.SizeCode, SceneFrame(size, i, m_options.Frames)));
}

std::vector<Bytes> LivePictureSource::Next()
{
    std::lock_guard lock(m_mutex);
    // Ids start at 1, which leaves 0 to mean that nothing was sent.
    const uint32_t id = ++m_frameId;
    const size_t index = IndexOf(id);
    FragmentOptions options;
    options.FrameId = id;
    if (m_options.Stamped) {
        StampFields stamp = m_options.Stamp;
        if (m_options.RotateChannels)
            stamp.ChannelByte = uint8_t((id - 1) % 4);
        options.Stamp = MakeStamp(stamp);
    }
    auto fragments = SplitIntoFragments(m_pictures[index], options);
    if (m_options.Shuffle)
        fragments = Shuffled(std::move(fragments), id);
    std::vector<Bytes> out;
    for (const QByteArray& f : fragments)
        out.emplace_back(f.begin(), f.end());
    return out;
}

void LivePictureSource::Serve(FakeCamera& camera)
{
    // The callback holds a bare pointer to this source, which must outlive the camera's use of it.
    camera.answerPictures([this] { return Next(); });
}

QByteArray LivePictureSource::JpegOf(uint32_t frameId) const
{
    std::lock_guard lock(m_mutex);
    return frameId == 0 || frameId > m_frameId ? QByteArray() : m_pictures[IndexOf(frameId)].Jpeg;
}

uint32_t LivePictureSource::LastFrameId() const
{
    std::lock_guard lock(m_mutex);
    return m_frameId;
}

}  // namespace testsupport
