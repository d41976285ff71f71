#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include <QDateTime>

#include "platform/LockedFile.h"

namespace viewer::recording {

// The largest picture a recording file may hold. Camera pictures stay far
// below it (640 x 480 at most); a length above it in a file is damage, and
// readers refuse it before allocating anything.
constexpr size_t MaxPictureBytes = 16u * 1024u * 1024u;

// The local time as recording files name and stamp it: yyyy-mm-dd-hh-nn-ss.
std::string TimeText(const QDateTime& time);

struct CreatedRecordingFile {
    std::unique_ptr<platform::LockedFile> File;  // empty, held; null on failure
    std::filesystem::path Path;                  // the file made, or the name that failed
    std::string Error;
};

// Creates `<folder>/<stem><extension>`, empty and held for writing. Two
// recordings started in the same second must not share a file, so an
// existing file is never opened: `_2`, `_3`, ... go before the extension
// until a free name is found.
CreatedRecordingFile CreateRecordingFile(const std::filesystem::path& folder, const std::string& stem,
                                         const std::string& extension);

}  // namespace viewer::recording
