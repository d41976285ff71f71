/*
 * Implements the scratch folder and the input cursor for the fuzz targets. The folder is created
 * on first use and then shared by later inputs; the cursor's reads all end in take, which shortens
 * what remains.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fuzzsupport {

namespace {

struct Scratch {
    Scratch()
    {
        std::error_code ec;
        const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                        : std::filesystem::temp_directory_path();
        std::string pattern = (base / "kestro-fuzz-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so the path is copied only afterwards.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& ScratchFolder()
{
    static const Scratch scratch;
    return scratch.path;
}

uint8_t Cursor::u8()
{
    const auto b = take(1);
    return b.empty() ? 0 : b[0];
}

uint16_t Cursor::be16()
{
    // Read in its own statement because the operands of | have no fixed evaluation order.
    const uint16_t high = u8();
    return static_cast<uint16_t>((high << 8) | u8());
}

std::span<const uint8_t> Cursor::take(size_t count)
{
    // Limiting the count keeps first() within its precondition.
    const auto piece = m_rest.first(std::min(count, m_rest.size()));
    m_rest = m_rest.subspan(piece.size());
    return piece;
}

}  // namespace fuzzsupport
