/*
 * Lists the recordings of a folder, describes one as lines of text and deletes one. Listing goes
 * from RecordingFolderFiles to a RecordingRow per path, with size and kind filled in from the
 * first bytes of a file that is free to read. DescribeRecording works on an opened
 * RecordingSource: it asks KindOfRecording first and hands on to HeaderLines or ImageDataLines. No
 * state is kept between calls, so deletion checks the path again instead of relying on what the
 * listing found.
 */
#include "viewer/recording/RecordingBrowser.h"

#include <algorithm>
#include <system_error>

#include "platform/LockedFile.h"
#include "viewer/recording/ImageDataFile.h"
#include "viewer/recording/RecordFile.h"
#include "viewer/recording/RecordingSource.h"

namespace viewer::recording {

namespace fs = std::filesystem;

namespace {

// symlink_status looks at the entry itself, so a link to a regular file gives false. An entry that
// cannot be examined gives false as well, since the error goes into `ec` and the type is then not
// regular.
bool isPlainFile(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

bool hasDatExtension(const std::string& name)
{
    // Without this check size() - 4 would wrap round for a short name and substr would throw.
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values, which
    // it does not accept.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return tail == ".dat";
}

QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

}  // namespace

std::vector<fs::path> RecordingFolderFiles(const fs::path& folder, RecordingFilter filter)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // Errors end the loop instead of throwing: a folder that cannot be opened gives an empty list,
    // one that fails midway the files found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (!isPlainFile(path))
            continue;
        if (filter == RecordingFilter::ImageFiles && !hasDatExtension(path.filename().string()))
            continue;
        files.push_back(path);
    }
    // Names compare byte by byte, so "B.dat" comes before "a.dat".
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return files;
}

std::vector<RecordingRow> ListRecordings(const fs::path& folder, RecordingFilter filter)
{
    std::vector<RecordingRow> rows;
    for (const fs::path& path : RecordingFolderFiles(folder, filter)) {
        RecordingRow row{path, RowName(QString::fromStdString(path.filename().string())), {}, {}};
        // When nothing comes back the row is still listed, with Size and Kind left empty.
        if (const auto head = platform::LockedFile::headIfFree(path, RecordFileHeader::Size)) {
            row.Size = head->size;
            row.Kind = KindOfRecording(head->bytes);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString RowName(const QString& fileName)
{
    // The clamp keeps the count from going negative for names under four characters, where left()
    // would return the whole name.
    return fileName.contains('.') ? fileName.left(std::max<qsizetype>(0, fileName.size() - 4)) : fileName;
}

QString SizeText(uint64_t bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 2) + "MB";
}

QString KindLine(uint8_t kind)
{
    switch (kind) {
    case 0:
        return " [ Kestro3  Image File ] ";
    case 1:
        return " [ Ostrel Image File ] ";
    case 2:
        return " [ Vormis Image File ] ";
    default:
        return {};
    }
}

QStringList HeaderLines(const RecordFileHeader& header)
{
    // Names and times are joined with + and not passed through arg(), so a "%1" inside a camera
    // name stays as it is.
    QStringList lines;
    // An unknown kind gets no line at all, not an empty one.
    if (const QString kind = KindLine(header.Kind); !kind.isEmpty())
        lines << kind;
    const auto& a = header.CameraAddress;
    lines << QString("Address : %1.%2.%3.%4 : %5").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]).arg(header.CameraPort);
    lines << "Camera Name : " + latin1(header.CameraName);
    lines << "Publisher Name : " + latin1(header.PublisherName);
    if (header.Channel >= 1 && header.Channel <= 4)
        lines << QString("Channel : %1").arg(header.Channel);
    else
        lines << "Unknow channel";
    lines << QString("Total Image : %1").arg(header.PictureCount);
    lines << QString(40, '-');
    lines << "Start Time : " + latin1(header.StartTime);
    lines << "End Time : " + latin1(header.EndTime);
    lines << QString("Recording Time : %1").arg(header.DurationSeconds);
    return lines;
}

QStringList ImageDataLines(const RecordingSource& source, const common::LangFile& lang)
{
    ImageDataReader reader(source, ImageDataLayout::KindOfYear);
    if (!reader.HasHeader())
        return {QString::fromStdString(reader.EndReason())};
    // The count comes from walking the file to its end. The walk has to finish before EndReason is
    // asked below.
    uint64_t pictures = 0;
    while (reader.Next())
        ++pictures;
    const ImageDataFileHeader& header = reader.Header();
    QStringList lines;
    int32_t year = header.Year;
    switch (ImageDataKindOfYear(header.Year)) {
    case ImageDataKind::Plain:
        lines << " [ Image Data File ] ";
        break;
    case ImageDataKind::Collection:
        lines << " [ Image Collection ] ";
        // The kind is coded into the year field, so its offset comes off before the date is shown:
        // with an offset of 10000, 12024 shows as 2024.
        year -= CollectionYearOffset;
        break;
    case ImageDataKind::Repeating:
        lines << " [ Repeating Image File ] ";
        year -= RepeatingYearOffset;
        break;
    }
    lines << QString("Date : %1/%2/%3")
                 .arg(year, 4, 10, QChar('0'))
                 .arg(header.Month, 2, 10, QChar('0'))
                 .arg(header.Day, 2, 10, QChar('0'));
    lines << QString("Total Image : %1").arg(pictures);
    // After damage the total covers the pictures before it, and this line says why the walk ended
    // there.
    if (!reader.EndReason().empty())
        lines << QString::fromStdString(reader.EndReason());
    lines << QString(40, '-');
    lines << NotAnAlarmRecording(RecordingKind::ImageData, lang);
    return lines;
}

QStringList DescribeRecording(const RecordingSource& source, const common::LangFile& lang)
{
    switch (const RecordingKind kind = KindOfRecording(source)) {
    case RecordingKind::AlarmRecording: {
        const RecordFileReader reader(source);
        // The kind was told from a few leading bytes, so the reader may still refuse the header;
        // its reason is then the whole description.
        if (!reader.HasHeader())
            return {QString::fromStdString(reader.EndReason())};
        return HeaderLines(reader.Header());
    }
    case RecordingKind::ImageData:
        return ImageDataLines(source, lang);
    case RecordingKind::Other:
        return {NotAnAlarmRecording(kind, lang)};
    }
    return {};
}

bool DeleteRecording(const fs::path& path, std::string* error)
{
    if (!isPlainFile(path)) {
        if (error)
            *error = path.string() + " is not a plain file";
        return false;
    }
    return platform::LockedFile::removeIfFree(path, error);
}

}  // namespace viewer::recording
