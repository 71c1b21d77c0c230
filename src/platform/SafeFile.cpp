#include "platform/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/DebugLog.h"

namespace {

QString errnoText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Where the content goes: the end of a chain of links, or path itself.
QString finalPath(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

bool writeAll(int fd, const QByteArray& data) {
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

// The temporary files this process is writing now, which a removal of
// leftovers must not take from under a write.
std::mutex& writingMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::set<QByteArray>& writing() {
    static auto* names = new std::set<QByteArray>;
    return *names;
}

// The name of a temporary file beside `fileName`, before mkostemp fills in
// its last six characters. The marker keeps it apart from the names users
// give their own copies (".settings.json.backup").
QByteArray temporaryPattern(const QString& fileName) {
    return QFile::encodeName(QStringLiteral(".") + fileName +
                             QStringLiteral(".ormil-write-XXXXXX"));
}

bool moveOver(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Whether `entry` is what mkostemp made of `pattern`: the same up to its
// last six characters, which are letters and digits.
bool madeFrom(const QByteArray& entry, const QByteArray& pattern) {
    constexpr qsizetype kRandom = 6;
    if (entry.size() != pattern.size() || !entry.startsWith(pattern.left(pattern.size() - kRandom)))
        return false;
    for (qsizetype i = entry.size() - kRandom; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

}  // namespace

namespace SafeFile {

QString keptAsidePath(const QString& path) {
    return path + QStringLiteral(".bad");
}

bool keepAside(const QString& path, const KeepAside& how, QString* error) {
    const QString bad = keptAsidePath(path);
    if (!moveOver(path, bad)) {
        if (errno == ENOENT) return true;  // nothing to keep; an earlier copy stays
        if (error)
            *error = QStringLiteral("cannot keep the unreadable file as %1: %2")
                         .arg(bad, errnoText(errno));
        return false;
    }
    for (const QString& suffix : how.companions) {
        if (!moveOver(path + suffix, bad + suffix) && errno == ENOENT)
            ::unlink(QFile::encodeName(bad + suffix).constData());
    }
    debugLog(how.logLine.arg(bad));
    return true;
}

bool replace(const QString& path, const QByteArray& data, mode_t mode, QString* error,
             const std::optional<KeepAside>& keepFirst) {
    if (keepFirst && !keepAside(path, *keepFirst, error)) return false;
    const QString target = finalPath(path);
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray temp = folder + '/' + temporaryPattern(info.fileName());
    const auto fail = [&](int code, const char* step) {
        if (error)
            *error = QStringLiteral("%1 %2: %3").arg(QLatin1String(step), target, errnoText(code));
        return false;
    };

    int fd = -1;
    {
        std::lock_guard lock(writingMutex());
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return fail(errno, "cannot create a file beside");
        writing().insert(temp);
    }
    const auto forget = qScopeGuard([&] {
        std::lock_guard lock(writingMutex());
        writing().erase(temp);
    });
    // fsync before the rename: without it a crash can leave the new name on
    // an empty file. close() reports what the file system kept back.
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        ::unlink(temp.constData());
        return fail(written ? closeError : writeError, "cannot write");
    }
    if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return fail(code, "cannot replace");
    }
    // The new name itself reaches the disk with its folder; the content is
    // already there, so a failure here loses nothing a reader would see.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

int removeLeftovers(const QString& path) {
    if (path.isEmpty()) return 0;
    const QFileInfo info(finalPath(path));
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray pattern = temporaryPattern(info.fileName());
    std::lock_guard lock(writingMutex());
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return 0;
    const auto closeDir = qScopeGuard([&] { ::closedir(dir); });
    const int dirFd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray entry(e->d_name);
        if (!madeFrom(entry, pattern) || writing().count(folder + '/' + entry)) continue;
        // Only a plain file of this user: a link is never followed, and what
        // another user left is not this application's.
        struct stat st {};
        if (::fstatat(dirFd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlinkat(dirFd, entry.constData(), 0) == 0) ++removed;
    }
    return removed;
}

}  // namespace SafeFile
