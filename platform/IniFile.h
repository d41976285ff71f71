#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An INI file held in memory. Section and key names match without regard to
// case; sections keep the order of the file. Names and values are UTF-8; a
// file that is not valid UTF-8 as a whole was written in Latin-1 and is read
// as such. A value with blanks at either end is kept between double quotes.
//
// Whatever a caller writes (a camera's name, a path from a dialog) stays one
// value of one key: control characters in values become blanks, names lose
// control characters, "[", "]", "=" and blanks at either end, and the names
// of keys lose leading comment characters too; a key whose name is left
// empty is not written, a section's is the nameless section. On
// reading, a header line without "]" is skipped, a UTF-8 signature counts
// only at the start of the file, and the keys under an empty header "[]"
// belong with the keys before the first header. So a file read, saved and
// read again gives the same sections, keys and values.
// Nothing reaches the disk until save(), which writes a temporary file in the
// same folder and renames it over the old one, so a crash mid-save never
// leaves half a settings file behind.
class IniFile {
public:
    // Reads the file when it exists. A file that cannot be read, or that is
    // malformed, yields what could be read and defaults for the rest.
    explicit IniFile(std::filesystem::path path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Reads the file again, dropping unsaved changes.
    void reload();

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def = {}) const;
    // A value that is not a whole decimal number within int range gives `def`.
    int readInteger(std::string_view section, std::string_view key, int def) const;
    // Non-zero is true, as the integer reading of the value.
    bool readBool(std::string_view section, std::string_view key, bool def) const;

    // The name under which writeString keeps a section it is given as
    // `section`. Names match without regard to ASCII case on top of that.
    static std::string sectionName(std::string_view section);

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);

    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;                      // in file order
    std::vector<std::string> keys(std::string_view section) const;  // in file order
    void eraseSection(std::string_view section);
    void deleteKey(std::string_view section, std::string_view key);
    void clear();

    // Writes the file through a temporary file and a rename. Returns false
    // with the reason in `error` when it cannot.
    bool save(std::string* error = nullptr) const;

private:
    struct Impl;
    std::filesystem::path m_path;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
