/*
 * Takes and probes the start lock with flock on a file beside the socket. acquire opens or creates
 * the file, holds an exclusive lock and keeps the descriptor in m_fd until release, take or
 * destruction. waitWhileStarting only opens a file that already exists and asks for a shared lock,
 * which is granted once no exclusive holder remains. Both wait by retrying a non-blocking flock
 * every kRetryMs rather than blocking in the kernel.
 */
#include "launch/StartLock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

constexpr int kRetryMs = 10;

// Tries `lock` on `fd` until it is granted or `timeoutMs` passed; whether it
// ever had to wait is told through `waited`.
bool lockWithin(int fd, int operation, int timeoutMs, bool* waited) {
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
    *waited = false;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        // Any error other than contention or an interrupt ends the attempt at once, without
        // waiting out the timeout.
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (Steady::now() >= deadline) return false;
        *waited = true;
        ::poll(nullptr, 0, kRetryMs);
    }
}

}  // namespace

bool StartLock::acquire(const std::string& path, int timeoutMs) {
    // Releasing first means a second acquire drops the lock held before instead of keeping two
    // descriptors.
    release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool waited = false;
    if (!lockWithin(fd, LOCK_EX, timeoutMs, &waited)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void StartLock::adopt(int fd) {
    release();
    m_fd = fd;
}

int StartLock::take() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void StartLock::release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

StartLock::Starting StartLock::waitWhileStarting(const std::string& path, int timeoutMs) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // No launch ever made it: none is starting.
    if (fd < 0) return Starting::no;
    bool waited = false;
    const bool free = lockWithin(fd, LOCK_SH, timeoutMs, &waited);
    ::close(fd);
    if (!free) return Starting::stillStarting;
    // Granted at the first try means no launch held it; granted only after waiting means a
    // starting launch let it go.
    return waited ? Starting::ended : Starting::no;
}
