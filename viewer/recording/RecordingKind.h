#pragma once

#include <cstdint>
#include <span>

#include <QString>

namespace common {
class LangFile;
}

namespace viewer::recording {

class RecordingSource;

// What a file of the record folder holds. Alarm recordings and the main
// window's image data files share the folder and the ".dat" name, but not
// the start of their headers: an alarm recording begins 00, its kind byte,
// 01; an image data file with a year field (a calendar year, plus 10000 or
// 20000 in the other kinds of image data file) that is below 65536, so its
// third byte is 0, then a month and a day.
enum class RecordingKind {
    AlarmRecording,
    ImageData,
    Other,  // neither, or too short to tell
};

// The first bytes of a file: RecordFileHeader::Size of them, or all of a
// shorter file.
RecordingKind KindOfRecording(std::span<const uint8_t> head);
RecordingKind KindOfRecording(const RecordingSource& source);

// What a file of `kind` is, for a user who took it for an alarm recording,
// with the main window's command that plays image data files as `lang`
// names it; empty for an alarm recording.
QString NotAnAlarmRecording(RecordingKind kind, const common::LangFile& lang);

}  // namespace viewer::recording
