#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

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

}  // namespace

namespace SafeFile {

bool replace(const QString& path, const QByteArray& data, mode_t mode, QString* error) {
    const QString target = finalPath(path);
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                        info.fileName() + QStringLiteral(".XXXXXX"));
    const auto fail = [&](int code, const char* step) {
        if (error)
            *error = QStringLiteral("%1 %2: %3").arg(QLatin1String(step), target, errnoText(code));
        return false;
    };

    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno, "cannot create a file beside");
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

}  // namespace SafeFile
