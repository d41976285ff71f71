#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The folder that holds the running program and the data shipped beside it.
// The test-only variable KESTRO_PROGRAM_DIR replaces it.
std::filesystem::path programFolder();

// The running program's file name without its folder and extension; files
// that belong to one program (its language file) are named after it, so a
// renamed copy finds its own.
std::string programName();

// Turns a Windows-style relative name such as "DATA\site.ini" into a path
// under `base`. Each component matches an existing entry without regard to
// case (an existing "Data" serves "DATA"); components that do not exist keep
// the spelling they were given, so a file created later has that name.
std::filesystem::path resolveUnder(const std::filesystem::path& base, std::string_view windowsName);

// resolveUnder(programFolder(), windowsName).
std::filesystem::path programFile(std::string_view windowsName);

// Creates `dir` and its missing parents. Returns false and a reason naming
// the folder when that fails.
bool ensureFolder(const std::filesystem::path& dir, std::string* error = nullptr);

}  // namespace platform
