/*
 * Tests AppDelegate's launch sequence, its first-launch defaults, its choice of start-up window
 * and its handling of the arguments a later launch hands over. The fixture builds every
 * collaborator, and each injected action appends its name to calls, so tests compare the exact
 * sequence of services started and windows opened. Work sent to a worker is queued and runs only
 * when runBackground is called, so a test can check the log both before and after the microphone
 * check answers. The debug log is read back to check the wording and the order of launch notes.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QSystemTrayIcon>
#include <functional>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "core/AppState.h"
#include "core/L10n.h"
#include "fakes/FakeClock.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeInputAccess.h"
#include "fakes/FakeMicrophoneAccess.h"
#include "fakes/FakeNotifier.h"
#include "platform/DebugLog.h"
#include "platform/InputAccess.h"
#include "platform/MicrophoneAccess.h"
#include "platform/NotificationCenter.h"
#include "platform/Notifier.h"
#include "platform/SettingsStore.h"
#include "records/SavedPromptTab.h"
#include "support/MissingCollaborators.h"
#include "support/TestSupport.h"

namespace {

// Holds every collaborator as a member, so a test can change signedIn, languages, the microphone
// status or input trust before it builds a delegate from collaborators().
class AppDelegateTest : public ::testing::Test {
protected:
    // The interface texts read the process-wide store.
    void SetUp() override { SettingsStore::setSharedForTesting(&settings); }
    // The store is a fixture member and is destroyed with the fixture, so the shared pointer is
    // cleared rather than left pointing at it for the next test.
    void TearDown() override { SettingsStore::setSharedForTesting(nullptr); }

    // Returns a full set of collaborators pointing at the fixture's members; tests take the copy
    // and override single fields such as settings, trayAvailable or runDictationCommand before
    // constructing a delegate. The notifications field is the process-wide NotificationCenter, so
    // it is shared across tests rather than made per test.
    AppDelegate::Collaborators collaborators() {
        AppDelegate::Collaborators c;
        c.settings = &settings;
        c.notifier = &notifier;
        c.microphone = &microphone;
        c.inputAccess = &access;
        c.notifications = &NotificationCenter::shared();
        c.menu.appState = &appState;
        c.menu.clock = &clock;
        c.menu.pasteboard = &pasteboard;
        // No tray icon unless a test asks for one; only the no-tray-host test sets this to true.
        c.createTrayIcon = false;
        // These lambdas read the members when they are called, not when they are built, so
        // changing languages or signedIn after construction still changes what the delegate sees.
        c.preferredLanguages = [this] { return languages; };
        c.hasAccessToken = [this] { return signedIn; };
        // Jobs are queued instead of run, so worker work happens only in runBackground.
        c.runInBackground = [this](std::function<void()> job) { background.push_back(job); };
        c.trayAvailable = [] { return true; };
        // Turns a name into an action that appends that name to calls. The name is a string
        // literal, so the closure's pointer stays valid for the whole test.
        const auto record = [this](const char* name) {
            return [this, name] { calls << QString::fromLatin1(name); };
        };
        c.errorReportStart = record("errorReportStart");
        c.installCrashHook = record("installCrashHook");
        c.setupSync = record("setupSync");
        c.overlaySetup = record("overlaySetup");
        c.hotkeySetup = record("hotkeySetup");
        c.pullAll = record("pullAll");
        c.warmUpTonePrompts = record("warmUp");
        c.clipboardHistoryStart = record("clipboardHistoryStart");
        c.textExpansionStart = record("textExpansionStart");
        // The delay goes into the entry through QString::arg, so a delay of 5 is recorded as
        // "checkForUpdatesAfterDelay(5)".
        c.checkForUpdatesAfterDelay = [this](double s) {
            calls << QStringLiteral("checkForUpdatesAfterDelay(%1)").arg(s);
        };
        c.showLoginWindow = record("showLoginWindow");
        c.showOnboardingWindow = record("showOnboardingWindow");
        c.openMainWindow = record("openMainWindow");
        // The URL is kept in the entry so hand-over tests can check which link was passed on.
        c.handleURL = [this](const QString& url) { calls << QStringLiteral("handleURL ") + url; };
        return c;
    }

    SettingsStore settings;
    // Declared after settings because it takes that store by reference and members are built in
    // declaration order. Its token reader returns an empty result for any key.
    AppState appState{settings, [](const QString&) { return TokenReadResult{}; }};
    FakeClock clock;
    FakePasteboard pasteboard;
    FakeNotifier notifier;
    FakeMicrophoneAccess microphone;
    FakeInputAccess access;
    // Defaults are an English system language and a signed-in user; tests flip these before
    // building a delegate.
    QStringList languages{QStringLiteral("en-US")};
    bool signedIn = true;
    QStringList calls;
    // Jobs the delegate left for a worker, run when the test says.
    std::vector<std::function<void()>> background;
    // std::exchange empties the queue before the jobs run, so a job that queues more work leaves
    // it for the next call instead of growing the vector mid-loop.
    void runBackground() {
        for (auto& job : std::exchange(background, {})) job();
    }
};

// With onboarding already seen and a signed-in user, a launch starts services in a fixed order,
// registers the delegate as AppDelegate::shared() and ends by opening the main window.
TEST_F(AppDelegateTest, LaunchStartsServicesInOrderAndLogsEachStep) {
    settings.set("hasSeenOnboarding", true);
    AppDelegate delegate(collaborators());
    delegate.applicationDidFinishLaunching();

    EXPECT_EQ(AppDelegate::shared(), &delegate);
    EXPECT_EQ(calls, (QStringList{"errorReportStart", "installCrashHook", "setupSync",
                                  "overlaySetup", "hotkeySetup", "pullAll", "warmUp",
                                  "clipboardHistoryStart", "textExpansionStart",
                                  "checkForUpdatesAfterDelay(5)", "openMainWindow"}));
    // Each line is searched for from the position of the previous match, so these lines must
    // appear in this order, though other lines may sit between them.
    QStringList order{"[App] Ormil launching...",
                      "[App] Defaults set:",
                      "[App] Activation policy set",
                      "[App] Status item created",
                      "[App] Menu built",
                      "[App] Overlay initialized",
                      "[App] Hotkey service initialized",
                      "[App] Accessibility: granted",
                      "[App] Permission requests sent",
                      "[App] Открываем главное окно при запуске",
                      "[App] Microphone access: granted"};
    // Asking the audio server for the microphone does not hold up the launch:
    // its answer is logged whenever it comes.
    EXPECT_FALSE(testsupport::debugLogText().contains("[App] Microphone access"));
    // Only now does the queued microphone check run and log its answer, which the last expected
    // line needs.
    runBackground();
    const QString log = testsupport::debugLogText();
    qsizetype at = 0;
    for (const QString& line : order) {
        const qsizetype found = log.indexOf(line, at);
        EXPECT_GE(found, 0) << "missing or out of order: " << line.toStdString();
        // On a miss the search position stays where it was, so one missing line does not hide
        // order errors in the lines after it.
        if (found >= 0) at = found;
    }
    ASSERT_NE(delegate.statusMenu(), nullptr);
}

// Signed out, with the microphone denied and accessibility not trusted, the launch skips the
// account work (pullAll, warmUp), ends on the login window and logs both refusals.
TEST_F(AppDelegateTest, SignedOutLaunchSkipsAccountTasksAndReportsDeniedAccess) {
    signedIn = false;
    microphone.status = MicrophoneAccess::denied;
    access.trusted = false;
    AppDelegate delegate(collaborators());
    delegate.applicationDidFinishLaunching();
    runBackground();
    EXPECT_FALSE(calls.contains("pullAll"));
    EXPECT_FALSE(calls.contains("warmUp"));
    EXPECT_EQ(calls.last(), "showLoginWindow");
    const QString log = testsupport::debugLogText();
    EXPECT_TRUE(log.contains("[App] Microphone access: DENIED"));
    EXPECT_TRUE(log.contains("[App] Accessibility: NOT GRANTED"));
    EXPECT_TRUE(log.contains("[App] Не авторизован — показываем окно входа"));
}

// A tray icon is requested but no host is available. The icon is still made and given the status
// menu, the missing host is logged, and the launch runs to its end. hasSeenOnboarding is unset
// here, so that end is the onboarding window.
TEST_F(AppDelegateTest, RunsWithoutATrayHostAndSaysSo) {
    auto c = collaborators();
    c.createTrayIcon = true;
    c.trayAvailable = [] { return false; };
    AppDelegate delegate(c);
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.statusItem(), nullptr);
    EXPECT_EQ(delegate.statusItem()->contextMenu(), delegate.statusMenu()->menu());
    EXPECT_TRUE(testsupport::debugLogText().contains("[App] No system tray found"));
    // The launch went on to its end.
    EXPECT_EQ(calls.last(), "showOnboardingWindow");
}

// Each row gives the system languages, then the expected interface, recognition and
// translation-target languages. For example, {"en-US","ru"} gives target "ru" while {"pt-BR"}
// gives "en". An empty list falls back to en/en/ru, and {"uk"} keeps interface "uk" but
// recognition "en".
TEST_F(AppDelegateTest, FirstLaunchDefaultsFollowThePreferredLanguage) {
    struct Case {
        QStringList languages;
        const char *interface, *recognition, *target;
    };
    const Case cases[] = {
        {{"pt-BR"}, "pt", "pt", "en"}, {{"en-US", "ru"}, "en", "en", "ru"},
        {{"sv-SE"}, "en", "en", "en"}, {{"hi-IN"}, "hi", "en", "en"},
        {{"de-AT"}, "de", "de", "en"}, {{}, "en", "en", "ru"},
        {{"uk"}, "uk", "en", "en"},    {{"zh-Hans-CN"}, "zh", "zh", "en"},
    };
    for (const Case& c : cases) {
        // A new store for each row, so the firstLaunchDefaultsSet flag from the previous row
        // cannot stop this row's defaults.
        SettingsStore fresh;
        languages = c.languages;
        auto collab = collaborators();
        collab.settings = &fresh;
        AppDelegate delegate(collab);
        delegate.setupFirstLaunchDefaults();
        const std::string label = c.languages.join(',').toStdString();
        EXPECT_EQ(fresh.string("interfaceLanguage"), c.interface) << label;
        EXPECT_EQ(fresh.string("recognitionLanguage"), c.recognition) << label;
        EXPECT_EQ(fresh.string("translateTargetLanguage"), c.target) << label;
        // The key code and the flags below are expected whatever the language.
        EXPECT_EQ(fresh.value("translateKeyCode"), QJsonValue(54)) << label;
        for (const char* key : {"translateIsModifier", "autoSwitchLayout", "audioNormalization",
                                "firstLaunchDefaultsSet"})
            EXPECT_EQ(fresh.value(key), QJsonValue(true)) << label << " " << key;
    }
}

// The second call finds the defaults already set and changes nothing: the values set in between
// survive, and the new fr-FR preference is ignored.
TEST_F(AppDelegateTest, FirstLaunchDefaultsNeverRunTwice) {
    AppDelegate delegate(collaborators());
    delegate.setupFirstLaunchDefaults();
    settings.set("recognitionLanguage", "ko");
    settings.set("autoSwitchLayout", false);
    languages = {"fr-FR"};
    delegate.setupFirstLaunchDefaults();
    EXPECT_EQ(settings.string("interfaceLanguage"), "en");
    EXPECT_EQ(settings.string("recognitionLanguage"), "ko");
    EXPECT_EQ(settings.value("autoSwitchLayout"), QJsonValue(false));
    EXPECT_TRUE(testsupport::debugLogText().contains("[App] First launch defaults already set"));
}

// Only the exact lower-case values grammar, cultured and casual are rewritten. A different case, a
// non-string value or an absent key is left as it is.
TEST_F(AppDelegateTest, RetiredTonesBecomeNeutralAtLaunch) {
    struct Case {
        QJsonValue stored, expected;
    };
    const Case cases[] = {{"grammar", "neutral"},
                          {"cultured", "neutral"},
                          {"casual", "neutral"},
                          {"formal", "formal"},
                          {"Grammar", "Grammar"},
                          {QJsonValue(3), QJsonValue(3)},
                          {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Undefined)}};
    for (const Case& c : cases) {
        // The fixture's store persists across rows, so the key is removed first; the undefined row
        // then launches with no toneStyle at all.
        settings.remove("toneStyle");
        if (!c.stored.isUndefined()) settings.set("toneStyle", c.stored);
        // A new delegate for each row, each running the full launch.
        AppDelegate delegate(collaborators());
        delegate.applicationDidFinishLaunching();
        EXPECT_EQ(settings.value("toneStyle"), c.expected)
            << c.stored.toVariant().toString().toStdString();
    }
}

// A savedPrompts value stored as JSON text is re-encoded at launch into the bytes
// SavedPrompts::encode produces, and the number of prompts converted is logged.
TEST_F(AppDelegateTest, SavedPromptsTextOfAnEarlierEditorBecomesTheStoredBytesAtLaunch) {
    settings.set("savedPrompts", QString(R"([{"name":"Mail","prompt":"Write"}])"));
    AppDelegate delegate(collaborators());
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(settings.data("savedPrompts"),
              SavedPrompts::encode({{"Mail", "Write", true, false}}));
    EXPECT_TRUE(
        testsupport::debugLogText().contains("[SavedPrompts] Converted 1 saved prompts from text"));
}

TEST_F(AppDelegateTest, StartupWindowDecision) {
    const QJsonValue absent(QJsonValue::Undefined);
    struct Case {
        bool signedIn;
        bool hasSeenOnboarding;
        QJsonValue openWindowOnLaunch;
        bool hasSeenStartupWindow;
        const char* window;  // nullptr: no window
        QJsonValue openWindowAfter;
    };
    // The rows show three rules. A signed-in decision writes openWindowOnLaunch as true when it
    // was absent, an existing value is kept, and a signed-out decision writes nothing.
    const Case cases[] = {
        // Signed out: the login window, whatever the rest says.
        {false, true, false, true, "showLoginWindow", false},
        {false, false, absent, false, "showLoginWindow", absent},
        {true, false, absent, false, "showOnboardingWindow", true},
        {true, false, false, true, "showOnboardingWindow", false},
        {true, true, absent, true, "openMainWindow", true},
        {true, true, true, true, "openMainWindow", true},
        // The first decision opens the main window even when asked not to.
        {true, true, false, false, "openMainWindow", false},
        {true, true, false, true, nullptr, false},
    };
    // A fresh store for each row holds only that row's keys; openWindowOnLaunch is left unset when
    // the row marks it undefined.
    for (const Case& c : cases) {
        SettingsStore fresh;
        fresh.set("hasSeenOnboarding", c.hasSeenOnboarding);
        if (!c.openWindowOnLaunch.isUndefined())
            fresh.set("openWindowOnLaunch", c.openWindowOnLaunch);
        if (c.hasSeenStartupWindow) fresh.set("hasSeenStartupWindow", true);
        signedIn = c.signedIn;
        calls.clear();
        auto collab = collaborators();
        collab.settings = &fresh;
        AppDelegate delegate(collab);
        delegate.showStartupWindowIfNeeded();
        const std::string label = QStringLiteral("signedIn=%1 onboarding=%2 open=%3 seen=%4")
                                      .arg(c.signedIn)
                                      .arg(c.hasSeenOnboarding)
                                      .arg(c.openWindowOnLaunch.toVariant().toString())
                                      .arg(c.hasSeenStartupWindow)
                                      .toStdString();
        // A row with no window expects an empty list, since calls was cleared before the row.
        EXPECT_EQ(calls, c.window ? QStringList{c.window} : QStringList{}) << label;
        EXPECT_EQ(fresh.value("hasSeenStartupWindow"), QJsonValue(true)) << label;
        EXPECT_EQ(fresh.value("openWindowOnLaunch"), c.openWindowAfter) << label;
    }
}

// A launch that carries a dictation command (a desktop's key while no copy
// runs) opens no window, so that the text goes where the user types; the next
// plain launch gets the start-up window it left, and later ones the reopen.
TEST_F(AppDelegateTest, CommandLaunchLeavesTheStartupWindowForTheNextPlainLaunch) {
    struct Case {
        bool signedIn;
        bool hasSeenOnboarding;
        QStringList launch;
        QStringList firstPlain;  // what the next plain launch opens
    };
    const Case cases[] = {
        {true, false, {"--start-dictation"}, {"showOnboardingWindow"}},
        {true, true, {"--toggle-translation"}, {"openMainWindow"}},
        {false, true, {"--start-dictation"}, {"showLoginWindow"}},
        // A plain launch decides at once; the next one is a reopen.
        {true, false, {}, {"openMainWindow"}},
    };
    // Each row gets its own store and delegate, so the start-up flag left by one row cannot carry
    // into the next.
    for (const Case& c : cases) {
        const std::string label = c.launch.join(' ').toStdString();
        SettingsStore fresh;
        fresh.set("hasSeenOnboarding", c.hasSeenOnboarding);
        signedIn = c.signedIn;
        calls.clear();
        auto collab = collaborators();
        collab.settings = &fresh;
        // Commands are recorded by their option text instead of being run.
        collab.runDictationCommand = [this](const DictationCommand& command) {
            calls << "command " + command.option();
        };
        AppDelegate delegate(collab);
        delegate.applicationDidFinishLaunching(c.launch);
        const bool opened = calls.contains("showOnboardingWindow") ||
                            calls.contains("openMainWindow") || calls.contains("showLoginWindow");
        // A window opens at launch only when no command was given, and only then is
        // hasSeenStartupWindow written.
        EXPECT_EQ(opened, c.launch.isEmpty()) << label << ": " << calls.join(", ").toStdString();
        EXPECT_EQ(fresh.contains("hasSeenStartupWindow"), c.launch.isEmpty()) << label;
        EXPECT_EQ(testsupport::debugLogText().contains(
                      "[App] Launched with a dictation command — no window until the next launch"),
                  !c.launch.isEmpty())
            << label;
        // A later command still opens nothing.
        calls.clear();
        // A stop command is handled as a command and opens no window.
        delegate.handleHandOver({"--stop-dictation"});
        EXPECT_EQ(calls, QStringList{"command --stop-dictation"}) << label;
        calls.clear();
        // The first plain hand-over makes the start-up decision that the command launch put off.
        // For the plain-launch row that decision was already made, so this is a reopen.
        delegate.handleHandOver({});
        EXPECT_EQ(calls, c.firstPlain) << label;
        calls.clear();
        // Every later plain hand-over reopens: the main window when signed in, the login window
        // otherwise.
        delegate.handleHandOver({});
        EXPECT_EQ(calls, QStringList{c.signedIn ? "openMainWindow" : "showLoginWindow"}) << label;
    }
}

// What the launch did about another copy before the log was emptied stays
// in the log, right after its first line.
TEST_F(AppDelegateTest, LaunchNotesFollowTheFirstLine) {
    // The log file already holds text from an earlier run. After launch, the first line is the
    // launch line and the notes passed in follow it, so the earlier text is gone.
    testsupport::writeFile(DebugLog::path(), "an earlier run\n");
    AppDelegate delegate(collaborators());
    delegate.applicationDidFinishLaunching(
        {}, {"[App] Asking the silent instance pid=7 to quit", "[App] Instance pid=7 quit after 1.20 s"});
    // endsWith allows for whatever the log writes before each message.
    const QStringList lines = testsupport::debugLogText().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("[App] Ormil launching...")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("[App] Asking the silent instance pid=7 to quit"));
    EXPECT_TRUE(lines[2].endsWith("[App] Instance pid=7 quit after 1.20 s"));
}

TEST_F(AppDelegateTest, SessionExpiredNoticeThenLoginWindow) {
    AppDelegate delegate(collaborators());
    delegate.applicationDidFinishLaunching();
    calls.clear();
    settings.set("interfaceLanguage", "ru");
    NotificationCenter::shared().postSessionExpired();
    // The notice arrives asynchronously, so the test waits for it; it uses the interface language
    // set after launch.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !notifier.notices.empty(); }));
    EXPECT_EQ(notifier.notices[0].title, "Сессия истекла");
    EXPECT_EQ(calls, QStringList{"showLoginWindow"});
}

TEST_F(AppDelegateTest, SettingsThatCannotBeSavedAreToldOnce) {
    // A folder that cannot be made: every write of this store fails.
    testsupport::writeFile(testsupport::root() + "/blocked", "a file, not a folder");
    SettingsStore unwritable(testsupport::root() + "/blocked/settings.json");
    // An hour's delay keeps the store from saving on its own timer, so only the two explicit
    // flushes try to write.
    unwritable.setWriteDelay(std::chrono::hours(1));
    AppDelegate::Collaborators c = collaborators();
    c.settings = &unwritable;
    AppDelegate delegate(std::move(c));
    delegate.applicationDidFinishLaunching();
    for (const int volume : {10, 20}) {
        unwritable.set("soundVolume", volume);
        EXPECT_FALSE(unwritable.flush());
    }
    // Lets the queued failure reports arrive. Two failed flushes must still produce one notice,
    // and the in-memory value stays at the last one set, 20.
    testsupport::processEvents();
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].title, L10n::settingsNotSavedTitle());
    EXPECT_EQ(notifier.notices[0].body, L10n::settingsNotSavedText());
    EXPECT_EQ(unwritable.integer("soundVolume"), 20);
}

TEST_F(AppDelegateTest, HandOverRunsCommandsPassesLinksOnOrReopens) {
    struct Case {
        bool signedIn;
        QStringList arguments;
        QStringList expected;
    };
    // Unknown options are ignored, and the link scheme matches without regard to case. Among
    // several command options only the first is run. A command followed by a link runs the
    // command, then passes the link on. An option with "=" or without dashes is not a command.
    const Case cases[] = {
        {true, {}, {"openMainWindow"}},
        {false, {}, {"showLoginWindow"}},
        {true, {"--verbose"}, {"openMainWindow"}},
        {true, {"ormil://auth?token=abc123"}, {"handleURL ormil://auth?token=abc123"}},
        {true, {"ORMIL://Auth?Token=x"}, {"handleURL ORMIL://Auth?Token=x"}},
        // A command drives the recording and opens no window.
        {true, {"--start-dictation"}, {"command --start-dictation"}},
        {false, {"--toggle-translation"}, {"command --toggle-translation"}},
        {true,
         {"--verbose", "--stop-translation", "--start-dictation"},
         {"command --stop-translation"}},
        {true,
         {"--start-dictation", "ormil://auth?token=t"},
         {"command --start-dictation", "handleURL ormil://auth?token=t"}},
        {true, {"--start-dictation=now", "start-dictation"}, {"openMainWindow"}},
    };
    for (const Case& c : cases) {
        signedIn = c.signedIn;
        calls.clear();
        auto collab = collaborators();
        collab.runDictationCommand = [this](const DictationCommand& command) {
            calls << "command " + command.option();
        };
        AppDelegate delegate(collab);
        delegate.handleHandOver(c.arguments);
        EXPECT_EQ(calls, c.expected) << c.arguments.join(' ').toStdString();
    }
    // The one-time token never reaches the log.
    EXPECT_FALSE(testsupport::debugLogText().contains("abc123"));
}

// Whoever makes the delegate hands it the system's languages, the worker
// and the tray check: none is made up in their place.
TEST_F(AppDelegateTest, EachMissingCollaboratorIsNamed) {
    using C = AppDelegate::Collaborators;
    // Each entry nulls one field of a complete set and expects the construction to report that
    // field's name; nine fields are checked.
    testsupport::expectEachMissingNamed<C>(
        "AppDelegate", collaborators(),
        {{"settings", [](C& c) { c.settings = nullptr; }},
         {"notifier", [](C& c) { c.notifier = nullptr; }},
         {"notifications", [](C& c) { c.notifications = nullptr; }},
         {"microphone", [](C& c) { c.microphone = nullptr; }},
         {"inputAccess", [](C& c) { c.inputAccess = nullptr; }},
         {"preferredLanguages", [](C& c) { c.preferredLanguages = nullptr; }},
         {"hasAccessToken", [](C& c) { c.hasAccessToken = nullptr; }},
         {"runInBackground", [](C& c) { c.runInBackground = nullptr; }},
         {"trayAvailable", [](C& c) { c.trayAvailable = nullptr; }}},
        [](const C& c) { AppDelegate delegate(c); });
}

}  // namespace
