#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include <QString>

namespace platform {
class IniFile;
}

namespace serialsetup {

// A whole number as the factory files write them: decimal with an optional
// sign, or hexadecimal after "0x". Nothing for anything else or a number
// outside int.
std::optional<int> parseFactoryInteger(std::string_view text);

// The factory values of section "Load Default" of a defaults file. Key names
// match in any case; a missing file, section or key gives the caller's
// default. The file is only read.
class DefaultsFile {
public:
    explicit DefaultsFile(const std::filesystem::path& path);
    ~DefaultsFile();
    DefaultsFile(const DefaultsFile&) = delete;
    DefaultsFile& operator=(const DefaultsFile&) = delete;

    QString text(std::string_view key, const QString& def) const;
    // A value that is no whole number gives `def`.
    int integer(std::string_view key, int def) const;
    bool flag(std::string_view key, bool def) const;

private:
    std::unique_ptr<platform::IniFile> m_ini;
};

// The DNS server the factory values name when the file names none: a
// well-known public resolver.
inline constexpr const char* kDefaultDnsOctets[4] = {"9", "9", "9", "9"};

}  // namespace serialsetup
