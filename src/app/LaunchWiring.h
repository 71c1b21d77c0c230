#pragma once

#include "app/AppDelegate.h"
#include "app/AppWindows.h"
#include "platform/SessionBackends.h"

class SessionPlatform;

// What the launch sequence, the status menu and the windows are given: the
// process-wide services, reached when each step runs.
namespace Wiring {
// The five windows and the sign-in through a link.
AppWindows::Collaborators windowCollaborators();
// The launch sequence's steps and the status menu's actions.
AppDelegate::Collaborators launchCollaborators(AppWindows& windows, SessionPlatform& platform,
                                               const SessionEnvironment& session,
                                               const SessionBackends& backends);
// The status menu's Quit, and the signals that ask the process to end (a
// logout, `kill`, a service manager's stop): the event loop ends, and what
// follows it writes the pending settings.
void quitApplication();
}  // namespace Wiring
