/*
 * Detects a run from removable media, installs that copy, and watches for release media being
 * mounted. isOnMedia checks a cleaned path against the mount roots, and copyTree copies a folder
 * tree including its links. installIfLaunchedFromMedia stages a copy beside the installed folder,
 * swaps it into place, writes a desktop entry and starts the installed binary. shouldQuitForMount
 * judges a newly mounted point, and MountWatcher emits mounted for each point that appears in the
 * mount table.
 */
#include "app/RemovableMedia.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>

#include "platform/DebugLog.h"
#include "platform/SafeFile.h"

namespace RemovableMedia {

QStringList defaultRoots() {
    return {QStringLiteral("/media/"), QStringLiteral("/run/media/"), QStringLiteral("/mnt/")};
}

// Both sides end in a slash, so a root of /media/ matches /media/usb but not /mediax. The size
// test rejects the root itself, so /media gives false.
bool isOnMedia(const QString& path, const QStringList& roots) {
    const QString clean = QDir::cleanPath(path) + '/';
    for (const QString& root : roots) {
        const QString r = root.endsWith('/') ? root : root + '/';
        if (clean.startsWith(r) && clean.size() > r.size()) return true;
    }
    return false;
}

// Stops at the first failure and leaves whatever was already copied in to. When given, error names
// the entry that failed.
bool copyTree(const QString& from, const QString& to, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!QFileInfo(from).isDir()) return fail(QStringLiteral("“%1” is not a folder").arg(from));
    if (!QDir().mkpath(to)) return fail(QStringLiteral("cannot create “%1”").arg(to));
    // Hidden and system entries are included and subfolders are walked, so dotfiles are copied
    // too.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Each target comes from the entry's path relative to from, so the tree under to mirrors
        // the source layout.
        const QString target = to + '/' + source.relativeFilePath(path);
        if (info.isSymLink()) {
            // The link's own text: a relative link stays relative.
            char link[4096];
            // readlink does not add a terminating zero, so the returned length n bounds the link
            // text handed to symlink.
            const ssize_t n = ::readlink(QFile::encodeName(path).constData(), link, sizeof link - 1);
            if (n < 0 || ::symlink(QByteArray(link, int(n)).constData(),
                                   QFile::encodeName(target).constData()) != 0)
                return fail(QStringLiteral("cannot link “%1”").arg(target));
        } else if (info.isDir()) {
            if (!QDir().mkpath(target))
                return fail(QStringLiteral("cannot create “%1”").arg(target));
        } else if (!QFile::copy(path, target)) {
            return fail(QStringLiteral("cannot copy “%1”").arg(path));
        }
    }
    return true;
}

// Returns true only when the new copy is in place. A bundle path outside the roots returns false
// without touching the disk.
bool installIfLaunchedFromMedia(const QString& bundlePath, const QString& installedPath,
                                const QStringList& roots,
                                const std::function<bool(const QString&)>& start) {
    if (!isOnMedia(bundlePath, roots)) return false;
    const QString staged = installedPath + QStringLiteral(".new");
    const QString old = installedPath + QStringLiteral(".old");
    QString error;
    // Leftovers of an earlier attempt are removed first, so the copy starts into an empty .new and
    // the rename to .old finds a free name.
    QDir(staged).removeRecursively();
    QDir(old).removeRecursively();
    bool ok = copyTree(bundlePath, staged, &error);
    // A missing installed folder is not an error: there is simply nothing to move aside.
    if (ok && QFileInfo::exists(installedPath) && !QDir().rename(installedPath, old)) {
        error = QStringLiteral("cannot move the installed copy aside");
        ok = false;
    }
    if (ok && !QDir().rename(staged, installedPath)) {
        // Puts the previous install back when the new copy cannot take its place.
        QDir().rename(old, installedPath);
        error = QStringLiteral("cannot move the new copy into place");
        ok = false;
    }
    // The staging folder is removed whether or not the swap succeeded.
    QDir(staged).removeRecursively();
    if (!ok) {
        debugLog(QStringLiteral("[App] Auto-install from removable media failed: ") + error);
        return false;
    }
    // The old install is deleted only after the new one is in place.
    QDir(old).removeRecursively();
    writeDesktopEntry(installedPath);
    start(installedPath + QStringLiteral("/bin/ormil"));  // a failed start is ignored
    return true;
}

// True for a mount under a root whose last folder name starts, in any case, with the release
// prefix. The running bundle must itself not be under a root, so a copy already running from media
// never quits.
bool shouldQuitForMount(const QString& mountPoint, const QString& ownBundle,
                        const QStringList& roots) {
    // Only where media are mounted: a tmpfs or bind mount elsewhere that
    // happens to be named like a release (a backup, a build folder) is not
    // a release medium.
    return isOnMedia(mountPoint, roots) &&
           QFileInfo(QDir::cleanPath(mountPoint))
               .fileName()
               .toUpper()
               .startsWith(QLatin1String("ORMIL")) &&
           !isOnMedia(ownBundle, roots);
}

QString desktopEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/ormil.desktop");
}

void writeDesktopEntry(const QString& installedPath) {
    const QString entry = desktopEntryPath();
    QDir().mkpath(QFileInfo(entry).path());
    // Exec quotes the path: the desktop entry format splits on spaces.
    QString exec = installedPath + QStringLiteral("/bin/ormil");
    // Backslashes are escaped first, so the backslashes added before quotes, backticks and dollars
    // are not doubled again.
    exec.replace('\\', QLatin1String("\\\\"))
        .replace('"', QLatin1String("\\\""))
        .replace('`', QLatin1String("\\`"))
        .replace('$', QLatin1String("\\$"));
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Ormil\n"
                             "Comment=Dictation from the tray\n"
                             "Exec=\"%1\" %u\n"
                             "Icon=%2\n"
                             "Terminal=false\n"
                             "Categories=Utility;\n"
                             "MimeType=x-scheme-handler/ormil;\n"
                             "StartupWMClass=ormil\n")
                             .arg(exec, installedPath + QStringLiteral("/share/icons/ormil.svg"));
    // If the entry cannot be written, the scheme default is not set either.
    if (!SafeFile::replace(entry, text.toUtf8(), 0644)) return;
    // xdg-mime is run only when it is found on the PATH. It runs synchronously, and its exit
    // status is ignored.
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
        QProcess::execute(QStringLiteral("xdg-mime"),
                          {QStringLiteral("default"), QStringLiteral("ormil.desktop"),
                           QStringLiteral("x-scheme-handler/ormil")});
    }
}

}  // namespace RemovableMedia

// -------------------------------------------------------------- MountWatcher

MountWatcher::MountWatcher(QString mountInfoPath, QObject* parent)
    : QObject(parent), m_path(std::move(mountInfoPath)) {
    QFile file(m_path);
    // The starting set is read once, so points already mounted at construction never produce
    // mounted.
    if (file.open(QIODevice::ReadOnly)) m_known = mountPoints(file.readAll());
    // The kernel marks mountinfo "exceptional" whenever the mount table changes.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    // A notifier is made only when the descriptor opens; otherwise the mount table is never
    // rescanned.
    if (m_fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { rescan(); });
    }
}

MountWatcher::~MountWatcher() {
    // The notifier is released before its descriptor is closed.
    m_notifier.reset();
    if (m_fd >= 0) ::close(m_fd);
}

QSet<QString> MountWatcher::mountPoints(const QByteArray& mountInfo) {
    QSet<QString> out;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Lines with fewer than five space-separated fields are skipped, including the empty piece
        // after the final newline.
        if (fields.size() < 5) continue;
        // Field 5 is the mount point; space, tab, newline and backslash come
        // as three octal digits after a backslash.
        const QByteArray& raw = fields[4];
        QByteArray decoded;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // For example, /media/my\040disk decodes to /media/my disk.
            if (raw[i] == '\\' && i + 3 < raw.size()) {
                bool ok = false;
                const int value = raw.mid(i + 1, 3).toInt(&ok, 8);
                if (ok) {
                    decoded += char(value);
                    i += 3;
                    continue;
                }
            }
            decoded += raw[i];
        }
        out.insert(QString::fromUtf8(decoded));
    }
    return out;
}

void MountWatcher::rescan() {
    // Reading the watched descriptor from its start is what clears the
    // kernel's change mark.
    QByteArray text;
    // If the descriptor is missing or cannot be rewound, the file is opened again by path. If that
    // fails too, the known set stays as it was.
    if (m_fd >= 0 && ::lseek(m_fd, 0, SEEK_SET) == 0) {
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n <= 0) break;
            text.append(chunk, n);
        }
    } else {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) return;
        text = file.readAll();
    }
    const QSet<QString> now = mountPoints(text);
    QStringList added;
    for (const QString& point : now)
        if (!m_known.contains(point)) added << point;
    m_known = now;
    // Sorting gives a stable emit order when one scan finds several new points.
    added.sort();
    for (const QString& point : added) emit mounted(point);
}
