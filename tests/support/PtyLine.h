#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A pseudo-terminal whose other end a program opens as its serial port. The
// slave end stays open here too, raw, so a program that closes and reopens
// the port never meets a hung-up line, and the line's settings (the rate the
// program set, whether it holds the port) can be read from this side.
class PtyLine {
public:
    PtyLine();
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // The device the program opens.
    const std::string& path() const { return m_path; }
    // The end this side reads and writes (non-blocking).
    int master() const { return m_master; }

    // The rate the program last set on its end.
    int rate() const;
    // Whether a program holds the port open right now (it opens it exclusively).
    bool heldOpen() const;

    // Writes all of `bytes`, waiting while the line is full.
    void write(const std::vector<uint8_t>& bytes) const;
    // Reads until `count` bytes came or `timeoutMs` passed.
    std::vector<uint8_t> read(size_t count, int timeoutMs) const;

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

// The bytes of a text, for what goes over the line.
inline std::vector<uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Line-settings calls of the kernel's own interface; kept apart because its
// header clashes with <termios.h>.
int ptyRateOf(int fd);
void ptyMakeRaw(int fd);
bool ptyExclusive(int fd);

}  // namespace testsupport
