#pragma once

#include <string>

// The file of the application's debug log, as every process of it writes
// there: the launch front (without Qt) and the application's debugLog()
// alike.
namespace DebugLogFile {

// The file ORMIL_DEBUG_LOG names, else /tmp/ormil-debug.log.
std::string defaultPath();

// Opens `path` to append lines, or gives -1. The default file lives in a
// folder every user can write to, so it is used only when it is a regular
// file that this user owns: O_NOFOLLOW keeps a planted link from redirecting
// the lines, O_NONBLOCK keeps a planted pipe from stalling the caller, and
// the checks after opening refuse what another user created. Access that
// others have to it is taken away, since it can hold dictated text.
int openForAppend(const std::string& path);

// Appends "[HH:mm:ss.zzz] message\n" (local time) to `path` in one write, so
// that the line stays whole beside other processes' lines; failures are
// swallowed.
void append(const std::string& path, const std::string& message);

}  // namespace DebugLogFile
