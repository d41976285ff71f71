/*
 * Finds out which entries of a fixed compressor table work with the FFmpeg in use, and looks them
 * up by FourCC. The entries are trial-opened once, on the first query, and the outcome is kept for
 * the life of the process. The environment filter runs anew over that list on each query, so a
 * changed variable takes effect without a new probe. Lookups go through the filtered list, so a
 * hidden compressor is not found either.
 */
#include "platform/AviCodecs.h"

#include <cctype>
#include <cstdlib>

#include <QStringList>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace platform {

namespace {

// Works byte by byte, so "divx" and "DIVX" give the same code; the unsigned byte keeps toupper()
// within the range it is defined for.
std::uint32_t upperFourCC(std::uint32_t code)
{
    std::uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
        const auto c = std::uint8_t(code >> (8 * i));
        result |= std::uint32_t(std::toupper(c)) << (8 * i);
    }
    return result;
}

struct Candidate {
    const char* description;
    std::uint32_t handler;
    const char* encoder;
    AVPixelFormat pixelFormat;
    bool usesQuantiser;
    bool fullRange = false;
};

// Software encoders only, each with the tag AVI players know it by.
const Candidate candidates[] = {
    {"Full Frames (Uncompressed)", HandlerUncompressed, "", AV_PIX_FMT_BGR24, false},
    {"Motion JPEG", fourCC('M', 'J', 'P', 'G'), "mjpeg", AV_PIX_FMT_YUV420P, true, true},
    {"MPEG-4 Visual (DivX)", fourCC('D', 'I', 'V', 'X'), "mpeg4", AV_PIX_FMT_YUV420P, true},
    {"MPEG-4 Visual (Xvid)", fourCC('X', 'V', 'I', 'D'), "libxvid", AV_PIX_FMT_YUV420P, true},
    {"HuffYUV (lossless)", fourCC('H', 'F', 'Y', 'U'), "huffyuv", AV_PIX_FMT_YUV422P, false},
    {"HuffYUV FFmpeg variant (lossless)", fourCC('F', 'F', 'V', 'H'), "ffvhuff",
     AV_PIX_FMT_YUV420P, false},
    {"FFV1 (lossless)", fourCC('F', 'F', 'V', '1'), "ffv1", AV_PIX_FMT_YUV420P, false},
    {"MagicYUV (lossless)", fourCC('M', 'A', 'G', 'Y'), "magicyuv", AV_PIX_FMT_YUV420P, false},
};

bool opensHere(const Candidate& candidate)
{
    // An empty encoder name marks uncompressed frames, which need no encoder and so pass without a
    // probe.
    if (!*candidate.encoder)
        return true;
    const AVCodec* codec = avcodec_find_encoder_by_name(candidate.encoder);
    if (!codec || (codec->capabilities & AV_CODEC_CAP_HARDWARE))
        return false;
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    // Only 1 is a definite yes; 0 means the muxer refuses the codec and a negative value that it
    // can't tell.
    if (!avi || avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) != 1)
        return false;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return false;
    context->width = 640;
    context->height = 480;
    context->pix_fmt = candidate.pixelFormat;
    context->time_base = {1, 25};
    // Intra only and single-threaded, as AviFile::setCompressor() opens the encoder, so the probe
    // tries a like setup.
    context->gop_size = 0;
    context->thread_count = 1;
    if (candidate.fullRange)
        context->color_range = AVCOL_RANGE_JPEG;
    // The log level is process-wide, so it is put back right after the open, whose failure is an
    // ordinary answer here.
    const int previousLevel = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    const bool opened = avcodec_open2(context, codec, nullptr) == 0;
    av_log_set_level(previousLevel);
    avcodec_free_context(&context);
    return opened;
}

const std::vector<AviCompressor>& probedCompressors()
{
    // The static's initialiser runs once, even when threads race to the first call; the list keeps
    // the table's order.
    static const std::vector<AviCompressor> probed = [] {
        std::vector<AviCompressor> list;
        for (const Candidate& candidate : candidates) {
            if (opensHere(candidate))
                list.push_back({QString::fromLatin1(candidate.description), candidate.handler,
                                candidate.encoder, candidate.pixelFormat,
                                candidate.usesQuantiser, candidate.fullRange});
        }
        return list;
    }();
    return probed;
}

bool hidden(std::uint32_t handler)
{
    const char* names = std::getenv("KESTRO_AVI_HIDDEN_CODECS");
    if (!names)
        return false;
    for (const QString& name : QString::fromLatin1(names).split(',', Qt::SkipEmptyParts)) {
        // Trimmed, then padded or cut to exactly four characters, so the indexing below stays in
        // range: "DIB" becomes "DIB " and matches HandlerUncompressed.
        const QByteArray code = name.trimmed().toLatin1().leftJustified(4, ' ', true);
        if (upperFourCC(fourCC(code[0], code[1], code[2], code[3])) == upperFourCC(handler))
            return true;
    }
    return false;
}

}  // namespace

// Takes the lowest byte first, the order fourCC() packs them in: 0x20424944 gives "DIB ".
QString fourCCText(std::uint32_t code)
{
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QChar::fromLatin1(char(code >> (8 * i)));
    return text;
}

std::vector<AviCompressor> availableCompressors()
{
    std::vector<AviCompressor> list;
    for (const AviCompressor& compressor : probedCompressors()) {
        if (!hidden(compressor.handler))
            list.push_back(compressor);
    }
    return list;
}

std::optional<AviCompressor> findCompressor(std::uint32_t handler)
{
    if (handler == 0)
        handler = HandlerUncompressed;
    // The list is a temporary that ends with the loop, so the match is returned as a copy.
    for (const AviCompressor& compressor : availableCompressors()) {
        if (upperFourCC(compressor.handler) == upperFourCC(handler))
            return compressor;
    }
    return std::nullopt;
}

bool compressorPresent(std::uint32_t handler)
{
    return findCompressor(handler).has_value();
}

}  // namespace platform
