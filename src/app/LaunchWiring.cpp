#include "app/LaunchWiring.h"

#include <QCoreApplication>
#include <QDir>
#include <thread>

#include "app/DictationWiring.h"
#include "app/ServiceWiring.h"
#include "app/UpdateService.h"
#include "core/AppState.h"
#include "core/L10n.h"
#include "core/OverlayControl.h"
#include "overlay/OverlayWindowController.h"
#include "pipeline/BuiltinTonePromptStore.h"
#include "pipeline/HotkeyService.h"
#include "pipeline/KeyboardSimulator.h"
#include "pipeline/TextExpansionEngine.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/FrontmostApp.h"
#include "platform/InputAccess.h"
#include "platform/MicrophoneAccess.h"
#include "platform/NotificationCenter.h"
#include "platform/Notifier.h"
#include "platform/Pasteboard.h"
#include "platform/PrivateFiles.h"
#include "platform/SessionPlatform.h"
#include "platform/SettingsStore.h"
#include "records/ClipboardHistoryService.h"
#include "records/HistoryService.h"
#include "records/RetryQueueService.h"
#include "records/TextExpansionService.h"
#include "records/SyncService.h"
#include "service/AuthService.h"
#include "service/CrashHandler.h"
#include "service/ErrorReportService.h"
#include "windows/OnboardingView.h"

namespace Wiring {

namespace {

StatusMenu::Hotkeys currentHotkeys() {
    HotkeyService& h = HotkeyService::shared();
    return {{h.currentKeyCode(), h.currentModifiers(), h.currentIsModifierOnly()},
            {h.translateKeyCode(), h.translateModifiers(), h.translateIsModifierOnly()},
            {h.pasteLastKeyCode(), h.pasteLastModifiers(), h.pasteLastIsModifierOnly()}};
}

// Recordings are made in the private temporary folder; earlier versions
// left theirs in the system's.
void adoptLeftovers() {
    const SettingsStore& s = SettingsStore::shared();
    const QString temp = PrivateFiles::temporaryDirectory();
    retryQueue().adoptLeftovers({temp, QDir::tempPath()},
                                s.stringOrDefault(SettingsKeys::recognitionLanguage),
                                s.string(SettingsKeys::provider).value_or("openai"),
                                s.stringOrDefault(SettingsKeys::toneStyle), temp);
}

// The start-up translation of the tone prompts; asked to stop at quit and
// never joined, so quitting does not wait for the network. Never freed
// either: a jthread joins when it is destroyed, at exit.
void warmUpTonePrompts() {
    static auto* warmUp =
        new std::jthread([](std::stop_token stop) { BuiltinTonePromptStore::warmUp(stop); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { warmUp->request_stop(); });
}

// Made after the first-launch defaults: the hotkeys read their shortcuts
// from the settings when they are created.
void setUpHotkeysFor(const SessionEnvironment& session, const SessionBackends& backends,
                     const SessionPlatform& platform) {
    debugLog(backends.describe(session));
    if (!platform.hostRegistration().isEmpty())
        debugLog(QStringLiteral("[Session] Portal host registry: ") + platform.hostRegistration());
    if (backends.wayland && !platform.knowsFocusedApp() &&
        backends.frontmost != SessionBackends::Frontmost::kwinScript)
        debugLog(QStringLiteral(
            "[Styles] Wayland session: the desktop does not tell which application has the "
            "focus; per-app styles apply in X11 (XWayland) applications only"));
    if (backends.hotkeys == SessionBackends::Hotkeys::commandsOnly)
        notifyHotkeysNeedTheDesktop();
    setUpHotkeys();
}

void startTextExpansion(bool wayland) {
    // Under XWayland the keys of Wayland windows never reach an X11 client:
    // expansion keeps working in X11 applications only.
    if (wayland)
        debugLog(QStringLiteral(
            "[TextExpansion] Wayland session: the desktop gives no application the keys typed "
            "in other windows; triggers expand in X11 (XWayland) applications only"));
    TextExpansionEngine::shared().start();
}

StatusMenu::Collaborators menuCollaborators(AppWindows& windows) {
    StatusMenu::Collaborators m;
    m.appState = &AppState::shared();
    m.clock = &Clock::system();
    // The session's clipboard may be chosen later in the launch (wlroots).
    m.pasteboard = &Pasteboard::forwarding();
    m.openMainWindow = [&windows] { windows.openMainWindow(); };
    m.openSettings = [&windows] { windows.openSettings(); };
    m.pushSettings = pushSettings;
    m.checkForUpdates = [] {
        UpdateService::shared().setHasChecked(false);
        UpdateService::shared().checkForUpdates(true);
    };
    m.hotkeys = currentHotkeys;
    m.fetchTranscriptions = [](int limit, int offset) {
        return HistoryService::shared().fetchTranscriptions(limit, offset);
    };
    m.clipboardHistory = [] {
        std::vector<StatusMenu::ClipboardEntry> entries;
        for (const auto& item : ClipboardHistoryService::shared().history())
            entries.push_back({item.text, item.timestamp, item.isTranscription});
        return entries;
    };
    m.copyClipboardEntry = [](const QString& text) {
        ClipboardHistoryService::shared().copyToClipboard(text);
    };
    m.insertTextViaPasteboard = insertTextViaPasteboard;
    m.quit = quitApplication;
    return m;
}

}  // namespace

AppWindows::Collaborators windowCollaborators() {
    AppWindows::Collaborators c;
    c.settings = &SettingsStore::shared();
    c.appState = &AppState::shared();
    c.clock = &Clock::system();
    c.pasteboard = &Pasteboard::shared();
    c.inputAccess = &InputAccess::shared();
    c.notifications = &NotificationCenter::shared();
    c.overlay = &OverlayControl::forwarding();
    c.frontmost = &FrontmostApp::shared();
    c.newestClipboardEntryIsDictation = []() -> std::optional<bool> {
        const auto& history = ClipboardHistoryService::shared().history();
        if (history.isEmpty()) return std::nullopt;
        return history.first().isTranscription;
    };
    c.insertTextViaPasteboard = insertTextViaPasteboard;
    c.makeOnboardingWindow = [](std::function<void()> onFinish) {
        OnboardingView::Collaborators view;
        view.model = AppWindows::onboardingModel();
        view.hotkeyName = [] {
            HotkeyService& h = HotkeyService::shared();
            return HotkeyService::displayName(h.currentKeyCode(), h.currentModifiers(),
                                              h.currentIsModifierOnly());
        };
        return new OnboardingView(std::move(onFinish), std::move(view));
    };
    c.loginWithTelegramToken = [](const QString& token) {
        AuthService::shared().loginWithTelegramToken(token);
    };
    c.loadUsageStats = [] { AuthService::shared().loadUsageStats(); };
    // Called on a worker: waiting here never holds up the main thread.
    c.pullAll = [] { SyncService::shared().pullAll().wait(); };
    return c;
}

AppDelegate::Collaborators launchCollaborators(AppWindows& windows, SessionPlatform& platform,
                                               const SessionEnvironment& session,
                                               const SessionBackends& backends) {
    AppDelegate::Collaborators c;
    c.settings = &SettingsStore::shared();
    c.notifier = &Notifier::shared();
    c.notifications = &NotificationCenter::shared();
    c.microphone = &MicrophoneAccess::shared();
    c.inputAccess = &InputAccess::shared();
    c.menu = menuCollaborators(windows);
    c.hasAccessToken = hasAccessToken;
    c.adoptLeftovers = adoptLeftovers;
    c.errorReportStart = [] { ErrorReportService::shared().start(); };
    c.installCrashHook = [] { CrashHandler::install(ErrorReportService::shared()); };
    c.sessionSetup = [backends, &platform] { platform.installAfterLogReset(backends); };
    c.handleURL = [&windows](const QString& link) { windows.handleGetURLEvent(link); };
    c.showLoginWindow = [&windows] { windows.showLoginWindow(); };
    c.showOnboardingWindow = [&windows] { windows.showOnboardingWindow(); };
    c.openMainWindow = [&windows] { windows.openMainWindow(); };
    c.setupSync = wireSync;
    c.pullAll = [] { SyncService::shared().pullAll(); };
    c.warmUpTonePrompts = warmUpTonePrompts;
    c.overlaySetup = [] { OverlayWindowController::shared().setup(); };
    c.hotkeySetup = [session, backends, &platform] {
        setUpHotkeysFor(session, backends, platform);
    };
    c.runDictationCommand = [](const DictationCommand& command) {
        HotkeyService::shared().runCommand(command);
    };
    c.clipboardHistoryStart = [] { ClipboardHistoryService::shared().start(); };
    c.checkForUpdatesAfterDelay = [](double seconds) {
        UpdateService::shared().checkAfterDelay(seconds);
    };
    c.textExpansionStart = [wayland = backends.wayland] { startTextExpansion(wayland); };
    return c;
}

void quitApplication() {
    // An X11 clipboard dies with its owner: put back what a paste borrowed
    // before leaving.
    KeyboardSimulator::shared().finishPendingRestore();
    // Dictations kept in memory because the disk refused them get one last
    // chance: they are lost with the process.
    HistoryService::shared().writeUnsavedNow();
    // And the files still on their way to the disk.
    if (RetryQueueService* queue = RetryQueueService::sharedIfMade()) queue->finishFileWrites();
    TextExpansionService::shared().finishFileWrites();
    QCoreApplication::quit();
}

}  // namespace Wiring
