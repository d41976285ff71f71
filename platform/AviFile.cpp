#include "platform/AviFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QImage>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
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

}  // namespace

struct AviFile::State {
    AVFormatContext* container = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    SwsContext* scaler = nullptr;
    SwsContext* lastScaler = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    std::vector<std::uint8_t> rawRows;
    std::optional<AviCompressor> compressor;
    AviVideoFormat format;
    std::int64_t frames = 0;
    bool headerWritten = false;
    bool headerFailed = false;
    bool closed = false;

    ~State()
    {
        if (container) {
            avio_closep(&container->pb);
            avformat_free_context(container);
        }
        avcodec_free_context(&encoder);
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_packet_free(&packet);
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
    if (avformat_alloc_output_context2(&state->container, nullptr, "avi", name.c_str()) < 0 ||
        !state->container) {
        error = AVIERR_MEMORY;
        return nullptr;
    }
    if (avio_open(&state->container->pb, name.c_str(), AVIO_FLAG_WRITE) < 0) {
        error = AVIERR_FILEOPEN;
        return nullptr;
    }
    state->packet = av_packet_alloc();
    state->picture = av_frame_alloc();
    if (!state->packet || !state->picture) {
        error = AVIERR_MEMORY;
        return nullptr;
    }
    error = AVIERR_OK;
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
    return AVIERR_OK;
}

AviResult AviFile::writeFrame(const QImage& frame)
{
    State& s = *m_state;
    if (frame.isNull())
        return AVIERR_BADPARAM;
    if (s.closed || !s.stream)
        return AVIERR_BADPARAM;
    if (!s.compressor) {
        if (const AviResult result = setCompressor(CompressorSettings{}); result != AVIERR_OK)
            return result;
    }

    QImage converted;
    const QImage* source = &frame;
    AVPixelFormat sourcePixels = sourceFormat(frame);
    if (sourcePixels == AV_PIX_FMT_NONE) {
        converted = frame.convertToFormat(QImage::Format_RGB32);
        source = &converted;
        sourcePixels = AV_PIX_FMT_RGB32;
    }
    // A camera may change its picture size during a recording: every frame
    // is scaled to the stream's size, never written at its own.
    s.scaler = sws_getCachedContext(s.scaler, source->width(), source->height(), sourcePixels,
                                    s.format.width, s.format.height,
                                    AVPixelFormat(s.picture->format), SWS_BILINEAR, nullptr,
                                    nullptr, nullptr);
    if (!s.scaler)
        return AVIERR_BADFORMAT;
    if (s.scaler != s.lastScaler) {
        s.lastScaler = s.scaler;
        if (s.encoder && s.encoder->color_range == AVCOL_RANGE_JPEG) {
            int* inverse = nullptr;
            int* table = nullptr;
            int sourceRange = 0, destinationRange = 0, brightness = 0, contrast = 0, saturation = 0;
            sws_getColorspaceDetails(s.scaler, &inverse, &sourceRange, &table, &destinationRange,
                                     &brightness, &contrast, &saturation);
            sws_setColorspaceDetails(s.scaler, inverse, 1, table, 1, brightness, contrast,
                                     saturation);
        }
    }
    if (av_frame_make_writable(s.picture) < 0)
        return AVIERR_MEMORY;
    const std::uint8_t* sourcePlanes[1] = {source->constBits()};
    const int sourceStrides[1] = {int(source->bytesPerLine())};
    sws_scale(s.scaler, sourcePlanes, sourceStrides, 0, source->height(), s.picture->data,
              s.picture->linesize);

    if (!s.encoder) {
        // Bottom-up rows, each padded to four bytes.
        const size_t rowBytes = size_t(s.format.width) * 3;
        const size_t stride = (rowBytes + 3) & ~size_t(3);
        s.rawRows.assign(stride * size_t(s.format.height), 0);
        for (int y = 0; y < s.format.height; ++y)
            std::memcpy(s.rawRows.data() + stride * size_t(s.format.height - 1 - y),
                        s.picture->data[0] + std::ptrdiff_t(y) * s.picture->linesize[0], rowBytes);
        av_packet_unref(s.packet);
        s.packet->data = s.rawRows.data();
        s.packet->size = int(s.rawRows.size());
        s.packet->pts = s.packet->dts = s.frames;
        s.packet->duration = 1;
        const AviResult result = s.writePacket();
        s.packet->data = nullptr;
        s.packet->size = 0;
        if (result != AVIERR_OK)
            return result;
    } else {
        s.picture->pts = s.frames;
        s.picture->pict_type = AV_PICTURE_TYPE_I;
        s.picture->key_frame = 1;
        s.picture->quality = s.encoder->global_quality;
        if (avcodec_send_frame(s.encoder, s.picture) < 0)
            return AVIERR_COMPRESSOR;
        if (const AviResult result = s.drainEncoder(); result != AVIERR_OK)
            return result;
    }
    ++s.frames;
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
    if (avio_closep(&s.container->pb) < 0 && result == AVIERR_OK)
        result = AVIERR_FILEWRITE;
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
