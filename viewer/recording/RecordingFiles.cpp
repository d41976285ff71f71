#include "viewer/recording/RecordingFiles.h"

#include "platform/LockedFile.h"

namespace viewer::recording {

std::string TimeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")).toStdString();
}

CreatedRecordingFile CreateRecordingFile(const std::filesystem::path& folder, const std::string& stem,
                                         const std::string& extension)
{
    // Far more than the recordings one second can start; a folder that
    // still has no free name is broken in some other way.
    constexpr int MaxSuffix = 1000;
    CreatedRecordingFile result;
    for (int n = 1; n <= MaxSuffix; ++n) {
        const std::string name = n == 1 ? stem + extension : stem + "_" + std::to_string(n) + extension;
        result.Path = folder / name;
        bool exists = false;
        result.File = platform::LockedFile::createExclusive(result.Path, &result.Error, &exists);
        if (result.File) {
            result.Error.clear();
            return result;
        }
        if (!exists)
            return result;
    }
    result.Error = "No free name for " + (folder / (stem + extension)).string();
    return result;
}

}  // namespace viewer::recording
