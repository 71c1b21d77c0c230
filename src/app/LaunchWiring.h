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
}  // namespace Wiring
