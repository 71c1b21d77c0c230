#pragma once

#include "app/AppDelegate.h"
#include "app/AppWindows.h"
#include "platform/SessionBackends.h"

struct MainWindowContext;
class SessionPlatform;

// What the launch sequence, the status menu and the windows are given: the
// process-wide services, reached when each step runs.
namespace Wiring {
// The five windows and the sign-in through a link.
AppWindows::Collaborators windowCollaborators();
// What the main window and its pages are given (MainWindowWiring.cpp): the
// process-wide services and the session's back ends as they are when the
// window is made.
MainWindowContext mainWindowContext();
// The launch sequence's steps and the status menu's actions.
AppDelegate::Collaborators launchCollaborators(AppWindows& windows, SessionPlatform& platform,
                                               const SessionEnvironment& session,
                                               const SessionBackends& backends);
// The status menu's Quit, and the signals that ask the process to end (a
// logout, `kill`, a service manager's stop): the event loop ends, and what
// follows it writes the pending settings.
void quitApplication();
// What follows the event loop: the work under way ends (what it completes
// is kept), the pending settings and dictations are written, and the
// run's exit code is returned. Work still running after the grace periods
// could use what the end of the process frees: then the process ends here.
int endRun(int exitCode);
}  // namespace Wiring
