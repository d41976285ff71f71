#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "viewer/recording/RecordingKind.h"

namespace common {
class LangFile;
}

namespace viewer::recording {

struct RecordFileHeader;
class RecordingSource;

// Which files of a folder the browser lists.
enum class RecordingFilter { ImageFiles, AllFiles };

// One listed file. The row keeps the full path it was listed with, so an
// action on the row reaches that file whatever the folder controls show since.
struct RecordingRow {
    std::filesystem::path Path;
    QString Name;                  // as the list shows it
    std::optional<uint64_t> Size;  // nothing while a recording holds the file
    // Told by the file's header; nothing while a recording holds the file.
    std::optional<RecordingKind> Kind;
};

// The regular files of `folder` (links are left out, so nothing the list
// shows or deletes lies outside it), sorted by name: with ImageFiles those
// ending in ".dat" in any case.
std::vector<std::filesystem::path> RecordingFolderFiles(const std::filesystem::path& folder, RecordingFilter filter);
std::vector<RecordingRow> ListRecordings(const std::filesystem::path& folder, RecordingFilter filter);

// A file name as the list shows it: the last four characters go when the
// name has a dot (the ".dat").
QString RowName(const QString& fileName);
// "1.50MB" for one and a half megabytes.
QString SizeText(uint64_t bytes);

// The kind line of a recording's header; empty for unknown kinds.
QString KindLine(uint8_t kind);
// What the browser shows of a header, line by line. Names and times are
// Latin-1 text.
QStringList HeaderLines(const RecordFileHeader& header);
// What the browser shows of an image data file: its kind, date and number
// of pictures, and what plays it (see NotAnAlarmRecording).
QStringList ImageDataLines(const RecordingSource& source, const common::LangFile& lang);
// What the browser shows of any listed file, by its kind.
QStringList DescribeRecording(const RecordingSource& source, const common::LangFile& lang);

// Removes a listed file: only a regular file (never through a link) that no
// recording holds at this moment. False with the reason otherwise.
bool DeleteRecording(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace viewer::recording
