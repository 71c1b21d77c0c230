// The main window's wiring: the services its pages read and call.
#include "app/LaunchWiring.h"

#include <QDesktopServices>

#include "core/OverlayControl.h"
#include "core/WindowOpener.h"
#include "mainwindow/MainWindowContext.h"
#include "pipeline/HotkeyService.h"
#include "platform/Clock.h"
#include "platform/MicrophoneList.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/SessionBackends.h"
#include "platform/SettingsStore.h"
#include "platform/linux/GlobalShortcutsPortal.h"
#include "records/ClipboardHistoryService.h"
#include "records/FileTranscriptionService.h"
#include "records/HistoryService.h"
#include "records/RetryQueueService.h"
#include "records/SyncService.h"
#include "records/TextExpansionService.h"
#include "service/AuthService.h"

namespace Wiring {

// Services are stored as pointers, and actions as lambdas that reach their service only when a
// page calls them. The portal and the three session flags are evaluated once, when the context is
// built, so each main window keeps the values it was made with.
MainWindowContext mainWindowContext() {
    MainWindowContext c;
    c.settings = &SettingsStore::shared();
    c.appState = &AppState::shared();
    c.notifications = &NotificationCenter::shared();
    c.history = &HistoryService::shared();
    c.retryQueue = &RetryQueueService::shared();
    c.clipboardHistory = &ClipboardHistoryService::shared();
    c.pasteboard = &Pasteboard::shared();
    c.textExpansions = &TextExpansionService::shared();
    c.clock = &Clock::system();
    c.windows = WindowOpener::shared();
    c.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    c.logout = [] { AuthService::shared().logout(); };
    // Every edit of a collection is pushed whole; the exchange runs on its own.
    c.pushDictionary = [] { SyncService::shared().pushDictionary(); };
    c.pushSnippets = [] { SyncService::shared().pushSnippets(); };
    c.pushTextExpansions = [] { SyncService::shared().pushTextExpansions(); };
    c.fileTranscription = &FileTranscriptionService::shared();
    // Gives nullopt when the service reports no limits; otherwise the limits are converted to
    // their app-state form.
    c.fetchFileLimits = []() -> std::optional<FileLimits> {
        const auto limits = FileTranscriptionService::shared().getLimits();
        if (!limits) return std::nullopt;
        return limits->toAppState();
    };
    c.askForAccount = [] {
        return AuthService::shared().askForAccount(AuthService::AskAgain::unlessOnItsWay);
    };
    c.hotkeys = &HotkeyService::shared();
    // The portal object is taken as current() returns it while the context is built.
    c.desktopShortcuts = GlobalShortcutsPortal::current();
    // Each flag reads SessionBackends::current() separately: hotkeys only as commands, typed keys
    // not heard, and focused app unknown.
    c.hotkeysByCommands =
        SessionBackends::current().hotkeys == SessionBackends::Hotkeys::commandsOnly;
    c.typedKeysHidden = !SessionBackends::current().hearsTypedKeys();
    c.focusedAppUnknown = !SessionBackends::current().knowsFocusedApp();
    // The main window takes the overlay registered at this moment, unlike the other windows, which
    // get OverlayControl::forwarding().
    c.overlay = &OverlayControl::shared();
    c.microphones = &MicrophoneList::shared();
    c.pushSettings = [] { SyncService::shared().pushSettings(); };
    c.rebuildMenu = [] { HotkeyService::shared().rebuildMenu(); };
    c.dictationHotkeyName = [] {
        HotkeyService& h = HotkeyService::shared();
        return HotkeyService::displayName(h.currentKeyCode(), h.currentModifiers(),
                                          h.currentIsModifierOnly());
    };
    return c;
}

}  // namespace Wiring
