#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <QStringList>

namespace serialsetup {

// The entries of a list file, one a line: line ends (CR, LF or both) are
// dropped, an empty line is an entry of its own and a final line end adds
// none. UTF-8, or Latin-1 where the file is not valid UTF-8. Nothing when the
// file is missing or cannot be read.
std::optional<QStringList> readListFile(const std::filesystem::path& file);
// The same for the bytes of such a file.
QStringList listEntries(std::string_view bytes);

// The three info-server entries used when no list file exists.
QStringList builtInInfoServers();
// The info-server list: the lines of Data\InfoServer.txt under `folder`, else
// the built-in three.
QStringList infoServerEntries(const std::filesystem::path& folder);
// The camera category list: the lines of Category.dat in `folder`, else the
// built-in list whose indexes the cameras store.
QStringList categoryEntries(const std::filesystem::path& folder);

}  // namespace serialsetup
