/*
 * Carries the viewer's settings between the ini file and a plain object. Read replaces unusable
 * numbers with defaults, so a damaged entry does not stop the start, and Save writes the fields
 * back as they are. Both must treat "Search Item" alike, because SearchBy decides whether that key
 * holds a text or an index. The port goes its own way through SaveDefaultPort.
 */
#include "viewer/mainwindow/ViewerSettings.h"

#include <climits>
#include <system_error>

#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace viewer::mainwindow {

namespace {

constexpr const char* kSetup = "Setup";
constexpr const char* kInfoServerSetup = "Info Server Setup";

// The record countdown counts recording time in tenths of a second.
constexpr int kMaxRecordingTime = INT_MAX / 10;
// The accepted "Search By" values are therefore 0, 1 and 2.
constexpr int kSearchMethods = 3;

// A value outside low to high, both included, gives way to the default and not to the nearest
// bound: a "Recording Time" of 0 is read as 30, not 1.
int readInRange(const platform::IniFile& ini, const char* section, const char* key, int def,
                int low, int high)
{
    const int value = ini.readInteger(section, key, def);
    return value < low || value > high ? def : value;
}

bool isFolder(const std::filesystem::path& p)
{
    // With an error code, is_directory answers false for a path it cannot examine instead of
    // throwing.
    std::error_code ec;
    return !p.empty() && std::filesystem::is_directory(p, ec);
}

}  // namespace

std::filesystem::path ViewerSettings::FilePath(const std::filesystem::path& programFolder)
{
    return platform::resolveUnder(programFolder, "DATA\\Kestro.ini");
}

ViewerSettings ViewerSettings::Read(const std::filesystem::path& programFolder, bool firstInstance)
{
    platform::IniFile ini(FilePath(programFolder));
    ViewerSettings s;

    const std::filesystem::path defaultFolder = platform::resolveUnder(programFolder, "Image");
    s.RecordFolder = ini.readString(kSetup, "File Dir", defaultFolder.string());
    // Only the fallback folder is created here; a stored folder that is gone is not made anew but
    // replaced.
    if (!isFolder(s.RecordFolder)) {
        platform::ensureFolder(defaultFolder);
        s.RecordFolder = defaultFolder;
    }

    s.RecordingTime = readInRange(ini, kSetup, "Recording Time", DefaultRecordingTime, 1,
                                  kMaxRecordingTime);
    // Later viewers leave the field at 0. For the first one, a stored 70000 is out of range and
    // becomes DefaultPort, 81.
    if (firstInstance)
        s.IncomingPort = readInRange(ini, kSetup, "Port", DefaultPort, 1, 65535);

    const std::filesystem::path defaultWave = platform::resolveUnder(programFolder, "Data\\Alert.wav");
    s.AlarmSoundFile = ini.readString(kSetup, "Wave File", defaultWave.string());
    // Any play time the alarm-sound dialog takes, which is any count of
    // seconds; 10000000 is its "repeat".
    s.AlarmPlayTime = readInRange(ini, kSetup, "Wave Time", 0, 0, INT_MAX);
    s.UseAviFormat = ini.readInteger(kSetup, "Use AVI", 0) != 0;
    s.MinFreeSpaceMB = readInRange(ini, kSetup, "Min Free Space MB", DefaultMinFreeSpaceMB, 0, INT_MAX);

    s.InfoServer = ini.readInteger(kInfoServerSetup, "Info Server", 0);
    s.SearchBy = readInRange(ini, kInfoServerSetup, "Search By", 0, 0, kSearchMethods - 1);
    // SearchBy has to be read before this point. Only the field that matches it is filled; the
    // other keeps its initial value.
    if (s.SearchBy != 0)
        s.SearchItemText = ini.readString(kInfoServerSetup, "Search Item", "");
    else
        s.SearchItemIndex = readInRange(ini, kInfoServerSetup, "Search Item", 0, 0, INT_MAX);

    platform::ensureFolder(s.RecordFolder);
    return s;
}

bool ViewerSettings::Save(const std::filesystem::path& programFolder, std::string* error) const
{
    // A missing file is created by the save itself; a missing DATA folder
    // is an error here, it is made at start-up.
    const std::filesystem::path file = FilePath(programFolder);
    platform::IniFile ini(file);
    ini.writeString(kSetup, "File Name", "");
    ini.writeString(kSetup, "File Dir", RecordFolder.string());
    ini.writeInteger(kSetup, "Recording Time", RecordingTime);
    ini.writeString(kSetup, "Wave File", AlarmSoundFile);
    ini.writeInteger(kSetup, "Use AVI", UseAviFormat ? 1 : 0);
    ini.writeInteger(kSetup, "Wave Time", AlarmPlayTime);
    ini.writeInteger(kSetup, "Min Free Space MB", MinFreeSpaceMB);

    ini.writeInteger(kInfoServerSetup, "Info Server", InfoServer);
    ini.writeInteger(kInfoServerSetup, "Search By", SearchBy);
    // The same choice as in Read, so the key comes back in the form it was written.
    if (SearchBy != 0)
        ini.writeString(kInfoServerSetup, "Search Item", SearchItemText);
    else
        ini.writeInteger(kInfoServerSetup, "Search Item", SearchItemIndex);
    return ini.save(error);
}

// Static, so the caller's settings object is neither needed nor changed; the new port shows up
// with the next Read. The port is written as given, and Read checks the range.
bool ViewerSettings::SaveDefaultPort(const std::filesystem::path& programFolder, int port,
                                     std::string* error)
{
    platform::IniFile ini(FilePath(programFolder));
    ini.writeInteger(kSetup, "Port", port);
    return ini.save(error);
}

}  // namespace viewer::mainwindow
