#pragma once

#include <QString>

// Mounts for tests that need a full or odd file system. They are made in a
// mount namespace of the test's own, so that no other process on the
// machine sees them, and they go away with it.
namespace testsupport {

// Runs the current test again in a private mount namespace (`unshare
// --mount --propagation private`) and records that run's outcome. True
// inside that run, where the test goes on; false in the calling run, which
// returns at once:
//     if (!testsupport::inPrivateMountNamespace()) return;
bool inPrivateMountNamespace();

// Inside: mounts a tmpfs of `bytes` at path (made when missing), with
// `readOnly` read-only.
bool mountTmpfs(const QString& path, qint64 bytes, bool readOnly = false);

// Inside: makes the mount at path read-only or writable again.
bool remount(const QString& path, bool readOnly);

// Fills the file system of `folder` with one file until it takes no more
// data; removing the returned file frees the space again.
QString fillDisk(const QString& folder);

}  // namespace testsupport
