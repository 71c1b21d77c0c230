#pragma once

#include <string>

// The lock a launch holds while it may become the running copy: from before
// it looks for a running copy until, listening on the socket, it can answer
// (its event loop runs). Two launches at once then never both become a copy,
// and a stop command that finds no copy yet waits for the one starting
// instead of being lost. The lock dies with its process, however it ends.
class StartLock {
public:
    StartLock() = default;
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;
    ~StartLock() { release(); }

    // The lock file beside the socket.
    static std::string pathFor(const std::string& socketPath) { return socketPath + ".lock"; }

    // Takes the lock, waiting at most `timeoutMs` for a launch that holds it.
    bool acquire(const std::string& path, int timeoutMs);
    // Takes over a lock this process already holds (the launch front's, when
    // it loads the application); -1: none.
    void adopt(int fd);
    // Gives the descriptor away without releasing the lock.
    int take();
    bool held() const { return m_fd >= 0; }
    void release();

    enum class Starting { no, ended, stillStarting };
    // Whether another launch holds the lock (a copy is starting): no, one did
    // and let it go within `timeoutMs`, or it still holds it.
    static Starting waitWhileStarting(const std::string& path, int timeoutMs);

private:
    int m_fd = -1;
};
