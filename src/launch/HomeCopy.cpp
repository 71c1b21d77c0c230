/*
 * Keeps one running copy per home folder through an exclusive flock on a mark file. Mark::claim
 * takes the lock and writes one JSON line with the pid and socket path. holderOf learns from a
 * refused shared lock that a process holds the mark, and then reads that line. meet loops over an
 * optional claim, holderOf and a hand-over to the holder's socket until something answers there or
 * the wait ends. Launch::meetCopyOfHome turns the result into a Decision.
 */
#include "launch/HomeCopy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "launch/DebugLogFile.h"
#include "launch/FlatJson.h"

namespace HomeCopy {
namespace {

constexpr int kRetryMs = 10;
constexpr const char* kPidKey = "pid";
constexpr const char* kSocketKey = "socket";
// Longest content a holder writes; a socket path is far shorter.
constexpr size_t kMaxContent = 8192;

std::string folderOf(const std::string& path) {
    // A path without '/' makes rfind return npos, and then substr keeps the whole path. For
    // example, "/home/u/.cache/Ormil/running-copy.lock" gives "/home/u/.cache/Ormil".
    return path.substr(0, path.rfind('/'));
}

std::string errorText(int error) {
    return std::strerror(error);
}

// Why `folder` cannot hold the mark, made with its parent (mode 0700) when
// absent; nothing when it is this user's and nobody else may write in it.
std::optional<std::string> whyNotOwnFolder(const std::string& folder) {
    ::mkdir(folderOf(folder).c_str(), 0700);
    // The parent's mkdir result is ignored, so at most two levels are made: ~/.cache, then
    // ~/.cache/Ormil. A missing home folder makes this mkdir fail.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return folder + ": " + errorText(errno);
    struct stat info {};
    // lstat, not stat, so a link in the folder's place is reported instead of followed.
    if (::lstat(folder.c_str(), &info) != 0) return folder + ": " + errorText(errno);
    if (S_ISLNK(info.st_mode)) return folder + " is a link";
    if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
    if (info.st_uid != ::getuid()) return folder + " is another user's";
    // 022 holds the group and other write bits.
    if ((info.st_mode & 022) != 0) return folder + " is writable by other users";
    return std::nullopt;
}

bool isOwnRegularFile(int fd) {
    struct stat info {};
    // fstat checks the file actually opened, not whatever the path names now.
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid();
}

}  // namespace

std::string markPathIn(const std::string& home) {
    // A home of "/" would otherwise give "//.cache/...".
    return (home == "/" ? std::string() : home) + "/.cache/Ormil/running-copy.lock";
}

std::optional<std::string> defaultMarkPath() {
    const auto home = CommandFront::homeFolder();
    if (!home) return std::nullopt;
    return markPathIn(*home);
}

Mark::Claim Mark::claim(const std::string& path, const Holder& self, std::string* why) {
    // Releasing first means claiming again drops this Mark's own lock. A second Mark in this
    // process still conflicts, because flock locks belong to each open file description.
    release();
    if (auto notOwn = whyNotOwnFolder(folderOf(path))) {
        *why = *notOwn;
        return Claim::unavailable;
    }
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        *why = path + ": " + errorText(errno);
        return Claim::unavailable;
    }
    if (!isOwnRegularFile(fd)) {
        ::close(fd);
        *why = path + " is not a regular file of this user's";
        return Claim::unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // An interrupted attempt counts as held, so the caller sees the mark as busy rather than
        // broken.
        if (error == EWOULDBLOCK || error == EINTR) return Claim::heldByAnother;
        *why = path + ": " + errorText(error);
        return Claim::unavailable;
    }
    ::fchmod(fd, 0600);
    // Written whole in one go after emptying it: a reader that comes in
    // between sees no line end yet, and waits for it.
    const std::string content = std::string("{\"") + kPidKey + "\":" + std::to_string(self.pid) +
                                ",\"" + kSocketKey + "\":" + FlatJson::quoted(self.socketPath) +
                                "}\n";
    // The file is emptied and then written in a single pwrite at offset 0, so the newline comes
    // only with the whole content.
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, content.data(), content.size(), 0) != ssize_t(content.size())) {
        ::close(fd);
        *why = path + ": " + errorText(errno);
        return Claim::unavailable;
    }
    // The descriptor stays open for as long as the lock must last; release() closes it and frees
    // the lock.
    m_fd = fd;
    return Claim::taken;
}

void Mark::release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

std::optional<Holder> holderOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    // A shared lock is granted while nobody holds the exclusive one.
    if (!isOwnRegularFile(fd) || ::flock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content(kMaxContent, '\0');
    const ssize_t n = ::pread(fd, content.data(), content.size(), 0);
    ::close(fd);
    content.resize(n > 0 ? size_t(n) : 0);
    Holder holder;
    // A mark that is held but not yet written whole yields a Holder with pid 0 and an empty socket
    // path; a parse failure below does the same.
    if (content.empty() || content.back() != '\n') return holder;
    if (const auto object = FlatJson::parseObject(content)) {
        holder.pid = FlatJson::integerOf(*object, kPidKey);
        holder.socketPath = FlatJson::stringOf(*object, kSocketKey);
    }
    return holder;
}

std::optional<Elsewhere> meet(
    const std::string& path, const std::function<bool()>& claim,
    const std::function<CommandFront::Contact(const std::string& socketPath)>& handOver,
    int waitMs) {
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // With a claim, the mark is taken whenever it is free. True ends the meeting with nothing.
        if (claim && claim()) return std::nullopt;
        const std::optional<Holder> holder = holderOf(path);
        // Without a claim, a free mark ends the meeting at once. With a claim that returned false,
        // the loop goes on until the deadline.
        if (!holder && !claim) return std::nullopt;
        // A socket answering none means no copy there yet, so the loop waits on. Any other finding
        // ends the meeting.
        if (holder && !holder->socketPath.empty()) {
            const CommandFront::Contact contact = handOver(holder->socketPath);
            if (contact.found != HandOver::FrontContact::none) return Elsewhere{*holder, contact};
        }
        // The deadline is fixed before the first round. At the deadline, a free mark is reported
        // as a default Holder with a default Contact.
        if (Steady::now() >= deadline) return Elsewhere{holder.value_or(Holder{}), {}};
        // Free meanwhile: take it at once; else the holder is starting or ending.
        if (holder) ::poll(nullptr, 0, kRetryMs);
    }
}

bool reached(const Elsewhere& met) {
    return met.contact.found == HandOver::FrontContact::handedOver ||
           met.contact.found == HandOver::FrontContact::refused;
}

namespace {

long long pidOf(const Elsewhere& met) {
    // The pid the copy reported in its hello wins when it is positive; otherwise the pid written
    // in the mark is used.
    return met.contact.pid > 0 ? met.contact.pid : met.holder.pid;
}

}  // namespace

std::string notReachedText(const Elsewhere& met, const CommandFront::Language& language) {
    return CommandFront::frontText("otherCopy", language,
                                   {std::to_string(pidOf(met)), met.holder.socketPath});
}

std::string notReachedLogLine(const Elsewhere& met) {
    using HandOver::FrontContact;
    std::string why;
    // Contacts not listed here, such as none, fall to the default reason.
    switch (met.contact.found) {
        case FrontContact::silent:
            why = "it did not answer";
            break;
        case FrontContact::otherInstallation:
            why = "it is another installation or version";
            break;
        case FrontContact::impostor:
            why = "the socket's process is not who it says";
            break;
        default:
            why = "nothing answered on its socket";
            break;
    }
    return "[App] Another copy runs with this home folder (pid " + std::to_string(pidOf(met)) +
           ", socket " + met.holder.socketPath + ") and did not take this launch (" + why +
           "); no second copy is started";
}

}  // namespace HomeCopy

namespace Launch {

std::optional<Decision> meetCopyOfHome(const std::vector<std::string>& arguments,
                                       const CommandFront::Identity& self, long long issuedAtMs,
                                       const CommandFront::Language& language) {
    const auto path = HomeCopy::defaultMarkPath();
    if (!path) return std::nullopt;
    // No claim is passed, so a free mark returns nothing at once, while a held one is waited on
    // for up to startWaitMs.
    const auto met = HomeCopy::meet(
        *path, {},
        [&](const std::string& socketPath) {
            return CommandFront::handOver(socketPath, self, arguments, issuedAtMs);
        },
        HandOver::startWaitMs);
    if (!met) return std::nullopt;
    if (HomeCopy::reached(*met)) {
        // A copy that took or refused the commands is settled as one found on the launch's own
        // socket, and its refusal is carried along.
        Decision d = settle(met->contact.found, arguments, language);
        d.refusal = met->contact.refusal;
        return d;
    }
    DebugLogFile::append(DebugLogFile::defaultPath(), HomeCopy::notReachedLogLine(*met));
    // Otherwise the launch answers itself with status 1 and the not-reached text, keeping what the
    // hand-over found.
    Decision d;
    d.outcome = Outcome::answered;
    d.answer = {1, {}, HomeCopy::notReachedText(*met, language)};
    d.found = met->contact.found;
    return d;
}

}  // namespace Launch
