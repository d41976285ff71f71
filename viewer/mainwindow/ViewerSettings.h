#pragma once

#include <filesystem>
#include <string>

namespace viewer::mainwindow {

// The viewer's own settings file, DATA/Kestro.ini under the program folder.
// The main window reads it once at start-up and writes it once when it is
// destroyed; only Set Computer Incoming Port writes "Port". Keys the file
// holds besides ours are kept.
class ViewerSettings {
public:
    static constexpr int DefaultRecordingTime = 30;
    static constexpr int DefaultPort = 81;

    std::filesystem::path RecordFolder;
    int RecordingTime = DefaultRecordingTime;
    // Read only by the first viewer on the machine; 0 otherwise.
    int IncomingPort = 0;
    std::string AlarmSoundFile;
    int AlarmPlayTime = 0;
    bool UseAviFormat = false;
    // Recordings stop before the record folder's file system has less than
    // this many megabytes free; 0 for no floor.
    static constexpr int DefaultMinFreeSpaceMB = 1024;
    int MinFreeSpaceMB = DefaultMinFreeSpaceMB;

    // Section "Info Server Setup": the search page's last choices.
    int InfoServer = 0;
    int SearchBy = 0;
    int SearchItemIndex = 0;       // when SearchBy is 0
    std::string SearchItemText;    // otherwise

    static std::filesystem::path FilePath(const std::filesystem::path& programFolder);

    // Reads the file (defaults for what is missing or unusable) and creates
    // the record folder; a stored folder that no longer exists gives way to
    // <program>/Image.
    static ViewerSettings Read(const std::filesystem::path& programFolder, bool firstInstance);

    // Writes every key but "Port". Returns false with the reason when the
    // file cannot be written.
    bool Save(const std::filesystem::path& programFolder, std::string* error = nullptr) const;

    // Writes "Port" alone, for "Set as Default Port No.".
    static bool SaveDefaultPort(const std::filesystem::path& programFolder, int port,
                                std::string* error = nullptr);
};

}  // namespace viewer::mainwindow
