/*
 * Connects a launch to the running copy over a non-blocking Unix stream socket, then reads
 * newline-ended lines and writes data, with each call bounded by its own time limit counted from
 * its start on the steady clock. connectTo retries connect with short sleeps, and readLine and
 * write wait through poll with the time msLeft says remains. readLine keeps any bytes after the
 * first newline in m_buffer for its next call. peerOfSameUser reads the credentials of the process
 * at the other end of a connected socket.
 */
#include "launch/HandOverLink.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "launch/HandOverProtocol.h"

namespace {

using Steady = std::chrono::steady_clock;

// Milliseconds left of a wait that started at `start`.
int msLeft(Steady::time_point start, int timeoutMs) {
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
    // Clamped at zero so that a spent limit gives poll a zero timeout, which returns at once, and
    // never a negative one, which would wait without end. For example, a limit of 3000 with 3500
    // spent gives 0.
    return int(std::max<long long>(0, timeoutMs - spent));
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool HandOverLink::connectTo(const std::string& path, int timeoutMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed sun_path needs a byte left for its terminating NUL, so the path must be strictly
    // shorter than the field.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) return false;
    const auto start = Steady::now();
    // A full backlog refuses for now: try again until the time is up.
    while (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // Any other error, such as no socket file or nobody listening, fails at once; the socket
        // stays in m_fd until close() or the destructor.
        if (errno != EAGAIN && errno != EINTR) return false;
        // Checked after a failed attempt, so at least one connect is tried even with a zero limit.
        if (msLeft(start, timeoutMs) == 0) return false;
        ::poll(nullptr, 0, HandOver::connectRetryMs);
    }
    return true;
}

std::optional<std::string> HandOverLink::readLine(int timeoutMs,
                                                  const std::function<bool()>& waitOn) {
    auto start = Steady::now();
    size_t end;
    // A line left in the buffer by an earlier read is returned without polling.
    while ((end = m_buffer.find('\n')) == std::string::npos) {
        // Checked only while no newline has arrived, so the buffer can pass maxLine by up to one
        // chunk before the read gives up.
        if (m_buffer.size() > size_t(HandOver::maxLine)) return std::nullopt;
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, msLeft(start, timeoutMs));
        if (ready < 0 && errno == EINTR) continue;
        // On a timeout, waitOn may grant a full new timeoutMs by restarting the clock.
        if (ready == 0 && waitOn && waitOn()) {
            start = Steady::now();
            continue;
        }
        if (ready <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = ::read(m_fd, chunk, sizeof(chunk));
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // A copy that ended before it took the connection resets it.
        m_peerClosed = n == 0 || (n < 0 && errno == ECONNRESET);
        if (n <= 0) return std::nullopt;
        m_buffer.append(chunk, size_t(n));
    }
    std::string_view line(m_buffer.data(), end);
    while (!line.empty() && isSpace(line.front())) line.remove_prefix(1);
    while (!line.empty() && isSpace(line.back())) line.remove_suffix(1);
    // Copied before the erase, because the view points into m_buffer.
    std::string result(line);
    // Drops the line and its newline; the bytes after it stay for the next call.
    m_buffer.erase(0, end + 1);
    return result;
}

bool HandOverLink::write(const std::string& data, int timeoutMs) {
    const auto start = Steady::now();
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE that ends the
        // process.
        const ssize_t n = ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd p{m_fd, POLLOUT, 0};
        // Waits for room in the send buffer; a timeout returns false with part of the data
        // possibly sent.
        if (::poll(&p, 1, msLeft(start, timeoutMs)) == 0) return false;
    }
    return true;
}

void HandOverLink::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// SO_PEERCRED gives the peer's credentials, and its pid is returned only when its uid equals this
// process's real uid and the pid is positive.
std::optional<long long> peerOfSameUser(int fd) {
    struct ucred cred {};
    socklen_t length = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return std::nullopt;
    if (cred.uid != ::getuid() || cred.pid <= 0) return std::nullopt;
    return cred.pid;
}
