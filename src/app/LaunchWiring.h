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
}  // namespace Wiring
