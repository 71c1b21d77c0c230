/*
 * Makes, reuses and closes the application's windows. Each window is made on first use by a
 * factory from the collaborators and set up once by setUp, which sets flags, title and size,
 * centres it on the primary screen and installs this object as its event filter. present brings a
 * window forward and switches the activation policy to regular. The QPointer fields hold the
 * windows: dismiss clears a field and deletes the window later, and restoreAccessoryModeIfNeeded
 * goes back to accessory once none is showing; the event filter calls it through windowWillClose
 * when a window closes. A sign-in link yields a token, and the sign-in plus its follow-up loads
 * run on a worker. On the main thread, failure brings back the sign-in window with an alert, and
 * success opens the main window.
 */
#include "app/AppWindows.h"

#include "app/SignInLink.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "core/AppState.h"
#include "core/OverlayControl.h"
#include "mainwindow/SidebarSection.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/FrontmostApp.h"
#include "platform/InputAccess.h"
#include "platform/MicrophoneAccess.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/PrivateFiles.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "platform/pulse/PulseAudioCapture.h"
#include "service/AuthError.h"
#include "platform/Required.h"

namespace {

// An AuthError supplies its own description. Any other exception gives its what() text read as
// UTF-8.
QString describe(const std::exception& e) {
    if (const auto* auth = dynamic_cast<const AuthError*>(&e)) return auth->errorDescription();
    return QString::fromUtf8(e.what());
}

// A null, hidden or minimised window does not count as showing.
bool isShowing(const QWidget* window) {
    return window && window->isVisible() && !window->isMinimized();
}

}  // namespace

AppWindows::AppWindows(Collaborators collaborators, QObject* parent)
    : QObject(parent), m_c(std::move(collaborators)) {
    // Two checks are made: the objects first, then the functions the windows are made and served
    // with.
    requireCollaborators("AppWindows", "settings", m_c.settings, "appState", m_c.appState, "clock",
                         m_c.clock, "pasteboard", m_c.pasteboard, "inputAccess", m_c.inputAccess,
                         "notifications", m_c.notifications, "overlay", m_c.overlay, "frontmost",
                         m_c.frontmost);
    requireCollaborators("AppWindows", "newestClipboardEntryIsDictation",
                         m_c.newestClipboardEntryIsDictation, "insertTextViaPasteboard",
                         m_c.insertTextViaPasteboard, "makeMainWindow", m_c.makeMainWindow,
                         "mainWindowActions", m_c.mainWindowActions,
                         "makeOnboardingWindow", m_c.makeOnboardingWindow, "makeLoginWindow",
                         m_c.makeLoginWindow, "makeEditorWindow", m_c.makeEditorWindow,
                         "makeStyleEditorWindow", m_c.makeStyleEditorWindow,
                         "loginWithTelegramToken", m_c.loginWithTelegramToken, "loadUsageStats",
                         m_c.loadUsageStats, "pullAll", m_c.pullAll, "showAlert", m_c.showAlert);
}

AppWindows::~AppWindows() {
    // The shared opener is unregistered only when it is still this object.
    if (WindowOpener::shared() == this) WindowOpener::setShared(nullptr);
    for (QPointer<QWidget>* field :
         {&m_mainWindow, &m_onboardingWindow, &m_loginWindow, &m_editorWindow,
          &m_styleEditorWindow}) {
        // Only the windows still held are deleted here. Dismissed windows were cleared from their
        // fields and are left to deleteLater, and deleting a null pointer does nothing.
        delete field->data();
    }
}

void AppWindows::setUp(QWidget* window, const Shape& shape, const QString& title) {
    window->setWindowFlags(Qt::Window);
    // The shape's title wins; the caller's title is used only when the shape has none.
    window->setWindowTitle(shape.title ? QString::fromUtf8(shape.title) : title);
    // Kept when closed: the next opener shows the same window with its state.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // An empty minimum (`{}`) sets no minimum size.
    if (!shape.minimum.isEmpty()) window->setMinimumSize(shape.minimum);
    window->resize(shape.size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window is centred on the available area. For example, a 1000×700 window on an area
        // centred at (960, 540) gets its top-left corner at (460, 190). Without a primary screen
        // the window keeps its position.
        window->move(area.center() - QPoint(shape.size.width() / 2, shape.size.height() / 2));
    }
    // The filter lets eventFilter see the window's close and minimise events.
    window->installEventFilter(this);
}

void AppWindows::present(QWidget* window) {
    m_policy.set(ActivationPolicy::Policy::regular);
    // Only the minimised bit is cleared, so a maximised window stays maximised when brought back.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    // Showing a window must not leave the recording pill behind it.
    m_c.overlay->ensureVisibleIfNeeded();
}

void AppWindows::dismiss(QPointer<QWidget>& field) {
    if (!field) return;
    QWidget* window = field;
    // The field is cleared before close(). Otherwise the event filter would take this close for
    // the sign-in window's own close button, and restoreAccessoryModeIfNeeded would still count
    // the window.
    field.clear();
    window->close();
    // Later: the window's own code may still be running the callback.
    window->deleteLater();
}

void AppWindows::openMainWindow() {
    ORMIL_ASSERT_MAIN_THREAD();
    // The window and its actions are made only once; later calls only present it again.
    if (!m_mainWindow) {
        m_mainWindow = m_c.makeMainWindow();
        setUp(m_mainWindow, {"Ormil", {1000, 700}, {800, 600}});
        m_mainWindow->addActions(m_c.mainWindowActions());
    }
    present(m_mainWindow);
}

void AppWindows::showOnboardingWindow() {
    ORMIL_ASSERT_MAIN_THREAD();
    if (!m_onboardingWindow) {
        QPointer<AppWindows> self(this);
        // The finish callback marks onboarding as seen, drops the window and opens the main
        // window. The QPointer guard makes a callback that arrives after this object is gone do
        // nothing.
        m_onboardingWindow = m_c.makeOnboardingWindow([self] {
            if (!self) return;
            self->m_c.settings->set(SettingsKeys::hasSeenOnboarding, true);
            self->dismiss(self->m_onboardingWindow);
            self->openMainWindow();
        });
        setUp(m_onboardingWindow, {"Ormil", {480, 420}, {}});
    }
    present(m_onboardingWindow);
}

void AppWindows::showLoginWindow() {
    ORMIL_ASSERT_MAIN_THREAD();
    if (!m_loginWindow) {
        QPointer<AppWindows> self(this);
        // Finishing the sign-in drops the window and returns to accessory mode when no other
        // window shows.
        m_loginWindow = m_c.makeLoginWindow([self] {
            if (!self) return;
            self->dismiss(self->m_loginWindow);
            self->restoreAccessoryModeIfNeeded();
        });
        setUp(m_loginWindow, {"Ormil Login", {360, 520}, {}});
    }
    present(m_loginWindow);
}

void AppWindows::openEditorWindow() {
    ORMIL_ASSERT_MAIN_THREAD();
    // Anyone but an admin gets nothing from this call.
    if (!m_c.appState->isAdmin()) return;
    // Opened from the editor itself or another of our windows, the window
    // to return to stays the one found before.
    if (const quint64 focused = m_c.frontmost->focusedWindow()) m_editorReturnWindow = focused;
    const QString source = currentEditorSource();
    // An open editor is not remade: it is told the new source and brought forward.
    if (m_editorWindow) {
        m_c.notifications->postEditorSourceChanged(source);
        present(m_editorWindow);
        return;
    }
    QPointer<AppWindows> self(this);
    m_editorWindow = m_c.makeEditorWindow(source, [self](const QString& text) {
        if (self) self->applyEditorResult(text);
    });
    setUp(m_editorWindow, {"AI-обработка текста", {1160, 700}, {720, 460}});
    present(m_editorWindow);
}

void AppWindows::openBuiltinStyleEditor(const QString& tone, const QString& title) {
    ORMIL_ASSERT_MAIN_THREAD();
    // One at a time: the editor of another tone replaces this one.
    dismiss(m_styleEditorWindow);
    QPointer<AppWindows> self(this);
    // The card's close callback comes from the window it belongs to: a
    // late callback of a replaced editor must not close its successor.
    auto window = std::make_shared<QPointer<QWidget>>();
    m_styleEditorWindow = m_c.makeStyleEditorWindow(tone, title, [self, window] {
        // The callback acts only while its own window is still the current style editor.
        if (!self || !*window || self->m_styleEditorWindow != *window) return;
        self->dismiss(self->m_styleEditorWindow);
        self->restoreAccessoryModeIfNeeded();
    });
    *window = m_styleEditorWindow;
    setUp(m_styleEditorWindow, {nullptr, {560, 560}, {}}, title);
    present(m_styleEditorWindow);
}

void AppWindows::openSettings() {
    ORMIL_ASSERT_MAIN_THREAD();
    // The main window is made or brought forward first; the navigation to the settings section is
    // posted on the clock 0.1 s later.
    openMainWindow();
    NotificationCenter* notifications = m_c.notifications;
    m_c.clock->schedule(0.1, this, [notifications] {
        notifications->postNavigateToSection(rawValue(SidebarSection::settings));
    });
}

void AppWindows::applyEditorResult(const QString& text) {
    ORMIL_ASSERT_MAIN_THREAD();
    // The order is: drop the editor, restore the activation policy, ask for focus on the saved
    // window, then paste 0.25 s later.
    dismiss(m_editorWindow);
    restoreAccessoryModeIfNeeded();
    // Without this the focus goes wherever the desktop sends it when the
    // editor hides (nowhere without a window manager, or our main window),
    // and the paste is lost there. Asked now, so that a window manager has
    // the quarter second to act on it.
    if (m_editorReturnWindow) m_c.frontmost->refocus(m_editorReturnWindow);
    // The return window is used only once; the next editor opening finds it afresh.
    m_editorReturnWindow = 0;
    QPointer<AppWindows> self(this);
    m_c.clock->schedule(0.25, this, [self, text] {
        if (!self) return;
        // With input access the text is pasted. Otherwise it is put on the clipboard and the error
        // is recorded in the app state.
        if (self->m_c.inputAccess->isTrusted()) {
            self->m_c.insertTextViaPasteboard(text);
            return;
        }
        // The processed text cannot be pasted; leave it where the user can
        // paste it by hand instead of dropping it.
        self->m_c.pasteboard->setString(text);
        self->m_c.appState->setLastError(QStringLiteral("Accessibility permission required"));
    });
}

QString AppWindows::currentEditorSource() const {
    const QString clipboard = m_c.pasteboard->string();
    const std::optional<bool> newestIsDictation = m_c.newestClipboardEntryIsDictation();
    // The clipboard wins only when its newest entry is known not to be a dictation and is not
    // blank. Otherwise the last transcription is used if it is not blank, and the clipboard as it
    // is (even blank) is the last resort. For example, an unknown origin (nullopt) with "abc" on
    // the clipboard and a non-blank last transcription gives the transcription.
    if (newestIsDictation && !*newestIsDictation && !clipboard.trimmed().isEmpty())
        return clipboard;
    const QString& last = m_c.appState->lastTranscribedText();
    if (!last.trimmed().isEmpty()) return last;
    return clipboard;
}

void AppWindows::restoreAccessoryModeIfNeeded() {
    ORMIL_ASSERT_MAIN_THREAD();
    const bool anyShowing =
        isShowing(m_onboardingWindow) || isShowing(m_loginWindow) || isShowing(m_mainWindow) ||
        isShowing(m_editorWindow) || isShowing(m_styleEditorWindow);
    // The overlay is checked whether or not the policy changed.
    if (!anyShowing) m_policy.set(ActivationPolicy::Policy::accessory);
    m_c.overlay->ensureVisibleIfNeeded();
}

void AppWindows::windowWillClose(QWidget*) {
    ORMIL_ASSERT_MAIN_THREAD();
    // Later: the closing window still counts as visible right now.
    QPointer<AppWindows> self(this);
    m_c.clock->schedule(0.1, this, [self] {
        if (self) self->restoreAccessoryModeIfNeeded();
    });
}

void AppWindows::windowDidMiniaturize(QWidget*) {
    ORMIL_ASSERT_MAIN_THREAD();
    m_c.overlay->ensureVisibleIfNeeded();
}

bool AppWindows::eventFilter(QObject* watched, QEvent* event) {
    // Only top-level windows are handled. The event is always passed on and never consumed.
    auto* window = qobject_cast<QWidget*>(watched);
    if (window && window->isWindow()) {
        if (event->type() == QEvent::Close) {
            windowWillClose(window);
            // The sign-in window is let go when its close button closes it:
            // opened again it starts afresh, and no typed password or old
            // error stays behind in a hidden window.
            if (window == m_loginWindow) {
                // The field is cleared before the deferred deletion, so a later showLoginWindow
                // makes a new window.
                m_loginWindow.clear();
                window->deleteLater();
            }
        } else if (event->type() == QEvent::WindowStateChange && window->isMinimized()) {
            // Only a state change that leaves the window minimised counts.
            windowDidMiniaturize(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppWindows::handleGetURLEvent(const QString& link) {
    ORMIL_ASSERT_MAIN_THREAD();
    // An empty link and a link without a token are logged (the latter redacted) and dropped.
    if (link.isEmpty()) {
        debugLog(QStringLiteral("[Auth] Empty URL event"));
        return;
    }
    const std::optional<QString> token = extractAuthToken(link);
    if (!token) {
        debugLog(QStringLiteral("[Auth] URL event without auth token: ") + redactedLink(link));
        return;
    }
    handleAuthToken(*token);
}

void AppWindows::handleAuthToken(const QString& token) {
    ORMIL_ASSERT_MAIN_THREAD();
    debugLog(QStringLiteral("[Auth] Handling Telegram auth token"));
    // Copies of the three functions are captured, so the worker never touches m_c.
    auto login = m_c.loginWithTelegramToken;
    auto loadUsage = m_c.loadUsageStats;
    auto pullAll = m_c.pullAll;
    // The service is asked off the main thread; windows change back on it.
    auto work = [token, login, loadUsage, pullAll]() -> std::optional<QString> {
        // A failed sign-in ends the work with its description. Failures of the usage load and of
        // the pull do not undo the sign-in.
        try {
            login(token);
        } catch (const std::exception& e) {
            const QString description = describe(e);
            debugLog(QStringLiteral("[Auth] Telegram auth failed: ") + description);
            return description;
        }
        try {
            loadUsage();
        } catch (const std::exception&) {
            // The account's usage shows later; the sign-in stands.
        }
        try {
            pullAll();
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("[Sync] Pull after sign-in failed: ") + describe(e));
        }
        return std::nullopt;
    };
    runAsync(this, std::move(work), [this](const std::optional<QString>& failure) {
        // On failure the sign-in window is shown first, so the alert has it as its parent.
        if (failure) {
            showLoginWindow();
            m_c.showAlert(m_loginWindow, QStringLiteral("Telegram login failed"), *failure);
            return;
        }
        // On success the sign-in window is dropped and the main window opens.
        dismiss(m_loginWindow);
        openMainWindow();
    });
}

void AppWindows::warningAlert(QWidget* parent, const QString& message, const QString& details) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Ormil"), message,
                                QMessageBox::Ok, parent);
    box->setInformativeText(details);
    // The box deletes itself when closed. It is window-modal only when it has a parent, and open()
    // does not block.
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (parent) box->setWindowModality(Qt::WindowModal);
    box->open();
    box->raise();
    box->activateWindow();
}

OnboardingModel::Collaborators AppWindows::onboardingModel() {
    OnboardingModel::Collaborators c;
    // The model's collaborators are built from the process-wide services, not from this object's
    // collaborators.
    c.settings = &SettingsStore::shared();
    // The sound server answers within its connection's timeout, on a worker.
    c.microphoneStatus = [](std::function<void(OnboardingModel::Status)> answer) {
        runAsync([answer = std::move(answer)] {
            // The status is read on a worker. The cast through int relies on the microphone's
            // authorization status and OnboardingModel::Status sharing numeric values.
            answer(OnboardingModel::Status(int(MicrophoneAccess::shared().authorizationStatus())));
        });
    };
    c.requestAccess = [](std::function<void(bool)> done) {
        runAsync([done = std::move(done)] { MicrophoneAccess::shared().requestAccess(done); });
    };
    // Each call builds a new probe with the PulseAudio recorder, the system clock and the private
    // temporary directory.
    c.makeProbe = [](std::function<void(double)> onLevel) {
        MicProbe::Collaborators probe;
        probe.makeRecorder = PulseAudioCapture::factory();
        probe.clock = &Clock::system();
        probe.directory = PrivateFiles::temporaryDirectory();
        return std::make_unique<MicProbe>(std::move(onLevel), std::move(probe));
    };
    return c;
}
