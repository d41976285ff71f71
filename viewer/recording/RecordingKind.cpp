/*
 * Tells what a file holds from its first bytes and words the answer for the user. The source
 * overload reads the head and passes it to the span overload, which makes the decision. Files too
 * short or unreadable count as Other, so callers need no separate error path.
 */
#include "viewer/recording/RecordingKind.h"

#include <algorithm>
#include <vector>

#include "common/LangFile.h"
#include "viewer/recording/ImageDataFile.h"
#include "viewer/recording/RecordFile.h"
#include "viewer/recording/RecordingSource.h"

namespace viewer::recording {

namespace {

// A plain file's year, or a calendar year plus the offset of its kind.
constexpr int32_t LatestYearField = RepeatingYearOffset + 9999;

}  // namespace

RecordingKind KindOfRecording(std::span<const uint8_t> head)
{
    // The second byte is not tested, so an unknown kind byte still makes an alarm recording.
    if (head.size() >= 3 && head[0] == 0 && head[2] == 1)
        return RecordingKind::AlarmRecording;
    // first<>() needs at least that many bytes. The date test is coarse: 31 February passes, a
    // year field of 0 does not.
    if (head.size() >= ImageDataFileHeader::Size) {
        const auto header = ImageDataFileHeader::Decode(head.first<ImageDataFileHeader::Size>());
        if (header.Year >= 1 && header.Year <= LatestYearField && header.Month >= 1 && header.Month <= 12 &&
            header.Day >= 1 && header.Day <= 31)
            return RecordingKind::ImageData;
    }
    return RecordingKind::Other;
}

RecordingKind KindOfRecording(const RecordingSource& source)
{
    // A short file is asked for no more than it has; an empty one gives an empty head and so
    // Other.
    std::vector<uint8_t> head(size_t(std::min<uint64_t>(source.Size(), RecordFileHeader::Size)));
    if (!source.ReadAt(0, head))
        return RecordingKind::Other;
    return KindOfRecording(head);
}

QString NotAnAlarmRecording(RecordingKind kind, const common::LangFile& lang)
{
    switch (kind) {
    case RecordingKind::AlarmRecording:
        return {};
    case RecordingKind::ImageData:
        return "This is an image data file of the viewer's own recordings, not an alarm recording. \"" +
               lang.GetLangString(89) + " > " + lang.GetLangString(84) + "\" plays it.";
    case RecordingKind::Other:
        break;
    }
    return "This file is neither an alarm recording nor an image data file.";
}

}  // namespace viewer::recording
