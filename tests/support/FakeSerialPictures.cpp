/*
 * Builds the camera's picture frames and serves them through FakeSerialCamera's request hook.
 * SerialPictureFrame joins header, payload and end marker, bent as one BadFrame asks; answer()
 * takes the next queued bad frame, builds the frame and cuts it into timed pieces. The hook runs
 * on the camera's serving thread while tests change options and queue faults from theirs, so
 * m_mutex guards the options, the queue and the count.
 */
#include "tests/support/FakeSerialPictures.h"

#include <algorithm>
#include <map>
#include <random>
#include <span>
#include <stdexcept>

#include "tests/support/CameraPictures.h"

namespace testsupport {

namespace {

// Token at 0 to 7, size code at 8, 'T' or 0 at 10, stamp at 20 to 26, payload length at 28 to 31;
// the other bytes stay zero.
constexpr size_t kHeaderSize = 34;
const std::string kEndMarker = "+-*/";

// Bytes that can never complete an end marker.
std::vector<uint8_t> noise(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) {
        b = uint8_t(random());
        if (b == '+')
            b = '-';
    }
    return bytes;
}

// The payload: the picture from its frame header on.
std::vector<uint8_t> payloadOf(uint8_t code, int seed)
{
    // Encoded once per code and seed, for all callers and threads. An empty entry means not made
    // yet, and the result is a copy, so SerialPictureFrame can damage it without spoiling the
    // cache.
    static std::mutex mutex;
    static std::map<std::pair<uint8_t, int>, std::vector<uint8_t>> made;
    std::lock_guard lock(mutex);
    auto& payload = made[{code, seed}];
    if (payload.empty()) {
        const QByteArray cut = EncodeCameraPicture(char(code), seed).Payload();
        payload.assign(cut.begin(), cut.end());
    }
    return payload;
}

// Least significant byte first: 0x40000 goes out as 00 00 04 00.
void putLe32(std::span<uint8_t> out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> SerialPictureJpeg(uint8_t code, int seed)
{
    const QByteArray jpeg = EncodeCameraPicture(char(code), seed).Jpeg;
    return {jpeg.begin(), jpeg.end()};
}

std::vector<uint8_t> SerialPictureFrame(uint8_t code, const SerialPictureOptions& options, BadFrame bad)
{
    std::vector<uint8_t> payload = payloadOf(code, options.seed);
    uint32_t stated = uint32_t(payload.size());
    switch (bad) {
    case BadFrame::ZeroLength: stated = 0; break;
    case BadFrame::LengthTooLarge: stated = 0x40000; break;
    // Only the four marker bytes follow the payload, so a reader trusting this length waits for
    // data the frame does not hold.
    case BadFrame::LengthPastData: stated += 1000; break;
    // The stated length grows by the four inserted bytes and stays right; a reader that stops at
    // the first marker gets half a picture.
    case BadFrame::MarkerInPayload:
        payload.insert(payload.begin() + std::ptrdiff_t(payload.size() / 2), kEndMarker.begin(), kEndMarker.end());
        stated = uint32_t(payload.size());
        break;
    // The stated length follows the cut, so the framing still agrees: a payload of 9000 bytes
    // keeps 3040.
    case BadFrame::CorruptJpeg: {
        // Frame and scan headers stay; most of the coded data goes.
        const size_t keep = std::min<size_t>(payload.size(), 40 + payload.size() / 3);
        payload.resize(keep);
        stated = uint32_t(payload.size());
        break;
    }
    // 0x9C40 is 40000, high byte first. The offsets hold because the payload starts at its frame
    // header.
    case BadFrame::HugeDimensions:
        // FF C0, length, precision, then height and width.
        payload[5] = payload[7] = 0x9C;
        payload[6] = payload[8] = 0x40;
        break;
    default: break;
    }

    // The header in a buffer of its own and the frame sized once: growing a
    // vector by inserts makes GCC's optimiser warn about bounds it lost.
    std::array<uint8_t, kHeaderSize> header{};
    const std::string token = bad == BadFrame::WrongToken ? "DUNEL_NO" : "DUNEL_OK";
    std::copy(token.begin(), token.end(), header.begin());
    header[8] = bad == BadFrame::UnknownSizeCode ? 0x43 : code;
    header[10] = options.markT ? 'T' : 0;
    std::copy(options.stamp.begin(), options.stamp.end(), header.begin() + 20);
    putLe32(header, 28, stated);
    // Sized so that header and noise together make exactly 300 * 1024 bytes; the header still
    // states the real payload's length.
    const std::vector<uint8_t> rest = bad == BadFrame::NoMarker
                                          ? noise(300 * 1024 - kHeaderSize, uint32_t(options.seed) + 7)
                                          : std::vector<uint8_t>{};
    const size_t body = bad == BadFrame::NoMarker ? rest.size() : payload.size() + kEndMarker.size();
    std::vector<uint8_t> frame(kHeaderSize + body);
    auto out = std::copy(header.begin(), header.end(), frame.begin());
    if (bad == BadFrame::NoMarker) {
        std::copy(rest.begin(), rest.end(), out);
        return frame;
    }
    out = std::copy(payload.begin(), payload.end(), out);
    std::copy(kEndMarker.begin(), kEndMarker.end(), out);
    return frame;
}

// The hook holds `this`, so the camera must outlive this object. It is set in the body, once the
// members it uses exist.
FakeSerialPictures::FakeSerialPictures(FakeSerialCamera& camera, SerialPictureOptions options)
    : m_camera(camera), m_options(std::move(options))
{
    m_camera.setRequestHook(
        [this](const SerialRequest& request, bool imageMode, int rate) { return answer(request, imageMode, rate); });
}

FakeSerialPictures::~FakeSerialPictures()
{
    m_camera.setRequestHook({});
}

void FakeSerialPictures::setOptions(SerialPictureOptions options)
{
    std::lock_guard lock(m_mutex);
    m_options = std::move(options);
}

void FakeSerialPictures::addBadFrames(std::initializer_list<BadFrame> frames)
{
    std::lock_guard lock(m_mutex);
    m_bad.insert(m_bad.end(), frames.begin(), frames.end());
}

int FakeSerialPictures::framesSent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

std::vector<FakeSerialCamera::TimedPiece> FakeSerialPictures::answer(const SerialRequest& request, bool imageMode,
                                                                    int rate)
{
    const uint8_t code = request.code();
    if (!imageMode || request.kind() != 'R' || code < 0x40 || code > 0x42)
        return {};
    std::lock_guard lock(m_mutex);
    BadFrame bad = BadFrame::None;
    if (!m_bad.empty()) {
        bad = m_bad.front();
        m_bad.pop_front();
    }
    const std::vector<uint8_t> frame = SerialPictureFrame(code, m_options, bad);
    ++m_sent;

    // The last size repeats: {10, 20} cuts 100 bytes into 10, 20, 20, 20, 20, 10.
    std::vector<size_t> sizes = m_options.pieces;
    if (sizes.empty())
        sizes.push_back(m_options.paced ? 256 : frame.size());
    std::vector<FakeSerialCamera::TimedPiece> pieces;
    size_t from = 0;
    for (size_t i = 0; from < frame.size(); ++i) {
        // At least one byte, or a size of 0 would never end the loop.
        const size_t size = std::max<size_t>(1, sizes[std::min(i, sizes.size() - 1)]);
        const size_t to = std::min(frame.size(), from + size);
        std::chrono::microseconds after{0};
        // Due when the bytes before it would have passed: at 115200 the piece from byte 256 waits
        // 22222 microseconds. The product needs 64 bits.
        if (m_options.paced && rate > 0)
            after = std::chrono::microseconds(int64_t(from) * 10 * 1'000'000 / rate);
        else
            after = std::chrono::milliseconds(m_options.pieceGapMs) * int64_t(i);
        pieces.push_back({after, {frame.begin() + std::ptrdiff_t(from), frame.begin() + std::ptrdiff_t(to)}});
        from = to;
    }
    return pieces;
}

}  // namespace testsupport
