/*
 * Runs the application's launch sequence and handles later launches that hand their arguments
 * over. The constructor checks the required collaborators and lends its settings store and input
 * access to the status menu. applicationDidFinishLaunching then migrates and seeds the settings,
 * calls the optional launch steps in a fixed order, builds the tray icon and menu, and ends by
 * choosing the first window. A process-wide pointer, set when launching begins and cleared by the
 * destructor, backs shared(). Later launches come through refusalOfHandOver and handleHandOver,
 * and m_startupWindowPending carries a window that a command launch put off to the next plain
 * launch.
 */
#include "app/AppDelegate.h"

#include <QCursor>
#include <QSystemTrayIcon>
#include <QUrl>
#include <utility>

#include "app/MenuBarIcon.h"
#include "core/L10n.h"
#include "launch/HandOverProtocol.h"
#include "platform/DebugLog.h"
#include "platform/InputAccess.h"
#include "platform/MicrophoneAccess.h"
#include "platform/NotificationCenter.h"
#include "platform/Notifier.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "records/SavedPromptTab.h"
#include "platform/Required.h"

namespace {

// Set only when launching begins, not on construction, so shared() is null until
// applicationDidFinishLaunching runs.
AppDelegate* g_shared = nullptr;

// Exact, case-sensitive comparison against each literal; an empty list gives false. For example,
// "de" matches {"en", "de"} but "De" does not.
bool oneOf(const QString& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes) {
        if (code == QLatin1String(c)) return true;
    }
    return false;
}

}  // namespace

AppDelegate::AppDelegate(Collaborators collaborators, QObject* parent)
    : QObject(parent), m_c(std::move(collaborators)) {
    // Only the stores, back ends and four functions are checked here. The launch steps stay
    // optional and are tested one by one where they are called.
    requireCollaborators("AppDelegate", "settings", m_c.settings, "notifier", m_c.notifier,
                         "notifications", m_c.notifications, "microphone", m_c.microphone,
                         "inputAccess", m_c.inputAccess, "preferredLanguages",
                         m_c.preferredLanguages, "hasAccessToken", m_c.hasAccessToken,
                         "runInBackground", m_c.runInBackground, "trayAvailable",
                         m_c.trayAvailable);
    // The status menu falls back on the delegate's own settings store and input access when its
    // collaborators leave them empty, so a caller needs to set them only once.
    if (!m_c.menu.settings) m_c.menu.settings = m_c.settings;
    if (!m_c.menu.inputAccess) m_c.menu.inputAccess = m_c.inputAccess;
}

AppDelegate::~AppDelegate() {
    // Only the delegate that shared() returns clears the pointer, so destroying some other
    // delegate leaves it alone.
    if (g_shared == this) g_shared = nullptr;
}

AppDelegate* AppDelegate::shared() {
    return g_shared;
}

void AppDelegate::applicationDidFinishLaunching(const QStringList& arguments,
                                                const QStringList& launchNotes) {
    ORMIL_ASSERT_MAIN_THREAD();
    // Only one copy runs by now: SingleInstance handed over or took over
    // before the application was set up.
    g_shared = this;
    // Old tone values are rewritten before the first-launch defaults are written and before any
    // service is started.
    migrateTone();
    // When the launch did not start the log itself, the log is emptied here, so what follows is
    // this run's log only.
    if (!m_c.launchLogStarted) startLaunchLog(launchNotes);
    // Earlier editors kept the saved prompts as text, which the account's
    // settings synchronisation never read.
    SavedPrompts::convertStoredText(*m_c.settings);
    if (m_c.errorReportStart) m_c.errorReportStart();
    if (m_c.installCrashHook) m_c.installCrashHook();
    // The header requires that the session back ends are picked before any service uses keys, the
    // clipboard or windows; this is why sessionSetup comes before sync, the overlay and the
    // hotkeys.
    if (m_c.sessionSetup) m_c.sessionSetup();
    if (m_c.setupSync) m_c.setupSync();
    // The defaults are written after setupSync has made the synchronised collections. They are
    // written only on the very first launch.
    setupFirstLaunchDefaults();
    if (m_c.adoptLeftovers) m_c.adoptLeftovers();
    // Expiry of the session is reported to the user and then leads to the sign-in window
    // (onSessionExpired).
    connect(m_c.notifications, &NotificationCenter::ormilSessionExpired, this,
            &AppDelegate::onSessionExpired);
    // A full disk: the settings store keeps the change and writes it once
    // the disk takes it again; the user hears of it once per run of failures.
    connect(m_c.settings, &SettingsStore::cannotSave, this, [this] {
        m_c.notifier->notify(L10n::settingsNotSavedTitle(), L10n::settingsNotSavedText());
    });
    debugLog(QStringLiteral("[App] Activation policy set"));
    createStatusItem();
    debugLog(QStringLiteral("[App] Status item created"));
    rebuildMenu();
    debugLog(QStringLiteral("[App] Menu built"));
    if (m_c.overlaySetup) m_c.overlaySetup();
    debugLog(QStringLiteral("[App] Overlay initialized"));
    if (m_c.hotkeySetup) m_c.hotkeySetup();
    debugLog(QStringLiteral("[App] Hotkey service initialized"));
    requestPermissions();
    debugLog(QStringLiteral("[App] Permission requests sent"));
    // Without a stored token the pull and the tone warm-up are skipped. showStartupWindowIfNeeded
    // below then opens the sign-in window instead.
    if (m_c.hasAccessToken()) {
        if (m_c.pullAll) m_c.pullAll();
        if (m_c.warmUpTonePrompts) m_c.warmUpTonePrompts();
    }
    if (m_c.clipboardHistoryStart) m_c.clipboardHistoryStart();
    if (m_c.textExpansionStart) m_c.textExpansionStart();
    // The first update check is scheduled 5 seconds after launch.
    if (m_c.checkForUpdatesAfterDelay) m_c.checkForUpdatesAfterDelay(5);
    // A launch carrying a dictation command returns before any window is chosen. The flag lets the
    // next plain hand-over show the window this launch skipped.
    if (DictationCommand::fromArguments(arguments)) {
        debugLog(QStringLiteral(
            "[App] Launched with a dictation command — no window until the next launch"));
        m_startupWindowPending = true;
        return;
    }
    showStartupWindowIfNeeded();
}

void AppDelegate::startLaunchLog(const QStringList& launchNotes) {
    // The log is truncated first, and the notes gathered before truncation are written after the
    // header line, so they survive the truncation.
    DebugLog::truncate();
    debugLog(QStringLiteral("[App] Ormil launching..."));
    for (const QString& line : launchNotes) debugLog(line);
}

void AppDelegate::migrateTone() {
    SettingsStore& s = *m_c.settings;
    // Only the stored strings "cultured", "casual" and "grammar" become "neutral". Other strings
    // and non-string values are left as they are, so the step does nothing on later launches.
    if (s.isString(SettingsKeys::toneStyle) &&
        oneOf(*s.string(SettingsKeys::toneStyle), {"cultured", "casual", "grammar"})) {
        s.set(SettingsKeys::toneStyle, QStringLiteral("neutral"));
    }
}

void AppDelegate::setupFirstLaunchDefaults() {
    ORMIL_ASSERT_MAIN_THREAD();
    SettingsStore& s = *m_c.settings;
    // The same setMany call below writes this flag together with the defaults, so either all the
    // defaults are present or the flag is still unset.
    if (s.boolean(SettingsKeys::firstLaunchDefaultsSet)) {
        debugLog(QStringLiteral("[App] First launch defaults already set"));
        return;
    }
    debugLog(QStringLiteral("[App] First launch — setting smart defaults based on system locale"));
    const QStringList languages = m_c.preferredLanguages();
    // When no preferred language is reported, "en" is used.
    const QString primary = languages.isEmpty() ? QStringLiteral("en") : languages.first();
    debugLog(QStringLiteral("[App] System languages: [") +
             (languages.isEmpty()
                  ? QString()
                  : QStringLiteral("\"") + languages.join(QStringLiteral("\", \"")) +
                        QStringLiteral("\"")) +
             QStringLiteral("], primary: ") + primary);
    // Region and script do not matter ("de-AT" is German).
    const QString code = primary.left(2).toLower();
    // The interface falls back to English for languages outside this list. For example, "de-AT"
    // gives the code "de", so the interface is German, recognition is German and the translation
    // target is "en". "hi" gives a Hindi interface but English recognition, because "hi" is
    // missing from the shorter recognition list below.
    const QString interface = oneOf(code, {"en", "ru", "es", "fr", "de", "tr", "it", "pt", "pl",
                                           "uk", "ja", "ko", "zh", "hi", "ar"})
                                  ? code
                                  : QStringLiteral("en");
    const QString recognition =
        oneOf(code, {"ru", "en", "de", "fr", "es", "it", "pt", "zh", "ja", "ko"})
            ? code
            : QStringLiteral("en");
    // English speakers get "ru" as the translation target; every other language gets "en".
    const QString target =
        code == QLatin1String("en") ? QStringLiteral("ru") : QStringLiteral("en");
    s.setMany({{SettingsKeys::interfaceLanguage, interface},
               {SettingsKeys::recognitionLanguage, recognition},
               {SettingsKeys::translateTargetLanguage, target},
               {SettingsKeys::translateKeyCode, 54},
               {SettingsKeys::translateIsModifier, true},
               {SettingsKeys::autoSwitchLayout, true},
               {SettingsKeys::audioNormalization, true},
               {SettingsKeys::firstLaunchDefaultsSet, true}});
    debugLog(QStringLiteral("[App] Defaults set: interface=") + interface +
             QStringLiteral(" recognition=") + recognition + QStringLiteral(" translate=") +
             target + QStringLiteral(" autoSwitch=true translateHotkey=RightCommand"));
}

void AppDelegate::createStatusItem() {
    // The menu is made even when no tray icon is created (createTrayIcon false), so statusMenu()
    // is non-null after launch.
    m_menu = std::make_unique<StatusMenu>(m_c.menu);
    if (!m_c.createTrayIcon) return;
    if (!m_c.trayAvailable()) {
        debugLog(QStringLiteral(
            "[App] No system tray found — running without a tray icon until one appears"));
    }
    // The icon is made and shown even without a tray host. The log line above says it runs without
    // one until a host appears.
    m_statusItem = std::make_unique<QSystemTrayIcon>(MenuBarIcon::make());
    m_statusItem->setToolTip(QStringLiteral("Ormil"));
    m_statusItem->setContextMenu(m_menu->menu());
    // A left click opens the menu too, as the status item does.
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A left click (Trigger) pops the context menu up at the cursor. Other activation
                // reasons are left to QSystemTrayIcon.
                if (reason == QSystemTrayIcon::Trigger && m_menu && m_menu->menu())
                    m_menu->menu()->popup(QCursor::pos());
            });
    m_statusItem->show();
}

void AppDelegate::rebuildMenu() {
    ORMIL_ASSERT_MAIN_THREAD();
    if (m_menu) m_menu->rebuildMenu();
}

void AppDelegate::requestPermissions() {
    ORMIL_ASSERT_MAIN_THREAD();
    // The answer comes from the audio server and only gets logged: the
    // launch does not wait for it.
    m_c.runInBackground([microphone = m_c.microphone] {
        microphone->requestAccess([](bool granted) {
            debugLog(QStringLiteral("[App] Microphone access: ") +
                     (granted ? QStringLiteral("granted") : QStringLiteral("DENIED")));
        });
    });
    // Nothing to prompt for here: posting keys needs only XTest.
    debugLog(QStringLiteral("[App] Accessibility: ") + (m_c.inputAccess->isTrusted()
                                                            ? QStringLiteral("granted")
                                                            : QStringLiteral("NOT GRANTED")));
}

bool AppDelegate::showStartupWindowIfNeeded() {
    ORMIL_ASSERT_MAIN_THREAD();
    SettingsStore& s = *m_c.settings;
    // The flag is read before the sign-in branch writes it. A launch that showed only the sign-in
    // window still counts as having shown the start-up window.
    const bool hasSeenStartupWindow = s.boolean(SettingsKeys::hasSeenStartupWindow);
    if (!m_c.hasAccessToken()) {
        debugLog(QStringLiteral("[App] Не авторизован — показываем окно входа"));
        if (m_c.showLoginWindow) m_c.showLoginWindow();
        s.set(SettingsKeys::hasSeenStartupWindow, true);
        return true;
    }
    // A missing openWindowOnLaunch setting is stored as true, so a value the user never set still
    // opens the main window.
    if (!s.contains(SettingsKeys::openWindowOnLaunch)) s.set(SettingsKeys::openWindowOnLaunch, true);
    if (!s.boolean(SettingsKeys::hasSeenOnboarding)) {
        debugLog(QStringLiteral("[App] Первый запуск — показываем онбординг"));
        if (m_c.showOnboardingWindow) m_c.showOnboardingWindow();
    } else if (!s.boolean(SettingsKeys::openWindowOnLaunch) && hasSeenStartupWindow) {
        return false;
    } else {
        debugLog(QStringLiteral("[App] Открываем главное окно при запуске"));
        if (m_c.openMainWindow) m_c.openMainWindow();
    }
    // true is returned even when the chosen window callback is empty.
    s.set(SettingsKeys::hasSeenStartupWindow, true);
    return true;
}

bool AppDelegate::applicationShouldHandleReopen() {
    ORMIL_ASSERT_MAIN_THREAD();
    debugLog(QStringLiteral("[App] Повторный запуск/клик по иконке — открываем окно"));
    // With a token the main window opens, otherwise the sign-in window. The method returns true
    // even when neither callback is set.
    if (m_c.hasAccessToken()) {
        if (m_c.openMainWindow) m_c.openMainWindow();
    } else if (m_c.showLoginWindow) {
        m_c.showLoginWindow();
    }
    return true;
}

bool AppDelegate::handleURLArguments(const QStringList& arguments) {
    ORMIL_ASSERT_MAIN_THREAD();
    bool sawLink = false;
    for (const QString& argument : arguments) {
        const QUrl url(argument);
        if (url.scheme().compare(QLatin1String("ormil"), Qt::CaseInsensitive) != 0) continue;
        sawLink = true;
        // The link carries a one-time sign-in token: log the link's kind only.
        debugLog(QStringLiteral("[App] Received URL: ormil://") + url.host());
        if (m_c.handleURL)
            m_c.handleURL(argument);
        else
            debugLog(QStringLiteral("[App] No handler for ormil links in this build"));
    }
    // true means at least one ormil link was seen, even when no handler took it.
    return sawLink;
}

std::optional<QString> AppDelegate::refusalOfHandOver(const QStringList& arguments,
                                                      std::optional<double> issuedAt) const {
    auto command = DictationCommand::fromArguments(arguments);
    // Nothing is refused when there is no command or no lateness check. The launch's moment is
    // stamped on the command before the check, because the check judges it.
    if (!command || !m_c.isLateDictationCommand) return std::nullopt;
    command->issuedAt = issuedAt;
    if (!m_c.isLateDictationCommand(*command)) return std::nullopt;
    debugLog("[App] Hand-over refused: " + command->option() +
             " would start a recording late; the microphone stays off");
    // The refusal text is the hand-over protocol's lateStartError, which the later launch then
    // reports.
    return QString::fromLatin1(HandOver::lateStartError);
}

void AppDelegate::handleHandOver(const QStringList& arguments, std::optional<double> issuedAt) {
    ORMIL_ASSERT_MAIN_THREAD();
    // The command and the links both run when both are present. The command runs first, and a
    // reopen happens only when neither was found.
    const bool sawCommand = handleCommandArguments(arguments, issuedAt);
    const bool sawLink = handleURLArguments(arguments);
    if (sawCommand || sawLink) return;
    // The first plain launch after one that carried a command gets the
    // start-up window that launch left; the user asked for a window either way.
    if (std::exchange(m_startupWindowPending, false) && showStartupWindowIfNeeded()) return;
    applicationShouldHandleReopen();
}

bool AppDelegate::handleCommandArguments(const QStringList& arguments,
                                         std::optional<double> issuedAt, bool startedThisCopy) {
    ORMIL_ASSERT_MAIN_THREAD();
    auto command = DictationCommand::fromArguments(arguments);
    // A parsed command counts as handled (true) even when no runner is set; it is then only
    // logged.
    if (!command) return false;
    command->issuedAt = issuedAt;
    command->startedThisCopy = startedThisCopy;
    if (m_c.runDictationCommand)
        m_c.runDictationCommand(*command);
    else
        debugLog(QStringLiteral("[App] No handler for dictation commands in this build"));
    return true;
}

void AppDelegate::onSessionExpired() {
    // The notice is sent before the sign-in window opens; the window opens only if its callback is
    // set.
    m_c.notifier->notify(L10n::sessionExpiredTitle(), L10n::sessionExpiredText());
    if (m_c.showLoginWindow) m_c.showLoginWindow();
}
