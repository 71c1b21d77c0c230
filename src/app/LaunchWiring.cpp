/*
 * Builds the collaborator bundles that the launch sequence, the status menu and the windows are
 * given. Most entries are pointers to the process-wide shared services, or lambdas that reach
 * those services only when they are called. launchCollaborators turns each launch step into a
 * callback, such as clearing leftovers, setting up the overlay and hotkeys, starting text
 * expansion and checking for updates. It also embeds the menu's bundle from menuCollaborators. The
 * windows and the menu get the forwarding pasteboard because they are made before the session's
 * clipboard is settled. AppWindows and SessionPlatform are captured by reference, so both must
 * outlive every bundle built from them.
 */
#include "app/LaunchWiring.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLocale>
#include <QSystemTrayIcon>
#include <stop_token>

#include "app/DictationWiring.h"
#include "app/EndOfRun.h"
#include "app/RemovableMedia.h"
#include "app/ServiceWiring.h"
#include "app/UpdateService.h"
#include "core/AppState.h"
#include "core/L10n.h"
#include "core/OverlayControl.h"
#include "mainwindow/MainWindowContext.h"
#include "mainwindow/MainWindowView.h"
#include "overlay/OverlayWindowController.h"
#include "overlay/PromptEditorCard.h"
#include "pipeline/BuiltinTonePromptStore.h"
#include "pipeline/HotkeyService.h"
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
#include "platform/SafeFile.h"
#include "platform/SessionPlatform.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "platform/linux/Autostart.h"
#include "platform/linux/DesktopLinks.h"
#include "platform/x11/X11OverlayWindow.h"
#include "records/ClipboardHistoryService.h"
#include "records/HistoryService.h"
#include "records/RetryQueueService.h"
#include "records/TextExpansionService.h"
#include "records/SyncService.h"
#include "records/TextExpansionService.h"
#include "service/AuthService.h"
#include "service/CrashHandler.h"
#include "service/ErrorReportService.h"
#include "service/TranscriptionService.h"
#include "ui/Page.h"  // MainWindowView.h hands out Page pointers
#include "windows/LoginViewModel.h"
#include "windows/LoginWindow.h"
#include "windows/OnboardingView.h"
#include "windows/TextEditorModel.h"
#include "windows/TextEditorView.h"

namespace Wiring {

namespace {

// Reads the three shortcuts (current, translate, paste-last) from the shared hotkey service on
// every call. Each is read as key code, modifiers and modifier-only flag, so the menu always sees
// the shortcuts as they are at that moment.
StatusMenu::Hotkeys currentHotkeys() {
    HotkeyService& h = HotkeyService::shared();
    return {{h.currentKeyCode(), h.currentModifiers(), h.currentIsModifierOnly()},
            {h.translateKeyCode(), h.translateModifiers(), h.translateIsModifierOnly()},
            {h.pasteLastKeyCode(), h.pasteLastModifiers(), h.pasteLastIsModifierOnly()}};
}

// A whole-file write cut off by a kill leaves a full copy of the new
// content beside the file (the settings' copy holds the tokens): none
// outlives the run that made it. The private temporary folder is emptied
// with the recordings below.
void removeUnfinishedWrites() {
    // Counts the leftovers removed across the six files that are written whole. The log line
    // appears only when at least one was removed.
    int removed = 0;
    for (const QString& file :
         {SettingsStore::shared().filePath(), retryQueue().queueFilePath(),
          TextExpansionService::defaultFilePath(), ErrorReportService::defaultQueueFile(),
          Autostart::entryPath(), RemovableMedia::desktopEntryPath()})
        removed += SafeFile::removeLeftovers(file);
    if (removed > 0)
        debugLog(QStringLiteral("[App] Removed %1 unfinished file writes of an earlier run")
                     .arg(removed));
}

// Recordings are made in the private temporary folder; earlier versions
// left theirs in the system's.
void adoptLeftovers() {
    // Stray copies of the whole-file writes, the retry queue's file among them, are removed before
    // the retry queue adopts any recordings.
    removeUnfinishedWrites();
    const SettingsStore& s = SettingsStore::shared();
    const QString temp = PrivateFiles::temporaryDirectory();
    // Both the private temporary folder and the system's are given. The recognition language,
    // provider and tone style are read from the settings at this moment and passed along.
    retryQueue().adoptLeftovers({temp, QDir::tempPath()},
                                s.stringOrDefault(SettingsKeys::recognitionLanguage),
                                s.stringOrDefault(SettingsKeys::provider),
                                s.stringOrDefault(SettingsKeys::toneStyle), temp);
}

// The start-up translation of the tone prompts, on the worker pool; asked
// to stop at quit, where the end of the run cuts its request short.
void warmUpTonePrompts() {
    // The stop source is allocated once and never freed. This keeps the aboutToQuit handler and
    // the worker's token pointing at live state after this function returns.
    static auto* stop = new std::stop_source;
    // The stop is requested when the event loop is about to end, so warmUp sees a stopped token
    // during the end of the run.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { stop->request_stop(); });
    // The token is copied into the job, so the worker keeps its own handle on the shared stop
    // state.
    runAsync([token = stop->get_token()] { BuiltinTonePromptStore::warmUp(token); });
}

// Made after the first-launch defaults: the hotkeys read their shortcuts
// from the settings when they are created.
void setUpHotkeysFor(const SessionEnvironment& session, const SessionBackends& backends,
                     const SessionPlatform& platform) {
    // Logs which back ends were chosen for this session before any hotkey exists.
    debugLog(backends.describe(session));
    if (!platform.hostRegistration().isEmpty())
        debugLog(QStringLiteral("[Session] Portal host registry: ") + platform.hostRegistration());
    // The note is logged only when three things hold: the session is Wayland, the platform cannot
    // report the focused app, and the frontmost app does not come from a KWin script.
    if (backends.wayland && !platform.knowsFocusedApp() &&
        backends.frontmost != SessionBackends::Frontmost::kwinScript)
        debugLog(QStringLiteral(
            "[Styles] Wayland session: the desktop does not tell which application has the "
            "focus; per-app styles apply in X11 (XWayland) applications only"));
    // When hotkeys can arrive only as commands, the user is told first. setUpHotkeys still runs in
    // that case.
    if (backends.hotkeys == SessionBackends::Hotkeys::commandsOnly)
        notifyHotkeysNeedTheDesktop();
    setUpHotkeys();
}

// The recording overlay on the application's screens, watching presses
// outside its edge menu through XInput2; it lives as long as the process.
void setUpOverlay() {
    // The controller gets the shared settings, the system clock, a function for the application's
    // screen space and a raw button monitor that it owns. It is never deleted.
    auto* overlay =
        new OverlayWindowController(SettingsStore::shared(), Clock::system(),
                                    &OverlayScreenSpace::fromApplication,
                                    std::make_unique<X11RawButtonMonitor>());
    // Registered as the shared overlay before setup() runs.
    OverlayControl::setShared(overlay);
    overlay->setup();
}

void startTextExpansion(bool wayland) {
    // Under XWayland the keys of Wayland windows never reach an X11 client:
    // expansion keeps working in X11 applications only.
    if (wayland)
        debugLog(QStringLiteral(
            "[TextExpansion] Wayland session: the desktop gives no application the keys typed "
            "in other windows; triggers expand in X11 (XWayland) applications only"));
    // The engine starts in both kinds of session; only the log line differs.
    TextExpansionEngine::shared().start();
}

// A sign-in through the process-wide account session; a successful one
// pulls the account's data with the shared synchronisation before
// `onDismiss`.
QWidget* makeLoginWindow(std::function<void()> onDismiss) {
    // Each account action is a lambda that reaches the shared AuthService only when invoked, so
    // the view model holds no service pointer. login returns nothing, while register, resend and
    // reset return the service's result.
    LoginViewModel::Account account;
    account.login = [](const QString& email, const QString& password) {
        AuthService::shared().login(email, password);
    };
    account.registerAccount = [](const QString& email, const QString& password,
                                 const QString& name) {
        return AuthService::shared().registerAccount(email, password, name);
    };
    account.resendVerification = [](const QString& email) {
        return AuthService::shared().resendVerification(email);
    };
    account.requestPasswordReset = [](const QString& email) {
        return AuthService::shared().requestPasswordReset(email);
    };
    account.loadUsageStats = [] { AuthService::shared().loadUsageStats(); };
    // Called on a worker: waiting here never holds up the main thread.
    account.pullAll = [] { SyncService::shared().pullAll().wait(); };
    LoginViewModel::Links links;
    // Checks at call time whether any handler is registered for the tg URL scheme.
    links.hasTelegramHandler = [] { return DesktopLinks::hasSchemeHandler(QStringLiteral("tg")); };
    links.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The window is given a newly allocated view model; the account callbacks, the link callbacks
    // and onDismiss are moved into it.
    return new LoginWindow(
        new LoginViewModel(std::move(account), std::move(links), std::move(onDismiss)));
}

// Only windows is captured, by reference, so the AppWindows passed in must outlive the status
// menu's actions. Every service is reached lazily when an action runs.
StatusMenu::Collaborators menuCollaborators(AppWindows& windows) {
    StatusMenu::Collaborators m;
    m.appState = &AppState::shared();
    m.clock = &Clock::system();
    // The session's clipboard may be chosen later in the launch (wlroots).
    m.pasteboard = &Pasteboard::forwarding();
    m.openMainWindow = [&windows] { windows.openMainWindow(); };
    m.openSettings = [&windows] { windows.openSettings(); };
    m.pushSettings = pushSettings;
    // The has-checked flag is cleared before checkForUpdates(true) runs, so the service starts
    // this check from the unchecked state.
    m.checkForUpdates = [] {
        UpdateService::shared().setHasChecked(false);
        UpdateService::shared().checkForUpdates(true);
    };
    m.hotkeys = currentHotkeys;
    m.fetchTranscriptions = [](int limit, int offset) {
        return HistoryService::shared().fetchTranscriptions(limit, offset);
    };
    // Builds a fresh copy of the shared history on each call, in the history's own order. Each
    // entry keeps its text, its timestamp and whether it came from a dictation.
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
    // Quit goes through quitApplication: the event loop ends, and what follows it writes the
    // pending settings.
    m.quit = quitApplication;
    return m;
}

}  // namespace

// The bundle holds pointers to the shared services plus factory lambdas; each factory builds its
// window only when AppWindows calls it.
AppWindows::Collaborators windowCollaborators() {
    AppWindows::Collaborators c;
    c.settings = &SettingsStore::shared();
    c.appState = &AppState::shared();
    c.clock = &Clock::system();
    // The windows are made before the launch settles the session's
    // clipboard (wlroots): they use whichever it is when they act.
    c.pasteboard = &Pasteboard::forwarding();
    c.inputAccess = &InputAccess::shared();
    c.notifications = &NotificationCenter::shared();
    c.overlay = &OverlayControl::forwarding();
    c.frontmost = &FrontmostApp::shared();
    // An empty history gives nullopt rather than false, which lets callers tell "no entry" from
    // "not a dictation". Otherwise the first entry's flag decides.
    c.newestClipboardEntryIsDictation = []() -> std::optional<bool> {
        const auto& history = ClipboardHistoryService::shared().history();
        if (history.isEmpty()) return std::nullopt;
        return history.first().isTranscription;
    };
    c.insertTextViaPasteboard = insertTextViaPasteboard;
    // A new context is built for each main window, so its session flags and portal are read when
    // that window is made.
    c.makeMainWindow = [] { return new MainWindowView(mainWindowContext()); };
    // The tray menu is made at the start of the launch, before any window.
    c.mainWindowActions = [] {
        const AppDelegate* delegate = AppDelegate::shared();
        // Gives an empty action list while there is no delegate yet, or while it has no status
        // menu.
        return delegate && delegate->statusMenu() ? delegate->statusMenu()->windowActions()
                                                  : QList<QAction*>{};
    };
    // hotkeyName is evaluated when the view asks, so onboarding shows the dictation shortcut in
    // effect at that moment.
    c.makeOnboardingWindow = [](std::function<void()> onFinish) {
        OnboardingView::Collaborators view;
        view.model = AppWindows::onboardingModel();
        view.hotkeyName = [] {
            HotkeyService& h = HotkeyService::shared();
            return HotkeyService::displayName(h.currentKeyCode(), h.currentModifiers(),
                                              h.currentIsModifierOnly());
        };
        view.openSoundSettings = [] { OnboardingView::openDesktopSoundSettings(); };
        return new OnboardingView(std::move(onFinish), std::move(view));
    };
    c.makeLoginWindow = makeLoginWindow;
    // Each editor window gets its own TextEditorModel, passed to the view through the options.
    // Unlike the other windows, it takes the settled shared pasteboard.
    c.makeEditorWindow = [](const QString& source, std::function<void(const QString&)> onApply) {
        TextEditorModel::Collaborators model;
        model.settings = &SettingsStore::shared();
        model.postProcess = TextEditorModel::servicePostProcessor(TranscriptionService::shared());
        model.fetchHistory = [](int limit, int offset) {
            return HistoryService::shared().fetchTranscriptions(limit, offset);
        };
        TextEditorView::Options options;
        options.model = new TextEditorModel(std::move(model));
        // The session's clipboard at the time the window opens.
        options.pasteboard = &Pasteboard::shared();
        options.translator = PromptEditorModel::serviceTranslator();
        options.notifications = &NotificationCenter::shared();
        options.initialSource = source;
        options.onApply = std::move(onApply);
        return TextEditorView::makeWindow(std::move(options));
    };
    // onClose fills the first of the card's three callbacks; the other two are left empty.
    c.makeStyleEditorWindow = [](const QString& tone, const QString& title,
                                 std::function<void()> onClose) {
        return new PromptEditorCard(PromptEditorMode::builtinTone(tone, title),
                                    {std::move(onClose), {}, {}},
                                    PromptEditorModel::serviceTranslator());
    };
    c.showAlert = AppWindows::warningAlert;
    c.loginWithTelegramToken = [](const QString& token) {
        AuthService::shared().loginWithTelegramToken(token);
    };
    c.loadUsageStats = [] { AuthService::shared().loadUsageStats(); };
    // Called on a worker: waiting here never holds up the main thread.
    c.pullAll = [] { SyncService::shared().pullAll().wait(); };
    return c;
}

// session and backends are copied into the lambdas that need them. windows and platform are
// captured by reference and must outlive the launch's callbacks.
AppDelegate::Collaborators launchCollaborators(AppWindows& windows, SessionPlatform& platform,
                                               const SessionEnvironment& session,
                                               const SessionBackends& backends) {
    AppDelegate::Collaborators c;
    c.launchLogStarted = true;
    c.settings = &SettingsStore::shared();
    c.notifier = &Notifier::shared();
    c.notifications = &NotificationCenter::shared();
    c.microphone = &MicrophoneAccess::shared();
    c.inputAccess = &InputAccess::shared();
    c.menu = menuCollaborators(windows);
    c.preferredLanguages = [] { return QLocale::system().uiLanguages(); };
    c.hasAccessToken = hasAccessToken;
    c.runInBackground = [](std::function<void()> job) { runAsync(std::move(job)); };
    c.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    c.adoptLeftovers = adoptLeftovers;
    c.errorReportStart = [] { ErrorReportService::shared().start(); };
    c.installCrashHook = [] { CrashHandler::install(ErrorReportService::shared()); };
    // backends is copied into the step, so it sees the values chosen now even if the caller's
    // object goes away.
    c.sessionSetup = [backends, &platform] { platform.installAfterLogReset(backends); };
    c.handleURL = [&windows](const QString& link) { windows.handleGetURLEvent(link); };
    c.showLoginWindow = [&windows] { windows.showLoginWindow(); };
    c.showOnboardingWindow = [&windows] { windows.showOnboardingWindow(); };
    c.openMainWindow = [&windows] { windows.openMainWindow(); };
    c.setupSync = wireSync;
    // Unlike the login window's pullAll, this one starts the pull and does not wait for its
    // result.
    c.pullAll = [] { SyncService::shared().pullAll(); };
    c.warmUpTonePrompts = warmUpTonePrompts;
    c.overlaySetup = setUpOverlay;
    c.hotkeySetup = [session, backends, &platform] {
        setUpHotkeysFor(session, backends, platform);
    };
    c.runDictationCommand = [](const DictationCommand& command) {
        HotkeyService::shared().runCommand(command);
    };
    c.isLateDictationCommand = [](const DictationCommand& command) {
        return HotkeyService::shared().isLateStart(command);
    };
    c.clipboardHistoryStart = [] { ClipboardHistoryService::shared().start(); };
    c.checkForUpdatesAfterDelay = [](double seconds) {
        UpdateService::shared().checkAfterDelay(seconds);
    };
    // Only the wayland flag is copied into the step, not the whole backends object.
    c.textExpansionStart = [wayland = backends.wayland] { startTextExpansion(wayland); };
    return c;
}

}  // namespace Wiring
