/*
 * Turns an image data file into a list of picture positions and times, and formats the texts and
 * window sizes a player shows for them. BuildPlayIndex drains an ImageDataReader once and copies
 * header fields only, so no picture data is kept. The other functions hold no state and work on an
 * entry, a header or a status text passed in.
 */
#include "viewer/recording/PlayIndex.h"

#include "viewer/recording/RecordingSource.h"

namespace viewer::recording {

PlayIndex BuildPlayIndex(const RecordingSource& source)
{
    PlayIndex index;
    ImageDataReader reader(source, ImageDataLayout::Records);
    index.HasHeader = reader.HasHeader();
    index.Header = reader.Header();
    while (const auto record = reader.Next()) {
        TPlayPic entry;
        // A stored delay of 0 becomes 1 tick, which keeps the rule that an entry's delay is never
        // 0.
        entry.Delay = record->Header.Delay == 0 ? 1 : record->Header.Delay;
        entry.RecordSizeCode = record->Header.SizeCode;
        entry.Length = record->Length;
        entry.Hour = record->Header.Hour;
        entry.Minute = record->Header.Minute;
        entry.Second = record->Header.Second;
        entry.EndOffset = record->PictureOffset + record->Length;
        index.Entries.push_back(entry);
    }
    // Read after the loop, because the reason is only settled once Next has returned nothing.
    index.EndReason = reader.EndReason();
    return index;
}

QString PlayDateText(const ImageDataFileHeader& header)
{
    return QStringLiteral("%1/%2/%3").arg(header.Year).arg(header.Month).arg(header.Day);
}

QString PlayTimeText(const TPlayPic& entry)
{
    // Two is a minimum width: 7 gives "07", but an out-of-range 100 from the file still prints as
    // "100".
    const auto two = [](uint16_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return two(entry.Hour) + ":" + two(entry.Minute) + ":" + two(entry.Second);
}

namespace {

// The part of `s` before the first `c` (empty when absent or first); `s`
// keeps what follows it (all of it when absent).
QString TakeBefore(QString& s, QChar c)
{
    const qsizetype at = s.indexOf(c);
    if (at < 0)
        return QString();
    QString before = s.left(at);
    s = s.mid(at + 1);
    return before;
}

}  // namespace

QString SnapshotName(QString status)
{
    // Each call eats the front of the status, so the order must match the text. A missing
    // separator yields an empty piece and leaves the text for the end: "live" gives "--
    // --live.jpg".
    QString name = TakeBefore(status, '/');
    name += "-" + TakeBefore(status, '/');
    name += "-" + TakeBefore(status, ' ');
    name += " " + TakeBefore(status, ':');
    name += "-" + TakeBefore(status, ':');
    return name + "-" + status + ".jpg";
}

std::optional<PlayWindowSize> PlayWindowSizeFor(uint8_t sizeCode)
{
    switch (sizeCode) {
    case '0':
    case '1':
    case '2':
    case 'A':
    case 'B':
        return PlayWindowSize{326, 377, false};
    case '@':
        return PlayWindowSize{646, 617, true};
    default:
        return std::nullopt;
    }
}

}  // namespace viewer::recording
