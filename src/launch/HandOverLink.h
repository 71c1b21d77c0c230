#pragma once

#include <functional>
#include <optional>
#include <string>

// A launch's side of the hand-over: one connection to the running copy, read
// and written with time limits. The launch has nothing else to do meanwhile,
// so it waits here. Used alike by the launch front and by the application.
class HandOverLink {
public:
    HandOverLink() = default;
    HandOverLink(const HandOverLink&) = delete;
    HandOverLink& operator=(const HandOverLink&) = delete;
    ~HandOverLink() { close(); }

    // Connects to the socket file `path`, trying again while its backlog is
    // full, until `timeoutMs` is up.
    bool connectTo(const std::string& path, int timeoutMs);
    int fd() const { return m_fd; }
    // The next line without its newline and the whitespace around it;
    // nothing when it grows past HandOver::maxLine, the peer closes or
    // `timeoutMs` passes first. Each time `timeoutMs` passes, `waitOn` (when
    // given) may grant another as long.
    std::optional<std::string> readLine(int timeoutMs, const std::function<bool()>& waitOn = {});
    // Whether the peer closed the connection.
    bool peerClosed() const { return m_peerClosed; }
    bool write(const std::string& data, int timeoutMs);
    void close();

private:
    int m_fd = -1;
    bool m_peerClosed = false;
    std::string m_buffer;
};

// The process at the other end of a connected Unix socket, when it runs as
// this user.
std::optional<long long> peerOfSameUser(int fd);
