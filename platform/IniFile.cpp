#include "platform/IniFile.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <list>

#include <QSaveFile>
#include <QString>

#include "platform/Latin1.h"

#include <SimpleIni.h>

namespace platform {

struct IniFile::Impl {
    CSimpleIniA ini{false, false, false};
};

namespace {

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// What the parser is given: every line of the file less its line end, a
// header line that never closes dropped (read as a header it would swallow
// the rest of the line, and saving it would grow it at every save), and
// the other control characters blanked, so nothing in a value can start a
// line of its own when it is written back. A UTF-8 signature counts only at
// the start of the file.
//
// Comments stay with the entry that follows them. The parser would take
// comment lines at the very top as the file's own comment, which saving
// writes apart from the entry they came with; a leading blank line makes
// every comment an entry's (and signature bytes that begin the first line
// kept a key's name). Comments above an empty "[]" are dropped: saving
// writes no header for it, so they would pass to the next key.
std::string cleanFileText(std::string_view data)
{
    if (data.starts_with("\xEF\xBB\xBF"))
        data.remove_prefix(3);
    std::string out = "\n";
    out.reserve(data.size() + 2);
    std::string comments;  // comment lines and the blank lines among them
    while (!data.empty()) {
        const size_t end = data.find('\n');
        std::string_view line = data.substr(0, end);
        data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        std::string clean(line);
        for (char& c : clean)
            if (c != '\t' && isControl(static_cast<unsigned char>(c)))
                c = ' ';
        const size_t first = clean.find_first_not_of(" \t");
        if (first != std::string::npos && clean[first] == '[' && clean.find(']', first) == std::string::npos)
            continue;
        if (first == std::string::npos || clean[first] == ';' || clean[first] == '#') {
            comments += clean;
            comments += '\n';
            continue;
        }
        // A line that is neither a header nor a key with a name says nothing;
        // the comments above it belong to the next entry.
        const bool header = clean[first] == '[';
        if (!header && (clean[first] == '=' || clean.find('=') == std::string::npos))
            continue;
        const bool emptyHeader = header && clean.find_first_not_of(" \t", first + 1) == clean.find(']', first);
        if (!emptyHeader)
            out += comments;
        comments.clear();
        out += clean;
        out += '\n';
    }
    return out;
}

// Names can neither break a line nor end a header or a key early, and keep
// no blanks at either end, which the reader would drop. A key's name does
// not start with a comment character either, which would make its line a
// comment; a section's may, as its line starts with "[". Blanks and comment
// characters go together, in any mixture: a clean name comes back as it is,
// so what is written is what is read back.
std::string cleanName(std::string_view name, bool key)
{
    std::string out;
    for (char c : name)
        out += isControl(static_cast<unsigned char>(c)) || c == '[' || c == ']' || c == '=' ? ' ' : c;
    const size_t first = out.find_first_not_of(key ? " \t;#" : " \t");
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

std::string cleanValue(std::string_view value)
{
    std::string out(value);
    for (char& c : out)
        if (isControl(static_cast<unsigned char>(c)))
            c = ' ';
    return out;
}

}  // namespace

std::string IniFile::sectionName(std::string_view section)
{
    return cleanName(section, false);
}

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
    const std::string text = cleanFileText(textFileToUtf8(data));
    m_impl->ini.LoadData(text.data(), text.size());
    // An empty "[]" holds nothing, but the parser keeps it as a section that
    // saving writes as blank lines, so each save would differ from the last.
    if (m_impl->ini.GetSection("") && m_impl->ini.GetSectionSize("") == 0)
        m_impl->ini.Delete("", nullptr);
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
    // One sign at most: "+-5" is no number.
    if (*first == '+' && last - first > 1 && first[1] != '-')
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
    const std::string s = cleanName(section, false), k = cleanName(key, true);
    if (k.empty())
        return;
    std::string v = cleanValue(value);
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
    // The nameless section holds the keys before the first header (and
    // those under "[]"): it comes first, as it is written, and is no section
    // of its own while it holds no key.
    std::vector<std::string> out;
    if (m_impl->ini.GetSectionSize("") > 0)
        out.emplace_back();
    for (const auto& e : names)
        if (*e.pItem != 0)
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
    // A key whose name starts with the bytes of a UTF-8 signature must not
    // come first in the file, where the next reading takes them for one.
    if (data.starts_with("\xEF\xBB\xBF"))
        data.insert(0, "\n");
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
