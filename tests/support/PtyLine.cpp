/*
 * Holds both ends of a pseudo-terminal and plays the device on the master end, while a program
 * uses the slave by its path. The master is non-blocking, so write and read try first and poll for
 * a bounded time when nothing moves.
 */
#include "tests/support/PtyLine.h"

#include <chrono>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace testsupport {

PtyLine::PtyLine()
{
    char name[128] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    m_path = name;
    ptyMakeRaw(m_slave);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
}

PtyLine::~PtyLine()
{
    close(m_master);
    close(m_slave);
}

int PtyLine::rate() const
{
    return ptyRateOf(m_slave);
}

bool PtyLine::heldOpen() const
{
    return ptyExclusive(m_slave);
}

void PtyLine::write(const std::vector<uint8_t>& bytes) const
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        // The 5000 ms apply to each wait, not to the whole write, so a slow reader that keeps
        // draining the line doesn't cause a failure.
        pollfd p{m_master, POLLOUT, 0};
        if (poll(&p, 1, 5000) <= 0)
            throw std::runtime_error("pseudo-terminal stayed full");
    }
}

std::vector<uint8_t> PtyLine::read(size_t count, int timeoutMs) const
{
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<uint8_t> got;
    while (got.size() < count) {
        uint8_t buf[4096];
        // Asking for no more than is missing leaves later bytes in the line for the next call.
        const ssize_t n = ::read(m_master, buf, std::min(sizeof buf, count - got.size()));
        if (n > 0) {
            got.insert(got.end(), buf, buf + n);
            continue;
        }
        // Checked only after a read without data, so a timeout of 0 still collects bytes already
        // waiting.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{m_master, POLLIN, 0};
        poll(&p, 1, int(left));
    }
    return got;
}

}  // namespace testsupport
