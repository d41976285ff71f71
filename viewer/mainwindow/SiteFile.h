#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QString>

namespace viewer::mainwindow {

// One bookmark as DATA/site.ini keeps it.
struct SiteRecord {
    QString Address;
    QString PortText;
    QString CameraName;
    QString PublisherName;
};

// The bookmark file: one section per bookmark, named "<IP>:<port>", with the
// keys "IP", "Camera Name", "Publisher Name", "Public Password", "Supervisor
// Password" and "Port". The viewer stores no password: both password keys
// are written empty and never read.
class SiteFile {
public:
    static std::filesystem::path FilePath(const std::filesystem::path& programFolder);

    // Every section in file order, whatever its name; a missing "Port" is 80.
    // A missing file gives no bookmarks.
    static std::vector<SiteRecord> Load(const std::filesystem::path& file);

    // Writes the bookmarks in order through a temporary file and a rename,
    // so a crash never loses the old file. Two bookmarks of the same section
    // name write one section; the later one's values win. Bookmarks of other
    // names that the file would not tell apart keep sections of their own.
    // Returns false with the reason when the file cannot be written.
    static bool Save(const std::filesystem::path& file, const std::vector<SiteRecord>& sites,
                     std::string* error = nullptr);
};

// A name that a camera reported, without the control characters that could
// break a row or the bookmark file.
QString CleanCameraName(const QString& name);

}  // namespace viewer::mainwindow
