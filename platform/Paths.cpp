/*
 * Locates the program's folder through /proc/self/exe and maps Windows-style names to paths
 * beneath a base folder. The mapping reads the disk at each call and caches nothing, so the same
 * name can resolve differently once files appear. Folder creation is separate: resolving a name
 * creates nothing.
 */
#include "platform/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

fs::path programFolder()
{
    if (const char* dir = std::getenv("KESTRO_PROGRAM_DIR"); dir && *dir)
        return fs::path(dir);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path();
    return exe.parent_path();
}

std::string programName()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.stem().string();
}

// File names are bytes, not always valid text: only ASCII letters fold, so
// two names that differ in any other byte stay different.
static bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char x, char y) { return fold(static_cast<unsigned char>(x)) == fold(static_cast<unsigned char>(y)); });
}

fs::path resolveUnder(const fs::path& base, std::string_view windowsName)
{
    fs::path result = base;
    bool searching = true;  // stop looking once a component is missing
    size_t start = 0;
    // With `<=`, a start equal to the size still yields an empty part, which is skipped; the next
    // start then ends the loop.
    while (start <= windowsName.size()) {
        size_t end = windowsName.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = windowsName.size();
        const std::string part(windowsName.substr(start, end - start));
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // Skipping is not stepping back: "A\..\B" gives base/A/B, not base/B.
        if (part == "..") {  // never leave the base folder
            continue;
        }
        std::string chosen = part;
        if (searching) {
            std::error_code ec;
            // An exact match wins, so with both "Data" and "DATA" present the spelling asked for
            // is used.
            if (fs::exists(result / part, ec)) {
                chosen = part;
            } else {
                bool found = false;
                // If the folder cannot be opened, `ec` takes the error and the loop runs zero
                // times, which counts as not found.
                for (const auto& entry : fs::directory_iterator(result, ec)) {
                    const std::string name = entry.path().filename().string();
                    if (sameIgnoringCase(name, part)) {
                        chosen = name;
                        found = true;
                        break;
                    }
                }
                // Nothing can exist below a missing component, so the rest are appended as given
                // without reading the disk.
                if (!found)
                    searching = false;
            }
        }
        result /= chosen;
    }
    return result;
}

fs::path programFile(std::string_view windowsName)
{
    return resolveUnder(programFolder(), windowsName);
}

bool ensureFolder(const fs::path& dir, std::string* error)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The second test catches a path that raised no error yet is not a folder; `ec` is then empty,
    // hence the fixed text.
    if (ec || !fs::is_directory(dir)) {
        if (error)
            *error = "Cannot create the folder " + dir.string() + ": " +
                     (ec ? ec.message() : std::string("not a folder"));
        return false;
    }
    return true;
}

}  // namespace platform
