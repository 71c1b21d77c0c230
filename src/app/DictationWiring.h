#pragma once

#include <QList>
#include <QString>

#include "platform/linux/GlobalShortcutsPortal.h"

class RetryQueueService;

// How a dictation is wired: the hotkeys to the recorder, the recorder to
// the dispatch, the dispatch and the retries to the one transcript
// delivery, and the paste they all use.
namespace Wiring {
// The paste of a text into the focused window (the clipboard, the paste
// chord, the clipboard given back).
void insertTextViaPasteboard(const QString& text);
// The user's dictionary and voice snippets, applied to every transcript.
void installTextReplacements();
// The failed dictations, made at the launch's first look at them (which
// comes after the launch emptied the log, keeping its lines).
RetryQueueService& retryQueue();
// The hotkeys' collaborators and their connections to the recorder; then
// the hotkeys start.
void setUpHotkeys();
// Tells the user that the desktop offers no hotkeys to this program.
void notifyHotkeysNeedTheDesktop();
// The shortcuts offered to the desktop's global shortcuts portal.
QList<GlobalShortcutsPortal::Shortcut> desktopShortcuts();
}  // namespace Wiring
