/*
 * Writes and removes the per-user login autostart entry. enable() reads the installed desktop
 * entry from the user's data directory, or uses the built-in text when that has no [Desktop Entry]
 * group. It then rewrites the entry with entryText() so its main group runs the given executable,
 * and replaces the file in the autostart folder through SafeFile. disable() deletes that file and
 * counts an absent file as success.
 */
#include "platform/linux/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/SafeFile.h"

namespace Autostart {
namespace {
const char* const kFallbackEntry =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Ormil\n"
    "Comment=Dictation from the tray\n"
    "Icon=ormil\n"
    "Terminal=false\n"
    "Categories=Utility;\n"
    "StartupWMClass=ormil\n";

// Backslashes are escaped first, so the backslashes added next for quote, backtick and dollar are
// not doubled; a path holding "$HOME" comes out as "\$HOME" inside the quotes.
QString quotedExec(QString path) {
    // The desktop entry format splits Exec on spaces and expands these.
    path.replace('\\', QLatin1String("\\\\"))
        .replace('"', QLatin1String("\\\""))
        .replace('`', QLatin1String("\\`"))
        .replace('$', QLatin1String("\\$"));
    return QLatin1Char('"') + path + QLatin1Char('"');
}
}  // namespace

QString entryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/ormil.desktop");
}

QString entryText(const QString& installedEntry, const QString& executable) {
    const QString source = installedEntry.contains(QStringLiteral("[Desktop Entry]"))
                               ? installedEntry
                               : QString::fromLatin1(kFallbackEntry);
    QStringList lines;
    bool inMain = false;
    bool execDone = false;
    // Only the [Desktop Entry] group is rewritten. When another group starts and the main group
    // had no Exec, one is inserted before that group's header. The first Exec of the main group is
    // replaced and any further one is dropped, while other groups keep their own.
    for (const QString& line : source.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            if (inMain && !execDone) {
                lines << QStringLiteral("Exec=") + quotedExec(executable);
                execDone = true;
            }
            inMain = line.trimmed() == QStringLiteral("[Desktop Entry]");
        }
        // At login there is no link to open, so no %u; the path is our own.
        if (inMain && line.startsWith(QStringLiteral("Exec="))) {
            if (!execDone) lines << QStringLiteral("Exec=") + quotedExec(executable);
            execDone = true;
            continue;
        }
        lines << line;
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (!execDone) lines << QStringLiteral("Exec=") + quotedExec(executable);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool enable(const QString& executable, QString* error) {
    QString installed;
    QFile entry(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                QStringLiteral("/applications/ormil.desktop"));
    if (entry.open(QIODevice::ReadOnly)) installed = QString::fromUtf8(entry.readAll());

    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).path())) {
        if (error) *error = QStringLiteral("cannot create ") + QFileInfo(path).path();
        return false;
    }
    return SafeFile::replace(path, entryText(installed, executable).toUtf8(), 0644, error);
}

bool disable(QString* error) {
    QFile file(entryPath());
    if (!file.exists()) return true;
    if (file.remove()) return true;
    if (error) *error = file.errorString();
    return false;
}
}  // namespace Autostart
