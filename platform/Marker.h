#pragma once

#include <memory>
#include <string>

namespace platform {

// A system-wide marker that tells programs on this machine apart (the
// viewer's "Kestro" and "Kestro<port>"). It exists while some process holds
// it and is released when that process ends, however it ends. Markers are
// locked files in a folder of the user's own (KESTRO_MARKER_DIR in tests).
class Marker {
public:
    ~Marker();
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

    // Takes the marker. Returns nullptr when another holder has it or the
    // marker folder cannot be used; `error` then says why.
    static std::unique_ptr<Marker> create(const std::string& name, std::string* error = nullptr);
    // Whether any process, this one included, holds the marker.
    static bool exists(const std::string& name);

    const std::string& name() const { return m_name; }

private:
    Marker(std::string name, int fd) : m_name(std::move(name)), m_fd(fd) {}
    std::string m_name;
    int m_fd;
};

}  // namespace platform
