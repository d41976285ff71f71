#pragma once

// What the fuzz targets share: a property check that stops the run with a
// finding, a scratch folder for targets that go through files, and a cursor
// that splits one input into the pieces a target needs.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>

#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)

namespace fuzzsupport {

// A folder of this process's own, in memory when /dev/shm exists (a target
// that writes files runs far faster there), removed when the process ends.
const std::filesystem::path& ScratchFolder();

// Takes bytes off the front of an input; past the end it yields zeros and
// empty spans.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : m_rest(data, size) {}

    bool empty() const { return m_rest.empty(); }
    size_t left() const { return m_rest.size(); }
    uint8_t u8();
    uint16_t be16();
    // At most `count` bytes.
    std::span<const uint8_t> take(size_t count);
    std::span<const uint8_t> rest() { return take(m_rest.size()); }

private:
    std::span<const uint8_t> m_rest;
};

}  // namespace fuzzsupport
