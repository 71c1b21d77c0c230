/*
 * Each call stamps its line first, then opens, writes and closes on its own, so no descriptor is
 * kept between lines; the path is whatever the caller passes, defaultPath's or another.
 */
#include "launch/DebugLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace DebugLogFile {

std::string defaultPath() {
    // The test environment gives every run its own file, so that parallel
    // runs on one machine do not truncate each other's log.
    const char* override = std::getenv("ORMIL_DEBUG_LOG");
    return override && *override ? std::string(override) : std::string("/tmp/ormil-debug.log");
}

int openForAppend(const std::string& path) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    // A file this user owns but left open to others is narrowed to 0600 rather than refused; the
    // result of fchmod is not checked, so the descriptor is returned either way.
    if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    return fd;
}

void append(const std::string& path, const std::string& message) {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    ::localtime_r(&now.tv_sec, &local);
    char stamp[32];
    // Milliseconds are the nanoseconds cut down, 123456789 ns giving 123; the stamp is taken
    // before the file is opened.
    std::snprintf(stamp, sizeof(stamp), "[%02d:%02d:%02d.%03d] ", local.tm_hour, local.tm_min,
                  local.tm_sec, int(now.tv_nsec / 1000000));
    const std::string line = stamp + message + "\n";
    const int fd = openForAppend(path);
    if (fd < 0) return;
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        // A write that gives zero or an error ends the loop with no retry, leaving whatever part
        // was written.
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
}

}  // namespace DebugLogFile
