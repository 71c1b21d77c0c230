#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Replaces a whole file so that it holds either its old content or the new
// one, never a part or nothing. The new content goes into a temporary file
// beside the target (made exclusively, at `mode`), every write is checked,
// the data is synced to the disk, and only then is the temporary file
// renamed over the target. A target that is a link is replaced where the
// link points, as the user's own links in their folders are meant.
//
// On any failure (a full disk, an I/O error, a missing folder) the old file
// stays whole, no temporary file is left, and false is returned with the
// reason in *error.
namespace SafeFile {

// A file that did not read as what it should hold is kept for the user (or
// a tool) to look at: moved, not copied, so that a full disk cannot stop it,
// to "NAME.bad" beside it, over an earlier one. `companions` are suffixes of
// files that belong with it ("-wal"), moved to "NAME.bad" + suffix; a stale
// one of those goes when the file has none. `logLine` is logged with the
// kept name in place of its "%1".
struct KeepAside {
    QString logLine;
    QStringList companions = {};
};
// True when the file is aside or there was none to keep.
bool keepAside(const QString& path, const KeepAside& how, QString* error = nullptr);
// The name keepAside() gives the file at `path`.
QString keptAsidePath(const QString& path);

// With `keepFirst`, the old file is kept aside before the new one takes its
// place (a failure to keep it writes nothing).
bool replace(const QString& path, const QByteArray& data, mode_t mode = 0600,
             QString* error = nullptr, const std::optional<KeepAside>& keepFirst = std::nullopt);

// What replace() leaves beside a file when the process is killed while it
// writes: a full copy of the new content under a hidden temporary name that
// only replace() gives (".NAME.ormil-write-" and six letters or digits).
// Removes such files of `path` (in the folder it writes to, plain files of
// this user; a link of that name is left alone), except those this process
// is writing now. Returns how many were removed. For a launch, and whenever
// no copy of the old content may stay behind.
int removeLeftovers(const QString& path);

}  // namespace SafeFile
