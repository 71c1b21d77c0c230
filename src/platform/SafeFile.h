#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>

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

bool replace(const QString& path, const QByteArray& data, mode_t mode = 0600,
             QString* error = nullptr);

// What replace() leaves beside a file when the process is killed while it
// writes: a full copy of the new content under a hidden temporary name.
// Removes such files of `path` (named as replace() names them, in the
// folder it writes to, plain files of this user; a link of that name is
// left alone), except those this process is writing now. Returns how many
// were removed. For a launch, and whenever no copy of the old content may
// stay behind.
int removeLeftovers(const QString& path);

}  // namespace SafeFile
