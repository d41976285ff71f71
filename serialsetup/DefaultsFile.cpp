/*
 * Reads single values from one section of an ini file and falls back to the caller's default.
 * Flags are read through integers, and integers through the strict text parser, so the fallback
 * rules build on each other.
 */
#include "serialsetup/DefaultsFile.h"

#include <charconv>
#include <limits>

#include "platform/IniFile.h"

namespace serialsetup {

namespace {
const char kSection[] = "Load Default";
}

std::optional<int> parseFactoryInteger(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The sign is already gone, so "-0x10" gives -16. A bare "0x" stays decimal and fails at the
    // x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars takes a minus of its own, so without this test "--5" would pass as 5.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (negative)
        value = -value;
    // The wider type lets "-2147483648" through, whose digits alone exceed int.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

DefaultsFile::DefaultsFile(const std::filesystem::path& path)
    : m_ini(std::make_unique<platform::IniFile>(path))
{
}

DefaultsFile::~DefaultsFile() = default;

QString DefaultsFile::text(std::string_view key, const QString& def) const
{
    if (!m_ini->valueExists(kSection, key))
        return def;
    return QString::fromStdString(m_ini->readString(kSection, key));
}

int DefaultsFile::integer(std::string_view key, int def) const
{
    if (!m_ini->valueExists(kSection, key))
        return def;
    return parseFactoryInteger(m_ini->readString(kSection, key)).value_or(def);
}

bool DefaultsFile::flag(std::string_view key, bool def) const
{
    return integer(key, def ? 1 : 0) != 0;
}

}  // namespace serialsetup
