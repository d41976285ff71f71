/*
 * Runs ffprobe and ffmpeg as child processes and turns their output into values a test can
 * compare. Both go through one helper that waits for the program to end and gives its standard
 * output, or nothing when it fails; the probe keeps the error text, while the decoders just return
 * empty results. The picture maker and the grey mean work as a pair: a test encodes the quadrant
 * picture, decodes it again and measures rectangles to see where white and black ended up.
 */
#include "tests/support/AviProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace testsupport {

namespace {

QByteArray run(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot be started also ends up here, since the wait then returns false; its
    // error text may be empty.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return process.readAllStandardOutput();
}

}  // namespace

AviProbe probeAvi(const std::filesystem::path& path)
{
    AviProbe probe;
    const QByteArray output = run(
        "ffprobe",
        {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
         "stream=codec_name,codec_tag_string,pix_fmt,width,height,r_frame_rate,nb_read_frames:"
         "packet=flags",
         "-of", "json", QString::fromStdString(path.string())},
        &probe.error);
    // Empty output parses to a null document with an empty object, so a failed run falls into the
    // branch for no streams below.
    const QJsonObject root = QJsonDocument::fromJson(output).object();
    const QJsonArray streams = root.value("streams").toArray();
    if (streams.isEmpty()) {
        // An error text from ffprobe says more than the general one, so it is kept.
        if (probe.error.isEmpty())
            probe.error = "no video stream";
        return probe;
    }
    const QJsonObject stream = streams.first().toObject();
    probe.ok = true;
    probe.codecName = stream.value("codec_name").toString();
    probe.codecTag = stream.value("codec_tag_string").toString();
    probe.pixelFormat = stream.value("pix_fmt").toString();
    probe.width = stream.value("width").toInt();
    probe.height = stream.value("height").toInt();
    probe.frameRate = stream.value("r_frame_rate").toString();
    // ffprobe writes this count as a JSON string, unlike width and height; toInt() on the value
    // itself would give 0.
    probe.frames = stream.value("nb_read_frames").toString().toInt();
    for (const QJsonValue packet : root.value("packets").toArray()) {
        ++probe.packets;
        if (packet.toObject().value("flags").toString().startsWith('K'))
            ++probe.keyPackets;
    }
    return probe;
}

double ratio(const QString& fraction)
{
    const QStringList parts = fraction.split('/');
    // ffprobe can report an unknown rate as 0/0, which gives 0 here instead of a division by zero.
    if (parts.size() != 2 || parts[1].toDouble() == 0)
        return 0;
    return parts[0].toDouble() / parts[1].toDouble();
}

std::vector<QByteArray> decodeGrey(const std::filesystem::path& path, int width, int height)
{
    const QByteArray all =
        run("ffmpeg", {"-v", "error", "-i", QString::fromStdString(path.string()), "-f", "rawvideo",
                       "-pix_fmt", "gray", "-"},
            nullptr);
    std::vector<QByteArray> frames;
    const qsizetype size = qsizetype(width) * height;
    // A size of zero would never advance, hence the first test. An incomplete frame at the end is
    // dropped: at 160 x 120 a frame is 19200 bytes, so 40000 bytes give two frames and 1600 are
    // left out.
    for (qsizetype at = 0; size > 0 && at + size <= all.size(); at += size)
        frames.push_back(all.mid(at, size));
    return frames;
}

QByteArray decodeRaw(const std::filesystem::path& path)
{
    return run("ffmpeg", {"-v", "error", "-i", QString::fromStdString(path.string()), "-f", "rawvideo", "-"},
               nullptr);
}

QImage quadrantPicture(int width, int height, int stamp, QImage::Format format)
{
    QImage picture(width, height, format);
    picture.fill(Qt::black);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    // A stamp of 0 leaves the corner black like its surroundings.
    if (stamp)
        picture.setPixel(width - 1, height - 1, qRgb(stamp, stamp, stamp));
    return picture;
}

// The right and bottom edges are exclusive. The rectangle must lie inside the frame and hold at
// least one pixel, as the sum is divided by its area.
double meanGrey(const QByteArray& frame, int width, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += std::uint8_t(frame[qsizetype(y) * width + x]);
    // The sum was built from unsigned bytes; where char is signed, white would otherwise have
    // counted as -1.
    return sum / double((x1 - x0) * (y1 - y0));
}

}  // namespace testsupport
