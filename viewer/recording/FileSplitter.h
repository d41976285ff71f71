#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "viewer/recording/ImageDataFile.h"

namespace viewer::recording {

struct SplitResult {
    std::vector<std::filesystem::path> Parts;  // in order, each whole
    std::string Error;                         // empty when the split ran to the end
    bool ok() const { return Error.empty(); }
};

// Cuts an image data file into N files of the same format, each with its
// own header and whole records. One picture is in memory at a time.
class FileSplitter {
public:
    // Called after each record with the KB read so far and the KB to read.
    using Progress = std::function<void(int64_t position, int64_t maximum)>;

    explicit FileSplitter(Progress progress = {}) : m_progress(std::move(progress)) {}

    // Chooses the copy by the source's extension: ".dat" plain, ".dic" and
    // ".dri" by the year in their header. The save folder is made (one
    // level) when missing. Existing parts of the same name are replaced.
    SplitResult Split(const std::filesystem::path& source, int partCount, const std::filesystem::path& folder);

    // Records to the end of the file, whatever the year; ".dat" parts.
    SplitResult SplitDataFile(const std::filesystem::path& source, int partCount,
                              const std::filesystem::path& folder);
    // Blocks when the year marks a repeating image file; the parts' kind
    // and extension follow the year, and parts of a repeating image file
    // become collections without blocks.
    SplitResult SplitCollectionFile(const std::filesystem::path& source, int partCount,
                                    const std::filesystem::path& folder);

    // The size in KB as the form shows it, single precision.
    static float SizeKB(uint64_t size);
    // How many source bytes each part covers: infinite or not a number for
    // a count of 0 or less.
    static float BytesPerPart(float sizeKB, int partCount);
    // `<folder>/<name without its last 4 characters>_(k)<extension>`.
    static std::filesystem::path PartPath(const std::filesystem::path& folder, const std::string& sourceName, int k,
                                          const std::string& extension);

private:
    SplitResult Copy(const std::filesystem::path& source, int partCount, const std::filesystem::path& folder,
                     ImageDataLayout layout);

    Progress m_progress;
};

}  // namespace viewer::recording
