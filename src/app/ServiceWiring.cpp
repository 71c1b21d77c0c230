/*
 * Installs, for each shared service, either a maker or a collaborator set that ties it to the
 * account's token storage and refresh, the shared HTTP client, the settings store and the system
 * clock. wireServices() runs five wiring steps in a fixed order. wireSync() is separate and also
 * makes the synchronisation service at once. Most lambdas reach other services through their
 * shared() accessors only when they run. A few values, such as the shared state and the account's
 * base URL, are read while wiring, so whatever they depend on must already be wired.
 */
#include "app/ServiceWiring.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <memory>

#include "app/AppDelegate.h"
#include "app/EndOfRun.h"
#include "app/UpdateService.h"
#include "audio/AacEncoder.h"
#include "audio/OggOpus.h"
#include "core/AppState.h"
#include "core/OverlayControl.h"
#include "pipeline/BuiltinTonePromptStore.h"
#include "pipeline/KeyboardSimulator.h"
#include "pipeline/TextExpansionEngine.h"
#include "platform/Clock.h"
#include "platform/KeyEventSource.h"
#include "platform/KeySynthesizer.h"
#include "platform/Pasteboard.h"
#include "platform/SettingsStore.h"
#include "platform/WindowWatcher.h"
#include "platform/linux/LibsecretStore.h"
#include "records/FileTranscriptionService.h"
#include "records/HistoryService.h"
#include "records/SyncService.h"
#include "records/TextExpansionService.h"
#include "service/AuthError.h"
#include "service/AuthService.h"
#include "service/ErrorReportService.h"
#include "service/HttpClient.h"
#include "service/HttpServiceConfig.h"
#include "service/TranscriptionService.h"

namespace Wiring {

namespace {

// The stored access token, read afresh on every call and empty when none is stored. The file,
// transcription and sync clients get this function, and hasAccessToken() uses it.
std::optional<QString> accessToken() {
    return AuthService::shared().readToken(QStringLiteral("access_token")).token;
}

// The one send path handed to the account, error-report and sync services, so each of them goes
// through the shared HTTP client.
HttpResponse send(const HttpRequest& request) {
    return HttpClient::shared().send(request);
}

void wireAccount() {
    AuthService::wireShared([] {
        // Function-local static: a single secret store for the process, made on the maker's first
        // run and held by reference by the account service.
        static LibsecretStore secrets;
        // The shared state is passed as an accessor, not a reference. Making the shared state
        // reads tokens through this service, so asking for the state here would need each of the
        // two to exist before the other.
        return new AuthService(SettingsStore::shared(), secrets, send, ServiceConfig::apiBase(),
                               ServiceConfig::authBase(),
                               []() -> AppState& { return AppState::shared(); });
    });
    // The shared state is signed in from its making when a token is stored:
    // it reads through the account's token storage, which it cannot be made
    // without.
    AppState::wireShared([] {
        return new AppState(SettingsStore::shared(), [](const QString& key) {
            return AuthService::shared().readToken(key);
        });
    });
    ErrorReportService::wireShared([] {
        // The token read and the refresh go to the report queue as a pair. This refresh has no
        // try, so its exceptions reach the report service.
        return new ErrorReportService(
            SettingsStore::shared(), Clock::system(),
            {[](const QString& key) { return AuthService::shared().readToken(key); },
             [] { AuthService::shared().refreshAccessToken(); }},
            send, ServiceConfig::apiBase(), ErrorReportService::defaultQueueFile());
    });
}

void wireFilesAndUpdates() {
    FileTranscriptionService::wireShared([] {
        FileTranscriptionService::Collaborators c;
        c.http = &HttpClient::shared();
        c.apiBase = [] { return ServiceConfig::apiBase(); };
        c.accessToken = accessToken;
        c.refresh = [] {
            try {
                AuthService::shared().refreshAccessToken();
            } catch (const std::exception&) {
                // The request is repeated once whatever the refresh gave.
            }
        };
        return new FileTranscriptionService(std::move(c));
    });
    UpdateService::wireShared([] {
        UpdateService::Collaborators c;
        c.http = &HttpClient::shared();
        c.settings = &SettingsStore::shared();
        // Kept, as the service is, to the end of the process.
        c.presenter = UpdatePresenter::createWidgets().release();
        c.report = [](const QString& code, const QString& message, const QJsonObject& context) {
            ErrorReportService::shared().report(QStringLiteral("update"), code, message, context);
        };
        // Scheduling on the Qt event loop: each call makes a timer owned by the application
        // object. A one-shot timer deletes itself after its callback runs; a repeating one lives
        // as long as the application.
        c.schedule = [](double seconds, bool repeating, std::function<void()> fn) {
            auto* timer = new QTimer(QCoreApplication::instance());
            timer->setSingleShot(!repeating);
            // Repeating timers get second-level accuracy, which lets the system batch their
            // wakeups; one-shots keep coarse accuracy.
            timer->setTimerType(repeating ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
            QObject::connect(timer, &QTimer::timeout, timer, [timer, repeating, fn] {
                fn();
                if (!repeating) timer->deleteLater();
            });
            // Seconds to milliseconds, truncated toward zero: 1.5 gives 1500 ms, and 0.0004 gives
            // 0.
            timer->start(int(seconds * 1000));
        };
        c.unixTime = [] { return QDateTime::currentSecsSinceEpoch(); };
        c.terminate = quitApplication;
        // Taken when the maker runs, that is, when the update service is first made.
        c.endOfRun = workCutShort();
        return new UpdateService(std::move(c));
    });
}

void wireTextExpansion() {
    TextExpansionEngine::wireShared([] {
        // A tap of its own on the process's one key connection, so that
        // starting and stopping it leaves the hotkeys' tap alone.
        static std::unique_ptr<KeyEventSource> keys = KeyEventSource::makeTap();
        return new TextExpansionEngine({TextExpansionService::shared(), *keys,
                                        KeySynthesizer::shared(), &Pasteboard::forwarding(),
                                        KeyboardSimulator::shared(), WindowWatcher::shared(),
                                        Clock::system()});
    });
}

// The transcription client signs its requests with the account's token and
// shares the account's single refresh.
void wireTranscriptionClient() {
    TranscriptionService::Collaborators c;
    c.http = &HttpClient::shared();
    c.apiBase = [] { return ServiceConfig::apiBase(); };
    c.clock = &Clock::system();
    c.overlay = &OverlayControl::forwarding();
    // Read now, while wiring, rather than on first use. The shared state's maker from
    // wireAccount() must therefore already be installed, which the order in wireServices()
    // ensures.
    c.appState = &AppState::shared();
    c.auth.accessToken = accessToken;
    // Maps refresh outcomes for the transcription client. Success gives no failure. A missing
    // refresh token or a rejected session is marked rejected, with the error's description. Any
    // other exception is a failure that is not rejected, carrying its what() text.
    c.auth.refresh = []() -> std::optional<TranscriptionService::Auth::Failure> {
        try {
            AuthService::shared().refreshAccessToken();
            return std::nullopt;
        } catch (const AuthError& e) {
            const bool rejected = e.kind() == AuthError::Kind::noRefreshToken ||
                                  e.kind() == AuthError::Kind::sessionRejected;
            return TranscriptionService::Auth::Failure{rejected, e.errorDescription()};
        } catch (const std::exception& e) {
            return TranscriptionService::Auth::Failure{false, QString::fromUtf8(e.what())};
        }
    };
    c.toneOverride = [](const QString& tone) { return BuiltinTonePromptStore::override(tone); };
    // The two audio encoders offered to the client, passed as plain function pointers.
    c.encoders = {&OggOpus::encode, &AacEncoder::encode};
    TranscriptionService::setSharedCollaborators(std::move(c));
}

// The tone prompts get this file's pushSettings() and hasAccessToken(). They reach the
// transcription client only when a translation runs.
void wireTonePrompts() {
    BuiltinTonePromptStore::Collaborators tones;
    tones.pushSettings = pushSettings;
    tones.hasAccessToken = hasAccessToken;
    tones.clock = &Clock::system();
    tones.settings = &SettingsStore::shared();
    tones.translateArbitraryText = [](const QString& text, const QString& target, bool literal,
                                      bool isRetry) {
        return TranscriptionService::shared().translateArbitraryText(text, target, literal,
                                                                     isRetry);
    };
    BuiltinTonePromptStore::setCollaborators(std::move(tones));
}

}  // namespace

// wireAccount() must come first, because wireTranscriptionClient() asks for the shared state
// during wiring.
void wireServices() {
    wireAccount();
    wireFilesAndUpdates();
    wireTextExpansion();
    wireTranscriptionClient();
    wireTonePrompts();
}

// The account synchronisation signs its requests with the account's token
// and shares the account's single refresh.
void wireSync() {
    SyncService::Collaborators c;
    // Read now, so this call makes the account service if nothing has made it yet.
    c.baseURL = AuthService::shared().baseURL();
    c.send = send;
    c.account.accessToken = accessToken;
    c.account.refreshAccessToken = [] { AuthService::shared().refreshAccessToken(); };
    c.account.askForAccount = [] {
        return AuthService::shared().askForAccount(AuthService::AskAgain::always);
    };
    c.rebuildMenu = [] {
        if (AppDelegate* delegate = AppDelegate::shared()) delegate->rebuildMenu();
    };
    // The local collections live on the main thread: made here, not by the
    // first exchange on a worker.
    c.settings = &SettingsStore::shared();
    c.history = &HistoryService::shared();
    c.textExpansions = &TextExpansionService::shared();
    SyncService::setSharedCollaborators(std::move(c));
    SyncService::shared();
}

// True while a token is stored; token storage is read on every call.
bool hasAccessToken() {
    return accessToken().has_value();
}

// Reaches the sync service only when called; wireTonePrompts() hands this function to the tone
// prompts.
void pushSettings() {
    SyncService::shared().pushSettings();
}

}  // namespace Wiring
