#include "platform/AviFile.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>

#include "platform/LockedFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/rational.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

// The quantiser a quality of -1 stands for: the compressors' default picture
// that still shows a camera's detail.
constexpr int DefaultQuantiser = 5;

// 0 (smallest file) .. 10000 (best picture) onto the quantiser 31 .. 2.
int quantiserFor(int quality)
{
    if (quality < 0)
        return DefaultQuantiser;
    quality = std::min(quality, 10000);
    return 31 - (quality * 29 + 5000) / 10000;
}

AVPixelFormat sourceFormat(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return AV_PIX_FMT_RGB32;  // native-endian 0xAARRGGBB, as QImage keeps it
    case QImage::Format_RGB888: return AV_PIX_FMT_RGB24;
    case QImage::Format_BGR888: return AV_PIX_FMT_BGR24;
    case QImage::Format_Grayscale8: return AV_PIX_FMT_GRAY8;
    default: return AV_PIX_FMT_NONE;
    }
}

// `image` in a layout swscale reads, with that layout: the image itself
// where it already is one, else a copy kept in `converted`.
std::pair<const QImage*, AVPixelFormat> swscaleSource(const QImage& image, QImage& converted)
{
    if (const AVPixelFormat pixels = sourceFormat(image); pixels != AV_PIX_FMT_NONE)
        return {&image, pixels};
    converted = image.convertToFormat(QImage::Format_RGB32);
    return {&converted, AV_PIX_FMT_RGB32};
}

// A conversion context kept for as long as pictures keep their size and
// format, so a stream of pictures sets one up once.
class Scaler {
public:
    Scaler() = default;
    Scaler(const Scaler&) = delete;
    Scaler& operator=(const Scaler&) = delete;
    ~Scaler() { sws_freeContext(m_context); }

    // Nothing when swscale refuses the sizes or formats.
    SwsContext* get(int sourceWidth, int sourceHeight, AVPixelFormat source, int width, int height,
                    AVPixelFormat target, int flags, bool fullRange)
    {
        const Key key{sourceWidth, sourceHeight, source, width, height, target, flags, fullRange};
        if (m_context && key == m_key)
            return m_context;
        sws_freeContext(m_context);
        m_context = sws_getContext(sourceWidth, sourceHeight, source, width, height, target, flags,
                                   nullptr, nullptr, nullptr);
        m_key = key;
        if (m_context && fullRange) {
            int* inverse = nullptr;
            int* table = nullptr;
            int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
            sws_getColorspaceDetails(m_context, &inverse, &sourceRange, &table, &targetRange,
                                     &brightness, &contrast, &saturation);
            sws_setColorspaceDetails(m_context, inverse, 1, table, 1, brightness, contrast,
                                     saturation);
        }
        return m_context;
    }

private:
    struct Key {
        int sourceWidth, sourceHeight;
        AVPixelFormat source;
        int width, height;
        AVPixelFormat target;
        int flags;
        bool fullRange;
        bool operator==(const Key&) const = default;
    };
    SwsContext* m_context = nullptr;
    Key m_key{};
};

// The muxer's output when it writes into a file held open and locked: it
// writes and seeks through this, never opening the name itself.
struct HeldOutput {
    std::unique_ptr<LockedFile> file;
    std::uint64_t position = 0;
    std::uint64_t size = 0;

    static constexpr int BufferSize = 64 * 1024;

#if LIBAVFORMAT_VERSION_MAJOR >= 61
    static int write(void* opaque, const std::uint8_t* bytes, int count)
#else
    static int write(void* opaque, std::uint8_t* bytes, int count)
#endif
    {
        auto* out = static_cast<HeldOutput*>(opaque);
        if (count < 0 || !out->file->writeAt(out->position, {std::span(bytes, size_t(count))}))
            return AVERROR(EIO);
        out->position += std::uint64_t(count);
        out->size = std::max(out->size, out->position);
        return count;
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* out = static_cast<HeldOutput*>(opaque);
        std::int64_t target = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return std::int64_t(out->size);
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = std::int64_t(out->position) + offset; break;
        case SEEK_END: target = std::int64_t(out->size) + offset; break;
        default: return AVERROR(EINVAL);
        }
        if (target < 0)
            return AVERROR(EINVAL);
        out->position = std::uint64_t(target);
        return target;
    }
};

}  // namespace

struct AviFile::State {
    AVFormatContext* container = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    // Whole frames of any size are scaled smoothly; parts of pictures are
    // enlarged by repeating pixels. Each keeps its own context, so a stream
    // that mixes the two sets each up once.
    Scaler frameScaler;
    Scaler partScaler;
    // What the next frame shows, in the compressor's format; kept between
    // frames, since a part drawn over it leaves the rest as it was.
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    std::vector<std::uint8_t> rawRows;
    std::optional<AviCompressor> compressor;
    AviVideoFormat format;
    std::int64_t frames = 0;
    bool headerWritten = false;
    bool headerFailed = false;
    bool closed = false;

    // Set when the frames go into a file held open and locked.
    std::unique_ptr<HeldOutput> held;

    // The container for a file of this name; its output is opened after.
    AviResult makeContainer(const std::string& name)
    {
        if (avformat_alloc_output_context2(&container, nullptr, "avi", name.c_str()) < 0 || !container)
            return AVIERR_MEMORY;
        return AVIERR_OK;
    }

    // What every frame passes through.
    AviResult makeFrameBuffers()
    {
        packet = av_packet_alloc();
        picture = av_frame_alloc();
        return packet && picture ? AVIERR_OK : AVIERR_MEMORY;
    }

    ~State()
    {
        if (container) {
            closeOutput();
            avformat_free_context(container);
        }
        avcodec_free_context(&encoder);
        av_frame_free(&picture);
        av_packet_free(&packet);
    }

    // Flushes and closes the output; a held file is closed last, which
    // gives up its lock.
    AviResult closeOutput()
    {
        if (!container || !container->pb)
            return held && held->file->isOpen() && !held->file->close() ? AVIERR_FILEWRITE : AVIERR_OK;
        if (!held)
            return avio_closep(&container->pb) < 0 ? AVIERR_FILEWRITE : AVIERR_OK;
        avio_flush(container->pb);
        AviResult result = container->pb->error < 0 ? AVIERR_FILEWRITE : AVIERR_OK;
        av_freep(&container->pb->buffer);
        avio_context_free(&container->pb);
        if (!held->file->close())
            result = AVIERR_FILEWRITE;
        return result;
    }

    AviResult writePacket()
    {
        packet->stream_index = stream->index;
        packet->flags |= AV_PKT_FLAG_KEY;
        if (av_write_frame(container, packet) < 0)
            return AVIERR_FILEWRITE;
        // The frame goes to disk now: a recording cut short keeps it.
        avio_flush(container->pb);
        return container->pb->error < 0 ? AVIERR_FILEWRITE : AVIERR_OK;
    }

    AviResult drainEncoder()
    {
        for (;;) {
            const int received = avcodec_receive_packet(encoder, packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return AVIERR_OK;
            if (received < 0)
                return AVIERR_COMPRESSOR;
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            const AviResult result = writePacket();
            av_packet_unref(packet);
            if (result != AVIERR_OK)
                return result;
        }
    }

    bool fullRange() const { return encoder && encoder->color_range == AVCOL_RANGE_JPEG; }

    // Converts `rows` (`width` x `height` pixels of `pixels`) to `size` at
    // the frame's top left.
    AviResult draw(const std::uint8_t* rows, int stride, int width, int height, AVPixelFormat pixels,
                   const QSize& size, Scaler& scaler, int flags)
    {
        SwsContext* context = scaler.get(width, height, pixels, size.width(), size.height(),
                                          AVPixelFormat(picture->format), flags, fullRange());
        if (!context)
            return AVIERR_BADFORMAT;
        // The encoder may still hold the previous frame; a copy keeps what
        // this one does not cover.
        if (av_frame_make_writable(picture) < 0)
            return AVIERR_MEMORY;
        const std::uint8_t* sourcePlanes[1] = {rows};
        const int sourceStrides[1] = {stride};
        if (size == QSize(format.width, format.height)) {
            sws_scale(context, sourcePlanes, sourceStrides, 0, height, picture->data, picture->linesize);
            return AVIERR_OK;
        }
        // swscale writes whole blocks of pixels past the end of a row, which
        // would spoil the frame beside a smaller picture: it converts into a
        // frame of the picture's size, whose rows are copied over.
        AVFrame* part = av_frame_alloc();
        if (!part)
            return AVIERR_MEMORY;
        part->format = picture->format;
        part->width = size.width();
        part->height = size.height();
        if (av_frame_get_buffer(part, 0) < 0) {
            av_frame_free(&part);
            return AVIERR_MEMORY;
        }
        sws_scale(context, sourcePlanes, sourceStrides, 0, height, part->data, part->linesize);
        const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(AVPixelFormat(part->format));
        for (int plane = 0; plane < av_pix_fmt_count_planes(AVPixelFormat(part->format)); ++plane) {
            const bool chroma = plane == 1 || plane == 2;
            const int rowCount = chroma ? AV_CEIL_RSHIFT(part->height, layout->log2_chroma_h) : part->height;
            av_image_copy_plane(picture->data[plane], picture->linesize[plane], part->data[plane],
                                part->linesize[plane],
                                av_image_get_linesize(AVPixelFormat(part->format), part->width, plane),
                                rowCount);
        }
        av_frame_free(&part);
        return AVIERR_OK;
    }

    // The black of the compressor's format, as a black picture converts.
    AviResult fillBlack()
    {
        constexpr int side = 8;
        const std::vector<std::uint8_t> black(side * side * 3, 0);
        Scaler scaler;
        return draw(black.data(), side * 3, side, side, AV_PIX_FMT_RGB24,
                    QSize(format.width, format.height), scaler, SWS_POINT);
    }

    // Hands the frame to the file: bottom-up rows when uncompressed, else
    // through the encoder.
    AviResult writePicture()
    {
        if (!encoder) {
            // Bottom-up rows, each padded to four bytes.
            const size_t rowBytes = size_t(format.width) * 3;
            const size_t stride = (rowBytes + 3) & ~size_t(3);
            rawRows.resize(stride * size_t(format.height));
            for (int y = 0; y < format.height; ++y)
                std::memcpy(rawRows.data() + stride * size_t(format.height - 1 - y),
                            picture->data[0] + std::ptrdiff_t(y) * picture->linesize[0], rowBytes);
            av_packet_unref(packet);
            packet->data = rawRows.data();
            packet->size = int(rawRows.size());
            packet->pts = packet->dts = frames;
            packet->duration = 1;
            const AviResult result = writePacket();
            packet->data = nullptr;
            packet->size = 0;
            if (result != AVIERR_OK)
                return result;
        } else {
            picture->pts = frames;
            picture->pict_type = AV_PICTURE_TYPE_I;
            picture->key_frame = 1;
            picture->quality = encoder->global_quality;
            if (avcodec_send_frame(encoder, picture) < 0)
                return AVIERR_COMPRESSOR;
            if (const AviResult result = drainEncoder(); result != AVIERR_OK)
                return result;
        }
        ++frames;
        return AVIERR_OK;
    }
};

AviFile::AviFile(std::unique_ptr<State> state) : m_state(std::move(state)) {}

AviFile::~AviFile()
{
    close();
}

std::unique_ptr<AviFile> AviFile::create(const std::filesystem::path& path, AviResult& error)
{
    auto state = std::make_unique<State>();
    const std::string name = path.string();
    if ((error = state->makeContainer(name)) != AVIERR_OK)
        return nullptr;
    if (avio_open(&state->container->pb, name.c_str(), AVIO_FLAG_WRITE) < 0) {
        error = AVIERR_FILEOPEN;
        return nullptr;
    }
    if ((error = state->makeFrameBuffers()) != AVIERR_OK)
        return nullptr;
    return std::unique_ptr<AviFile>(new AviFile(std::move(state)));
}

std::unique_ptr<AviFile> AviFile::create(std::unique_ptr<LockedFile> held, AviResult& error)
{
    if (!held || !held->isOpen()) {
        error = AVIERR_BADPARAM;
        return nullptr;
    }
    auto state = std::make_unique<State>();
    if ((error = state->makeContainer(held->path().string())) != AVIERR_OK)
        return nullptr;
    // What the file held before goes now, as a create would drop it.
    if (!held->truncate(0)) {
        error = AVIERR_FILEOPEN;
        return nullptr;
    }
    state->held = std::make_unique<HeldOutput>();
    state->held->file = std::move(held);
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(HeldOutput::BufferSize));
    if (buffer)
        state->container->pb = avio_alloc_context(buffer, HeldOutput::BufferSize, 1, state->held.get(), nullptr,
                                                  &HeldOutput::write, &HeldOutput::seek);
    if (!state->container->pb) {
        av_free(buffer);
        error = AVIERR_MEMORY;
        return nullptr;
    }
    state->container->flags |= AVFMT_FLAG_CUSTOM_IO;
    if ((error = state->makeFrameBuffers()) != AVIERR_OK)
        return nullptr;
    return std::unique_ptr<AviFile>(new AviFile(std::move(state)));
}

AviResult AviFile::createVideoStream(const AviVideoFormat& format)
{
    State& s = *m_state;
    if (s.closed || s.stream)
        return AVIERR_UNSUPPORTED;
    if (format.scale <= 0 || format.rate <= 0 || format.width <= 0 || format.height <= 0)
        return AVIERR_BADPARAM;
    s.stream = avformat_new_stream(s.container, nullptr);
    if (!s.stream)
        return AVIERR_MEMORY;
    av_reduce(&s.stream->time_base.num, &s.stream->time_base.den, format.scale, format.rate,
              INT32_MAX);
    s.format = format;
    return AVIERR_OK;
}

bool AviFile::hasVideoStream() const
{
    return m_state->stream != nullptr;
}

bool AviFile::hasCompressor() const
{
    return m_state->compressor.has_value();
}

AviResult AviFile::setCompressor(const CompressorSettings& settings)
{
    State& s = *m_state;
    if (s.closed || !s.stream)
        return AVIERR_BADPARAM;
    if (s.compressor)
        return AVIERR_COMPRESSOR;
    if (s.headerFailed)
        return AVIERR_BADFORMAT;
    const std::optional<AviCompressor> compressor = findCompressor(settings.handler);
    if (!compressor)
        return AVIERR_NOCOMPRESSOR;

    AVCodecParameters* parameters = s.stream->codecpar;
    AVDictionary* options = nullptr;
    if (compressor->encoder.empty()) {
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = AV_CODEC_ID_RAWVIDEO;
        parameters->codec_tag = 0;
        parameters->format = AV_PIX_FMT_BGR24;
        parameters->width = s.format.width;
        parameters->height = s.format.height;
        parameters->bits_per_coded_sample = 24;
        // Rows are handed over bottom-up, as a device-independent bitmap
        // keeps them; the header then says so.
        av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    } else {
        const AVCodec* codec = avcodec_find_encoder_by_name(compressor->encoder.c_str());
        if (!codec)
            return AVIERR_NOCOMPRESSOR;
        AVCodecContext* encoder = avcodec_alloc_context3(codec);
        if (!encoder)
            return AVIERR_MEMORY;
        encoder->width = s.format.width;
        encoder->height = s.format.height;
        encoder->pix_fmt = AVPixelFormat(compressor->pixelFormat);
        encoder->time_base = s.stream->time_base;
        encoder->gop_size = 0;  // intra only
        encoder->max_b_frames = 0;
        encoder->thread_count = 1;
        if (compressor->fullRange)
            encoder->color_range = AVCOL_RANGE_JPEG;
        if (settings.dataRate > 0) {
            encoder->bit_rate = std::int64_t(settings.dataRate) * 8;
        } else if (compressor->usesQuantiser) {
            encoder->flags |= AV_CODEC_FLAG_QSCALE;
            encoder->global_quality = FF_QP2LAMBDA * quantiserFor(settings.quality);
        }
        if (avcodec_open2(encoder, codec, nullptr) < 0) {
            avcodec_free_context(&encoder);
            return AVIERR_NOCOMPRESSOR;
        }
        avcodec_parameters_from_context(parameters, encoder);
        parameters->codec_tag = compressor->handler;
        s.encoder = encoder;
    }
    const int written = avformat_write_header(s.container, &options);
    av_dict_free(&options);
    if (written < 0) {
        s.headerFailed = true;
        avcodec_free_context(&s.encoder);
        return AVIERR_BADFORMAT;
    }
    s.headerWritten = true;
    s.compressor = compressor;

    s.picture->format = s.encoder ? s.encoder->pix_fmt : AV_PIX_FMT_BGR24;
    s.picture->width = s.format.width;
    s.picture->height = s.format.height;
    if (s.encoder)
        s.picture->color_range = s.encoder->color_range;
    if (av_frame_get_buffer(s.picture, 0) < 0)
        return AVIERR_MEMORY;
    return s.fillBlack();
}

AviResult AviFile::writeFrame(const QImage& frame)
{
    State& s = *m_state;
    if (frame.isNull())
        return AVIERR_BADPARAM;
    if (const AviResult result = readyForFrames(); result != AVIERR_OK)
        return result;

    QImage converted;
    const auto [source, sourcePixels] = swscaleSource(frame, converted);
    // A camera may change its picture size during a recording: every frame
    // is scaled to the stream's size, never written at its own.
    if (const AviResult result =
            s.draw(source->constBits(), int(source->bytesPerLine()), source->width(), source->height(),
                   sourcePixels, QSize(s.format.width, s.format.height), s.frameScaler, SWS_BILINEAR);
        result != AVIERR_OK)
        return result;
    return s.writePicture();
}

AviResult AviFile::writeFrame(const QImage& picture, const QRect& part, const QSize& size)
{
    State& s = *m_state;
    if (picture.isNull() || part.isEmpty() || !picture.rect().contains(part) || size.isEmpty() ||
        size.width() > s.format.width || size.height() > s.format.height)
        return AVIERR_BADPARAM;
    if (const AviResult result = readyForFrames(); result != AVIERR_OK)
        return result;
    QImage converted;
    const auto [source, sourcePixels] = swscaleSource(picture, converted);
    const std::uint8_t* rows = source->constBits() + std::ptrdiff_t(part.top()) * source->bytesPerLine() +
                               std::ptrdiff_t(part.left()) * (source->depth() / 8);
    // Neighbour sampling: an enlarged picture keeps its pixels' edges, as
    // the recordings' viewers have always shown them.
    if (const AviResult result = s.draw(rows, int(source->bytesPerLine()), part.width(), part.height(),
                                        sourcePixels, size, s.partScaler, SWS_POINT);
        result != AVIERR_OK)
        return result;
    return s.writePicture();
}

AviResult AviFile::repeatFrame()
{
    if (const AviResult result = readyForFrames(); result != AVIERR_OK)
        return result;
    return m_state->writePicture();
}

AviResult AviFile::readyForFrames()
{
    State& s = *m_state;
    if (s.closed || !s.stream)
        return AVIERR_BADPARAM;
    if (!s.compressor)
        return setCompressor(CompressorSettings{});
    return AVIERR_OK;
}

AviResult AviFile::close()
{
    State& s = *m_state;
    if (s.closed)
        return AVIERR_OK;
    AviResult result = AVIERR_OK;
    // A stream that never got a compressor still makes a playable, empty file.
    if (s.stream && !s.headerWritten)
        result = setCompressor(CompressorSettings{});
    if (s.headerWritten) {
        if (s.encoder && avcodec_send_frame(s.encoder, nullptr) >= 0) {
            if (const AviResult drained = s.drainEncoder(); drained != AVIERR_OK)
                result = drained;
        }
        if (av_write_trailer(s.container) < 0 && result == AVIERR_OK)
            result = AVIERR_FILEWRITE;
    }
    s.closed = true;
    if (const AviResult closed = s.closeOutput(); closed != AVIERR_OK && result == AVIERR_OK)
        result = closed;
    return result;
}

const AviVideoFormat& AviFile::format() const
{
    return m_state->format;
}

std::int64_t AviFile::framesWritten() const
{
    return m_state->frames;
}

}  // namespace platform
