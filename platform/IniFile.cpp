#include "platform/IniFile.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <list>

#include <QSaveFile>
#include <QString>

#include <SimpleIni.h>

namespace platform {

struct IniFile::Impl {
    CSimpleIniA ini{false, false, false};
};

IniFile::IniFile(std::filesystem::path path)
    : m_path(std::move(path)), m_impl(std::make_unique<Impl>())
{
    reload();
}

IniFile::~IniFile() = default;

void IniFile::reload()
{
    m_impl->ini.Reset();
    m_impl->ini.SetSpaces(false);
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // SimpleIni keeps every section and key it could parse before trouble.
    m_impl->ini.LoadData(data.data(), data.size());
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view def) const
{
    const std::string s(section), k(key);
    const char* v = m_impl->ini.GetValue(s.c_str(), k.c_str(), nullptr);
    if (!v)
        return std::string(def);
    // Values keep leading and trailing blanks only inside double quotes, as
    // Windows profile files do; the quotes themselves are not part of it.
    std::string value(v);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

int IniFile::readInteger(std::string_view section, std::string_view key, int def) const
{
    const std::string text = readString(section, key);
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return def;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    if (*first == '+')
        ++first;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return def;
    return value;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string s(section), k(key);
    std::string v(value);
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    if (!v.empty() && (isBlank(v.front()) || isBlank(v.back()) ||
                       (v.size() >= 2 && v.front() == '"' && v.back() == '"')))
        v = '"' + v + '"';
    m_impl->ini.SetValue(s.c_str(), k.c_str(), v.c_str());
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

bool IniFile::sectionExists(std::string_view section) const
{
    const std::string s(section);
    return m_impl->ini.GetSection(s.c_str()) != nullptr;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const
{
    const std::string s(section), k(key);
    return m_impl->ini.GetValue(s.c_str(), k.c_str(), nullptr) != nullptr;
}

std::vector<std::string> IniFile::sections() const
{
    CSimpleIniA::TNamesDepend names;
    m_impl->ini.GetAllSections(names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& e : names)
        out.emplace_back(e.pItem);
    return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const
{
    const std::string s(section);
    CSimpleIniA::TNamesDepend names;
    m_impl->ini.GetAllKeys(s.c_str(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& e : names)
        out.emplace_back(e.pItem);
    return out;
}

void IniFile::eraseSection(std::string_view section)
{
    const std::string s(section);
    m_impl->ini.Delete(s.c_str(), nullptr);
}

void IniFile::deleteKey(std::string_view section, std::string_view key)
{
    const std::string s(section), k(key);
    m_impl->ini.Delete(s.c_str(), k.c_str());
}

void IniFile::clear()
{
    m_impl->ini.Reset();
}

bool IniFile::save(std::string* error) const
{
    std::string data;
    if (m_impl->ini.Save(data) < 0) {
        if (error)
            *error = "Cannot format " + m_path.string();
        return false;
    }
    QSaveFile file(QString::fromStdString(m_path.string()));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size()) ||
        !file.commit()) {
        if (error)
            *error = "Cannot write " + m_path.string() + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace platform
