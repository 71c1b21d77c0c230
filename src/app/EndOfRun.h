#pragma once

#include <stop_token>

// How the run ends: the quit asked for while the event loop runs, and what
// follows the event loop until the process ends.
namespace Wiring {
// The status menu's Quit, and the signals that ask the process to end (a
// logout, `kill`, a service manager's stop): the event loop ends, and what
// follows it writes the pending settings.
void quitApplication();
// What follows the event loop: the work under way ends (what it completes
// is kept), the pending settings and dictations are written, and the
// run's exit code is returned. Work still running after the grace periods
// could use what the end of the process frees: then the process ends here.
int endRun(int exitCode);
// Stopped when the end of the run cuts the work still under way short, as
// it cuts the requests: for work that waits on something else (the
// updater's unpacking).
std::stop_token workCutShort();
}  // namespace Wiring
