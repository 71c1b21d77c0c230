/*
 * Tests AppWindows, which opens, reuses and releases the main, onboarding, sign-in, editor and
 * style-editor windows. It also switches the activation policy between regular while a window is
 * visible and accessory once none is. The window factories return plain widgets and keep the
 * callbacks they receive, so tests can fire a window's own finish, dismiss, apply or close
 * directly. Timed steps run on FakeClock, so clock.advance decides when the policy returns, when
 * settings navigation is posted and when an editor result is pasted. LinkSignInTest wires in an
 * AuthService that talks to DevService for the sign-in-link path.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "app/AppWindows.h"
#include "app/StatusMenu.h"
#include "core/AppState.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFrontmostApp.h"
#include "fakes/FakeInputAccess.h"
#include "fakes/FakeOverlay.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeSecretStore.h"
#include "platform/NotificationCenter.h"
#include "platform/SettingsStore.h"
#include "service/AuthService.h"
#include "service/HttpClient.h"
#include "support/DevService.h"
#include "support/MissingCollaborators.h"
#include "support/TestSupport.h"

namespace {

using Policy = ActivationPolicy::Policy;

// Counts calls to ensureVisibleIfNeeded, so tests can check that showing or changing a window
// brings the overlay back.
class CountingOverlay : public FakeOverlay {
public:
    void ensureVisibleIfNeeded() override { ++ensured; }
    int ensured = 0;
};

// The five windows as plain widgets whose ways of finishing the test holds.
class AppWindowsTest : public ::testing::Test {
protected:
    SettingsStore settings;
    // Declared after settings because it takes that store by reference and members are built in
    // declaration order.
    AppState appState{settings, [](const QString&) { return TokenReadResult{}; }};
    FakeClock clock;
    FakePasteboard pasteboard;
    FakeInputAccess input;
    CountingOverlay overlay;
    FakeFrontmostApp frontmost;
    // Unset means the clipboard history gave no answer; the editor-source test shows this acts
    // like true.
    std::optional<bool> newestIsDictation;
    QStringList pasted;
    // Callbacks kept from the factories; calling one plays the window finishing by itself.
    std::function<void()> finishOnboarding, dismissLogin;
    std::function<void(const QString&)> applyEditor;
    QString editorSource;
    // One close callback per style editor made, in order, so a test can fire the close of an
    // editor that was already replaced.
    std::vector<std::function<void()>> closeStyleEditor;
    struct Alert {
        QWidget* parent;
        QString message, details;
    };
    std::vector<Alert> alerts;
    QList<QAction*> mainWindowActions;
    std::unique_ptr<AppWindows> windows;

    AppWindows::Collaborators collaborators() {
        AppWindows::Collaborators c;
        c.settings = &settings;
        c.appState = &appState;
        c.clock = &clock;
        c.pasteboard = &pasteboard;
        c.inputAccess = &input;
        c.notifications = &NotificationCenter::shared();
        c.overlay = &overlay;
        c.frontmost = &frontmost;
        // Reads the member when the source is computed, so each table row can change it between
        // calls.
        c.newestClipboardEntryIsDictation = [this] { return newestIsDictation; };
        c.insertTextViaPasteboard = [this](const QString& text) { pasted << text; };
        // Each call returns a new parentless widget; AppWindows sets its title and size and
        // decides when it goes.
        c.makeMainWindow = [] { return new QWidget; };
        c.mainWindowActions = [this] { return mainWindowActions; };
        c.makeOnboardingWindow = [this](std::function<void()> onFinish) {
            finishOnboarding = onFinish;
            return new QWidget;
        };
        c.makeLoginWindow = [this](std::function<void()> onDismiss) {
            dismissLogin = onDismiss;
            // A field the user types into, empty in a new window.
            auto* window = new QWidget;
            // Parented to the window, so it is destroyed with it; a reopened sign-in window
            // therefore holds a new, empty field.
            new QLineEdit(window);
            return window;
        };
        c.makeEditorWindow = [this](const QString& source,
                                    std::function<void(const QString&)> onApply) {
            editorSource = source;
            applyEditor = onApply;
            return new QWidget;
        };
        c.makeStyleEditorWindow = [this](const QString&, const QString&,
                                         std::function<void()> onClose) {
            closeStyleEditor.push_back(onClose);
            return new QWidget;
        };
        c.showAlert = [this](QWidget* parent, const QString& message, const QString& details) {
            alerts.push_back({parent, message, details});
        };
        c.loginWithTelegramToken = [](const QString&) {};
        c.loadUsageStats = [] {};
        c.pullAll = [] {};
        return c;
    }

    // A new AppWindows for each test; LinkSignInTest replaces it in its own SetUp.
    void SetUp() override { windows = std::make_unique<AppWindows>(collaborators()); }

    // Lets deleteLater and queued notifications run.
    static void settle() {
        testsupport::processEvents(20);
        // processEvents does not carry out deferred deletes, so they are sent explicitly for
        // deleteLater to take effect before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Opens each window in turn and checks its title, size and minimum size. Admin is set because the
// editor opens only for administrators. With windows open, the policy ends as regular.
TEST_F(AppWindowsTest, EachWindowHasItsTitleAndSize) {
    appState.setIsAdmin(true);
    const struct {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> window;
        const char* title;
        QSize size, minimum;
    } cases[] = {
        {"main", [&] { windows->openMainWindow(); }, [&] { return windows->mainWindow(); },
         "Ormil", {1000, 700}, {800, 600}},
        {"onboarding", [&] { windows->showOnboardingWindow(); },
         [&] { return windows->onboardingWindow(); }, "Ormil", {480, 420}, {0, 0}},
        {"sign-in", [&] { windows->showLoginWindow(); }, [&] { return windows->loginWindow(); },
         "Ormil Login", {360, 520}, {0, 0}},
        {"editor", [&] { windows->openEditorWindow(); }, [&] { return windows->editorWindow(); },
         "AI-обработка текста", {1160, 700}, {720, 460}},
        {"style editor", [&] { windows->openBuiltinStyleEditor("formal", "Formal style"); },
         [&] { return windows->styleEditorWindow(); }, "Formal style", {560, 560}, {0, 0}},
    };
    // Windows are opened one after another and left open, so later rows run while earlier windows
    // are still shown.
    for (const auto& c : cases) {
        c.open();
        QWidget* w = c.window();
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_TRUE(w->isVisible()) << c.name;
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(w->size(), c.size) << c.name;
        EXPECT_EQ(w->minimumSize(), c.minimum) << c.name;
    }
    EXPECT_EQ(windows->activationPolicy().current(), Policy::regular);
}

// The windows' contents, the sign-in of a link and the alert are all handed
// over: a window made up here would reach for the real services.
TEST_F(AppWindowsTest, EachMissingCollaboratorIsNamed) {
    using C = AppWindows::Collaborators;
    testsupport::expectEachMissingNamed<C>(
        "AppWindows", collaborators(),
        {{"overlay", [](C& c) { c.overlay = nullptr; }},
         {"frontmost", [](C& c) { c.frontmost = nullptr; }},
         {"newestClipboardEntryIsDictation",
          [](C& c) { c.newestClipboardEntryIsDictation = nullptr; }},
         {"insertTextViaPasteboard", [](C& c) { c.insertTextViaPasteboard = nullptr; }},
         {"makeMainWindow", [](C& c) { c.makeMainWindow = nullptr; }},
         {"mainWindowActions", [](C& c) { c.mainWindowActions = nullptr; }},
         {"makeOnboardingWindow", [](C& c) { c.makeOnboardingWindow = nullptr; }},
         {"makeLoginWindow", [](C& c) { c.makeLoginWindow = nullptr; }},
         {"makeEditorWindow", [](C& c) { c.makeEditorWindow = nullptr; }},
         {"makeStyleEditorWindow", [](C& c) { c.makeStyleEditorWindow = nullptr; }},
         {"loginWithTelegramToken", [](C& c) { c.loginWithTelegramToken = nullptr; }},
         {"loadUsageStats", [](C& c) { c.loadUsageStats = nullptr; }},
         {"pullAll", [](C& c) { c.pullAll = nullptr; }},
         {"showAlert", [](C& c) { c.showAlert = nullptr; }}},
        [](const C& c) { AppWindows made(c); });
}

// Closing hides the main window instead of destroying it: the QPointer still holds the widget
// after settle, and the next open shows that same widget.
TEST_F(AppWindowsTest, MainWindowIsOneWindowKeptAcrossClose) {
    windows->openMainWindow();
    QPointer<QWidget> first = windows->mainWindow();
    windows->openMainWindow();
    EXPECT_EQ(windows->mainWindow(), first);

    first->close();
    settle();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isVisible());
    windows->openMainWindow();
    EXPECT_EQ(windows->mainWindow(), first);
    EXPECT_TRUE(first->isVisible());
    // Showing a window brings the recording pill back over it.
    EXPECT_GE(overlay.ensured, 3);
}

// The policy returns to accessory only once no window is visible, and only 0.1 s after the close
// that left none.
TEST_F(AppWindowsTest, ClosingTheLastVisibleWindowReturnsToTheTrayOnly) {
    windows->openMainWindow();
    windows->showLoginWindow();
    windows->loginWindow()->close();
    // The check after the sign-in window's close has run, and it found the main window still
    // visible.
    clock.advance(0.1);
    // The main window is still up.
    EXPECT_EQ(windows->activationPolicy().current(), Policy::regular);

    // A minimised window keeps the policy; it counts as not visible when
    // the next check comes.
    const int ensuredBefore = overlay.ensured;
    windows->mainWindow()->setWindowState(Qt::WindowMinimized);
    // The state-change event is sent directly, so the window's handling of it runs before the next
    // check.
    QEvent change(QEvent::WindowStateChange);
    QCoreApplication::sendEvent(windows->mainWindow(), &change);
    EXPECT_EQ(windows->activationPolicy().current(), Policy::regular);
    EXPECT_GT(overlay.ensured, ensuredBefore);
    // Run now, the check counts the minimised window as not visible and drops the policy to
    // accessory.
    windows->restoreAccessoryModeIfNeeded();
    EXPECT_EQ(windows->activationPolicy().current(), Policy::accessory);

    windows->openMainWindow();
    windows->mainWindow()->close();
    // Timing worked through: 0.09 s after the close the policy is still regular, and at 0.1 s it
    // becomes accessory.
    clock.advance(0.09);
    EXPECT_EQ(windows->activationPolicy().current(), Policy::regular);
    clock.advance(0.01);
    EXPECT_EQ(windows->activationPolicy().current(), Policy::accessory);
}

// The main window shows at once, but the navigation signal with "Settings" is posted only when the
// clock reaches 0.1 s; settle after each step lets a queued signal arrive.
TEST_F(AppWindowsTest, OpenSettingsSelectsTheSectionAfterATenthOfASecond) {
    QSignalSpy navigated(&NotificationCenter::shared(),
                         &NotificationCenter::ormilNavigateToSection);
    windows->openSettings();
    ASSERT_NE(windows->mainWindow(), nullptr);
    EXPECT_TRUE(windows->mainWindow()->isVisible());
    clock.advance(0.09);
    settle();
    EXPECT_EQ(navigated.count(), 0);
    clock.advance(0.01);
    settle();
    ASSERT_EQ(navigated.count(), 1);
    EXPECT_EQ(navigated[0][0].toString(), "Settings");
}

// The keys the tray menu shows beside its window items work in the main
// window too, whatever in it has the focus.
TEST_F(AppWindowsTest, TheMainWindowAnswersTheKeysOfTheStatusMenu) {
    QStringList acted;
    StatusMenu::Collaborators menu;
    menu.settings = &settings;
    menu.appState = &appState;
    menu.clock = &clock;
    menu.pasteboard = &pasteboard;
    menu.inputAccess = &input;
    menu.openMainWindow = [&] { acted << "main"; };
    menu.openSettings = [&] { acted << "settings"; };
    menu.quit = [&] { acted << "quit"; };
    StatusMenu status(menu);
    // The status menu's window actions are given to the main window, so their shortcuts fire there
    // even while a child field has focus.
    mainWindowActions = status.windowActions();
    windows->openMainWindow();
    QWidget* window = windows->mainWindow();
    auto* field = new QLineEdit(window);
    field->show();
    field->setFocus();
    // Key clicks are only delivered to an active window, so the test waits for activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    const std::pair<Qt::Key, QString> keys[] = {
        {Qt::Key_O, "main"}, {Qt::Key_Comma, "settings"}, {Qt::Key_Q, "quit"}};
    for (const auto& [key, action] : keys) {
        SCOPED_TRACE(action.toStdString());
        acted.clear();
        // Control plus O, comma or Q each fire exactly one action, and only the one paired with
        // that key.
        QTest::keyClick(window->windowHandle(), key, Qt::ControlModifier);
        EXPECT_EQ(acted, QStringList{action});
    }
    // A plain key is typed, not taken for one of them.
    QTest::keyClick(window->windowHandle(), Qt::Key_Q);
    EXPECT_EQ(field->text(), "q");
}

// Opening the editor for a different tone deletes the previous one. Its late close callback must
// leave the current editor alone; only the current editor's own close clears it, after which no
// window is visible and the policy is accessory.
TEST_F(AppWindowsTest, StyleEditorForAnotherToneReplacesTheOpenOne) {
    windows->openBuiltinStyleEditor("formal", "Formal");
    QPointer<QWidget> a = windows->styleEditorWindow();
    windows->openBuiltinStyleEditor("friendly", "Friendly");
    QPointer<QWidget> b = windows->styleEditorWindow();
    settle();
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->windowTitle(), "Friendly");

    // A late close from the replaced editor leaves its successor alone.
    closeStyleEditor[0]();
    EXPECT_EQ(windows->styleEditorWindow(), b);
    // The current editor's own close clears the reference and lets the widget be deleted.
    closeStyleEditor[1]();
    settle();
    EXPECT_EQ(windows->styleEditorWindow(), nullptr);
    EXPECT_FALSE(b);
    EXPECT_EQ(windows->activationPolicy().current(), Policy::accessory);
}

// Finishing onboarding stores hasSeenOnboarding as true, deletes the onboarding window and opens
// the main window in its place.
TEST_F(AppWindowsTest, OnboardingFinishRecordsItAndOpensTheMainWindow) {
    windows->showOnboardingWindow();
    QPointer<QWidget> onboarding = windows->onboardingWindow();
    finishOnboarding();
    settle();
    EXPECT_EQ(settings.value("hasSeenOnboarding"), QJsonValue(true));
    EXPECT_FALSE(onboarding);
    EXPECT_EQ(windows->onboardingWindow(), nullptr);
    ASSERT_NE(windows->mainWindow(), nullptr);
    EXPECT_TRUE(windows->mainWindow()->isVisible());
}

// Dismissing deletes the sign-in window and returns the policy to accessory; the next show builds
// a new window.
TEST_F(AppWindowsTest, SignInDismissLetsTheWindowGo) {
    windows->showLoginWindow();
    QPointer<QWidget> login = windows->loginWindow();
    dismissLogin();
    settle();
    EXPECT_FALSE(login);
    EXPECT_EQ(windows->activationPolicy().current(), Policy::accessory);
    windows->showLoginWindow();
    EXPECT_NE(windows->loginWindow(), nullptr);
}

// Unlike the main window, a sign-in window closed by its close button is destroyed, not hidden, so
// text typed into it does not survive.
TEST_F(AppWindowsTest, SignInWindowClosedByItsCloseButtonStartsAfreshNextTime) {
    windows->showLoginWindow();
    QPointer<QWidget> first = windows->loginWindow();
    first->findChild<QLineEdit*>()->setText("secret password");
    first->close();
    settle();
    EXPECT_FALSE(first) << "the closed window and what was typed in it are gone";
    windows->showLoginWindow();
    ASSERT_NE(windows->loginWindow(), nullptr);
    EXPECT_TRUE(windows->loginWindow()->isVisible());
    EXPECT_EQ(windows->loginWindow()->findChild<QLineEdit*>()->text(), "");
}

// A non-admin request does nothing, not even a policy change. For an admin the editor is built
// with the last dictation as its source.
TEST_F(AppWindowsTest, EditorOpensForAdministratorsOnly) {
    appState.setIsAdmin(false);
    windows->openEditorWindow();
    EXPECT_EQ(windows->editorWindow(), nullptr);
    EXPECT_TRUE(windows->activationPolicy().history().empty());

    appState.setIsAdmin(true);
    appState.setLastTranscribedText("first dictation");
    windows->openEditorWindow();
    ASSERT_NE(windows->editorWindow(), nullptr);
    EXPECT_EQ(editorSource, "first dictation");

    // Open again: the same window, told its new source.
    QSignalSpy sourceChanged(&NotificationCenter::shared(),
                             &NotificationCenter::ormilEditorSourceChanged);
    // A second open reuses the window and announces the new source through
    // ormilEditorSourceChanged instead of building a new one.
    QWidget* editor = windows->editorWindow();
    appState.setLastTranscribedText("second dictation");
    windows->openEditorWindow();
    settle();
    EXPECT_EQ(windows->editorWindow(), editor);
    ASSERT_EQ(sourceChanged.count(), 1);
    EXPECT_EQ(sourceChanged[0][0].toString(), "second dictation");
}

// Copied text wins when the newest entry is not known to be a dictation and the text has
// non-whitespace. Otherwise the last dictation is used, unless it is only whitespace, in which
// case the clipboard text is used as it is. For example, {true, "copied", " \n"} gives "copied",
// {false, " \n\t", "dictated"} gives "dictated", and "  padded\n" comes back untrimmed.
TEST_F(AppWindowsTest, EditorSourcePrefersACopiedTextThenTheLastDictation) {
    const struct {
        std::optional<bool> newestIsDictation;
        const char* clipboard;
        const char* lastDictation;
        const char* source;
    } cases[] = {
        {false, "copied elsewhere", "dictated", "copied elsewhere"},
        {false, "  padded\n", "dictated", "  padded\n"},
        {false, " \n\t", "dictated", "dictated"},
        {true, "copied", "dictated", "dictated"},
        {std::nullopt, "copied", "dictated", "dictated"},
        {true, "copied", " \n", "copied"},
        {true, " ", "", " "},
        {true, "", "", ""},
    };
    for (const auto& c : cases) {
        newestIsDictation = c.newestIsDictation;
        pasteboard.setString(QString::fromUtf8(c.clipboard));
        appState.setLastTranscribedText(QString::fromUtf8(c.lastDictation));
        EXPECT_EQ(windows->currentEditorSource(), QString::fromUtf8(c.source))
            << c.clipboard << " / " << c.lastDictation;
    }
}

// Applying closes the editor at once, and the result goes out 0.25 s later. With trusted input
// access it is pasted; otherwise it stays on the clipboard and an error is set.
TEST_F(AppWindowsTest, EditorResultIsPastedAfterTheEditorClosesOrKeptOnTheClipboard) {
    appState.setIsAdmin(true);
    for (const bool trusted : {true, false}) {
        input.trusted = trusted;
        pasted.clear();
        pasteboard.setString("before");
        appState.setLastError(std::nullopt);
        windows->openEditorWindow();
        QPointer<QWidget> editor = windows->editorWindow();
        applyEditor("processed text");
        settle();
        EXPECT_FALSE(editor) << trusted;
        EXPECT_EQ(windows->editorWindow(), nullptr) << trusted;
        EXPECT_EQ(windows->activationPolicy().current(), Policy::accessory) << trusted;

        // At 0.24 s nothing has happened yet and the clipboard still holds its old text.
        clock.advance(0.24);
        EXPECT_TRUE(pasted.isEmpty()) << trusted;
        EXPECT_EQ(pasteboard.string(), "before") << trusted;
        clock.advance(0.01);
        if (trusted) {
            EXPECT_EQ(pasted, QStringList{"processed text"});
            EXPECT_FALSE(appState.lastError().has_value());
        } else {
            EXPECT_TRUE(pasted.isEmpty());
            EXPECT_EQ(appState.lastError(), QString("Accessibility permission required"));
            // The text is not lost: it waits on the clipboard.
            EXPECT_EQ(pasteboard.string(), "processed text");
        }
    }
}

// The result goes back to the other application's window that had the
// focus when the editor was opened, whatever the desktop focuses when the
// editor hides; our own windows (0) never replace it.
TEST_F(AppWindowsTest, EditorResultGoesBackToTheWindowFocusedBeforeTheEditor) {
    appState.setIsAdmin(true);
    const struct {
        const char* name;
        // One id per open: the window focused when that open ran. An open made while 0 is focused
        // keeps the id from the earlier open, so {7, 0} refocuses 7 while {7, 9} refocuses 9.
        std::vector<quint64> focusedAtEachOpen;
        QList<quint64> refocused;
    } cases[] = {
        {"another application's window", {7}, {7}},
        {"opened from one of our windows", {0}, {}},
        {"reopened from the editor itself", {7, 0}, {7}},
        {"reopened from another window", {7, 9}, {9}},
    };
    for (const auto& c : cases) {
        frontmost.refocused.clear();
        pasted.clear();
        for (const quint64 focused : c.focusedAtEachOpen) {
            frontmost.focused = focused;
            windows->openEditorWindow();
        }
        frontmost.focused = 0;  // the editor has it now
        applyEditor("processed text");
        // Asked at once, so that the focus is back before the paste.
        // As vectors: Qt's own comparison of an emptied list with a fresh
        // one hands memcmp a null pointer, which the sanitizers reject.
        EXPECT_EQ(std::vector<quint64>(frontmost.refocused.cbegin(), frontmost.refocused.cend()),
                  std::vector<quint64>(c.refocused.cbegin(), c.refocused.cend()))
            << c.name;
        EXPECT_TRUE(pasted.isEmpty()) << c.name;
        // The paste still waits for the 0.25 s delay after the refocus.
        clock.advance(0.25);
        EXPECT_EQ(pasted, QStringList{"processed text"}) << c.name;
        settle();
    }
    // Once applied, the window is forgotten: a result of an editor opened
    // from our own window goes nowhere in particular.
    frontmost.refocused.clear();
    // The previous apply cleared the remembered id and 0 is focused now, so nothing is refocused.
    windows->openEditorWindow();
    applyEditor("again");
    EXPECT_TRUE(frontmost.refocused.isEmpty());
}

// An empty link and a link without an auth token are only logged, with token values masked as ***,
// and neither opens a window.
TEST_F(AppWindowsTest, LinksWithoutATokenAreLoggedWithoutTheirValues) {
    windows->handleGetURLEvent("");
    windows->handleGetURLEvent("ormil://login?token=one-time-secret");
    const QString log = testsupport::debugLogText();
    EXPECT_TRUE(log.contains("[Auth] Empty URL event"));
    EXPECT_TRUE(log.contains("[Auth] URL event without auth token: ormil://login?token=***"));
    EXPECT_FALSE(log.contains("one-time-secret"));
    EXPECT_EQ(windows->loginWindow(), nullptr);
    EXPECT_EQ(windows->mainWindow(), nullptr);
}

// The hand-off against the local stand-in of the service.
class LinkSignInTest : public AppWindowsTest {
protected:
    // Members are built in declaration order, so the service exists before the AuthService reads
    // its base URL.
    DevService service;
    FakeSecretStore secrets;
    HttpClient client{Clock::system()};
    AuthService auth{settings,
                     secrets,
                     [this](const HttpRequest& r) { return client.send(r); },
                     service.baseUrl(),
                     service.baseUrl(),
                     [this]() -> AppState& { return appState; }};
    std::atomic<int> pulls{0};

    // Routes sign-in, usage loading and pullAll to the AuthService and a counter, then creates the
    // account that issued link tokens sign in to.
    void SetUp() override {
        AppWindows::Collaborators c = collaborators();
        c.loginWithTelegramToken = [this](const QString& token) {
            auth.loginWithTelegramToken(token);
        };
        c.loadUsageStats = [this] { auth.loadUsageStats(); };
        c.pullAll = [this] { ++pulls; };
        windows = std::make_unique<AppWindows>(c);
        service.createAccount({{"email", "link@ormil.test"}, {"password", "pw"}});
    }
};

// For a token the service never issued, the sign-in window is shown with the failure alert
// parented to it, and neither a pull nor the main window follows.
TEST_F(LinkSignInTest, RejectedTokenShowsTheSignInWindowAndTheWarning) {
    windows->handleGetURLEvent("ormil://auth?token=never-issued");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !alerts.empty(); }));
    ASSERT_NE(windows->loginWindow(), nullptr);
    EXPECT_TRUE(windows->loginWindow()->isVisible());
    EXPECT_EQ(alerts[0].parent, windows->loginWindow());
    EXPECT_EQ(alerts[0].message, "Telegram login failed");
    EXPECT_FALSE(alerts[0].details.isEmpty());
    EXPECT_EQ(pulls, 0);
    EXPECT_EQ(windows->mainWindow(), nullptr);
    EXPECT_TRUE(testsupport::debugLogText().contains("[Auth] Telegram auth failed: "));
}

// A valid token signs in even though the usage request fails with 500, and it matches though the
// scheme and keys are upper-case. The main window replaces the sign-in window, one pull runs, one
// usage request is made and the access token is stored.
TEST_F(LinkSignInTest, AcceptedTokenReplacesTheSignInWindowWithTheMainWindow) {
    service.addTelegramToken("one-time-7", "link@ormil.test");
    // The usage figures failing does not stop the sign-in.
    DevService::Answer broken;
    broken.status = 500;
    service.queue("/user/usage", broken);
    windows->showLoginWindow();
    QPointer<QWidget> login = windows->loginWindow();

    windows->handleGetURLEvent("ORMIL://Auth?Token=one-time-7");
    ASSERT_TRUE(testsupport::waitUntil([&] { return windows->mainWindow() != nullptr; }));
    settle();
    EXPECT_TRUE(windows->mainWindow()->isVisible());
    EXPECT_FALSE(login);
    EXPECT_EQ(windows->loginWindow(), nullptr);
    EXPECT_EQ(pulls, 1);
    EXPECT_EQ(service.requests("/user/usage").size(), 1);
    EXPECT_TRUE(auth.readToken("access_token").token.has_value());
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(testsupport::debugLogText().contains("one-time-7"));
}

}  // namespace
