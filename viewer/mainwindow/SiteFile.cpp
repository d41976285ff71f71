#include "viewer/mainwindow/SiteFile.h"

#include <map>

#include "common/Convert.h"
#include "platform/IniFile.h"
#include "platform/Latin1.h"
#include "platform/Paths.h"

namespace viewer::mainwindow {

namespace {

constexpr int kDefaultPort = 80;

QString read(const platform::IniFile& ini, const std::string& section, const char* key)
{
    return QString::fromStdString(ini.readString(section, key));
}

}  // namespace

std::filesystem::path SiteFile::FilePath(const std::filesystem::path& programFolder)
{
    return platform::resolveUnder(programFolder, "DATA/site.ini");
}

std::vector<SiteRecord> SiteFile::Load(const std::filesystem::path& file)
{
    const platform::IniFile ini(file);
    std::vector<SiteRecord> sites;
    for (const std::string& section : ini.sections()) {
        SiteRecord site;
        site.Address = read(ini, section, "IP");
        site.CameraName = CleanCameraName(read(ini, section, "Camera Name"));
        site.PublisherName = CleanCameraName(read(ini, section, "Publisher Name"));
        site.PortText = QString::number(ini.readInteger(section, "Port", kDefaultPort));
        sites.push_back(site);
    }
    return sites;
}

bool SiteFile::Save(const std::filesystem::path& file, const std::vector<SiteRecord>& sites, std::string* error)
{
    platform::IniFile ini(file);
    ini.clear();
    // Each bookmark's name to the section it went to. An equal bookmark
    // written before keeps its place and takes the later values. A bookmark
    // that only the file cannot tell apart from an earlier one (names match
    // there without regard to case, blanks at either end and brackets) gets a
    // section of its own, or after a restart one row would show the other's
    // address; loading takes sections by their keys, not their names.
    std::map<std::string, std::string> sectionOf;
    for (const SiteRecord& site : sites) {
        const std::string name = (site.Address + ":" + site.PortText).toStdString();
        auto [at, added] = sectionOf.try_emplace(name, name);
        std::string& section = at->second;
        for (int n = 2; added && ini.sectionExists(platform::IniFile::sectionName(section)); ++n)
            section = name + " (" + std::to_string(n) + ")";
        ini.writeString(section, "IP", site.Address.toStdString());
        ini.writeString(section, "Camera Name", CleanCameraName(site.CameraName).toStdString());
        ini.writeString(section, "Publisher Name", CleanCameraName(site.PublisherName).toStdString());
        ini.writeString(section, "Public Password", "");
        ini.writeString(section, "Supervisor Password", "");
        ini.writeInteger(section, "Port", common::TryStrToInt(site.PortText).value_or(0));
    }
    return ini.save(error);
}

QString CleanCameraName(const QString& name)
{
    QString clean;
    clean.reserve(name.size());
    for (QChar c : name)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && c.category() != QChar::Other_Control)
            clean += c;
    return clean;
}

}  // namespace viewer::mainwindow
