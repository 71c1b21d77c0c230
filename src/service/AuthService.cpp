/*
 * Talks to the account service over an injected HTTP sender: sign-in, registration, token refresh,
 * and reading the account and its usage. Tokens live in TokenStorage, built from the settings and
 * secret stores. Each change of the token pair bumps a session counter under m_tokenPairLock, and
 * AppState updates are posted to the main thread through onAppState, where an update made for an
 * ended session is dropped. Concurrent refreshes share one exchange through m_refreshTask. Sign-in
 * POSTs go to the auth URL first and fall back to the base URL, while account calls add a required
 * bearer token and retry once through a refresh on 401.
 */
#include "service/AuthService.h"

#include <QUrl>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "platform/Characters.h"
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"
#include "platform/Required.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "platform/SharedInstance.h"
#include "platform/Threading.h"
#include "service/AnswerLimits.h"
#include "service/HttpServiceConfig.h"

namespace {

// These names are the TokenStorage keys for the two halves of the pair, and maskTokens hides
// members with the same names.
const QString kAccessToken = QStringLiteral("access_token");
const QString kRefreshToken = QStringLiteral("refresh_token");

constexpr double kGetTimeout = 60;
constexpr double kPostTimeout = 6;
constexpr double kPostFallbackTimeout = 8;
constexpr double kRefreshTimeout = 4;
constexpr double kRefreshFallbackTimeout = 6;
// The maximum number of characters of a masked response body that logBody writes.
constexpr int kLoggedBodyCharacters = 300;

// base + path as one absolute URL, or nothing when it does not parse as one.
std::optional<QString> joinURL(const QString& base, const QString& path) {
    // The two parts are joined as plain text, so the caller's slashes decide the result.
    const QString text = base + path;
    const QUrl url(text, QUrl::StrictMode);
    // A parse in strict mode alone accepts relative or host-less text. Requiring a scheme and a
    // host keeps a misconfigured base from producing a request with no target.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return text;
}

// The body as text when it is valid UTF-8.
std::optional<QString> utf8Text(const QByteArray& body) {
    // Invalid sequences decode to U+FFFD, which does not encode back to the
    // same bytes.
    QString text = QString::fromUtf8(body);
    // The round trip rejects bodies that are binary or not UTF-8, so those are never logged.
    if (text.toUtf8() != body) return std::nullopt;
    return text;
}

void logBody(const QString& prefix, const QByteArray& body) {
    // Tokens are masked before the text is cut, so a token straddling the cut cannot leak its
    // start.
    if (auto text = utf8Text(body))
        debugLog(prefix +
                 Characters::leading(AuthService::maskTokens(*text), kLoggedBodyCharacters));
}

// "pro plus" -> "Pro Plus": every word upper-case first, the rest lower.
QString capitalized(const QString& text) {
    // Lowering first means "PRO" also becomes "Pro".
    QString out = text.toLower();
    bool startOfWord = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isLetterOrNumber()) {
            if (startOfWord) out[i] = c.toUpper();
            startOfWord = false;
        } else {
            // An apostrophe or underscore does not start a word. For example, "o'neil_x" becomes
            // "O'neil_x", not "O'Neil_X".
            startOfWord = c != '\'' && c != '_';
        }
    }
    return out;
}

int toInt(qint64 v) {
    // Counters outside the int range saturate. For example, 3000000000 becomes 2147483647 instead
    // of wrapping.
    return int(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

namespace {
SharedInstance<AuthService> g_shared("AuthService");
}

AuthService& AuthService::shared() {
    return g_shared.get();
}

// Installs the factory that shared() uses for the instance.
void AuthService::wireShared(std::function<AuthService*()> make) {
    g_shared.install(std::move(make));
}

AuthService::AuthService(SettingsStore& settings, SecretStore& secrets, HttpSend send,
                         QString baseURL, QString authURL, StateLookup appState)
    : m_baseURL(std::move(baseURL)),
      m_authURL(std::move(authURL)),
      m_send(std::move(send)),
      m_appState(std::move(appState)),
      m_mainThread(std::make_unique<QObject>()),
      m_settings(settings),
      m_tokens(settings, secrets) {
    // The AppState lookup is checked at construction, so that onAppState never calls an empty
    // function later.
    requireCollaborator(m_appState, "AuthService", "appState");
    migrateKeychainIfNeeded();
}

QString AuthService::maskTokens(const QString& text) {
    return TokenStorage::maskMembers(text, {QStringLiteral("access_token"), QStringLiteral("refresh_token")});
}

void AuthService::onAppState(std::function<void(AppState&)> fn) {
    // fn runs later on the main thread. The state lookup and fn are captured by value, so nothing
    // of the caller's stack is used there.
    runOnMain(m_mainThread.get(), [state = m_appState, fn = std::move(fn)] { fn(state()); });
}

void AuthService::onAppStateOfSession(quint64 session, std::function<void(AppState&)> fn) {
    onAppState([session, current = m_session, fn = std::move(fn)](AppState& state) {
        // The counter is read when the posted call runs, not when it is queued. An answer that
        // arrives after a sign-out or a new sign-in is dropped.
        if (current->load() == session) fn(state);
    });
}

void AuthService::setSessionExpiredReported(bool value) {
    std::lock_guard lock(m_refreshLock);
    m_sessionExpiredReported = value;
}

// ---- sign-in ----

void AuthService::forgetPendingPushes() {
    // A push the quit cut short is the signed-in account's: sent with any
    // other account's token it would overwrite that account's copy, and it
    // would keep that account's own copy from being pulled.
    m_settings.remove(SettingsKeys::syncPushesPending);
}

// The session bump and both token writes happen under one lock, so performRefresh, which compares
// tokens under the same lock, never sees half of a new pair.
void AuthService::signedIn(const AuthResponse& tokens, const std::optional<QString>& email) {
    forgetPendingPushes();
    {
        std::lock_guard lock(m_tokenPairLock);
        ++*m_session;
        saveToken(tokens.access_token, kAccessToken);
        saveToken(tokens.refresh_token, kRefreshToken);
    }
    // The flag is cleared so that a later rejection of this new session notifies the user again.
    setSessionExpiredReported(false);
    onAppState([email](AppState& state) {
        state.setIsAuthenticated(true);
        if (email) state.setUserEmail(*email);
    });
}

void AuthService::login(const QString& email, const QString& password) {
    // post throws on any failure, so nothing below runs and no token is saved for a failed
    // sign-in.
    const auto tokens = post<AuthResponse>("/api/auth/login", LoginRequest{email, password});
    debugLog("[Auth] Login success, saving tokens");
    signedIn(tokens, email);
    debugLog("[Auth] Tokens saved to Keychain");
    // The sign-in stands even when the account details fail to load. They can be asked for again
    // later.
    try {
        loadUserInfo();
    } catch (const std::exception& error) {
        debugLog("[Auth] loadUserInfo failed (non-fatal): " + describeError(error));
    }
}

void AuthService::loginWithTelegramToken(const QString& token) {
    const auto tokens = post<AuthResponse>("/api/auth/telegram/token", TelegramTokenRequest{token});
    debugLog("[Auth] Telegram login success, saving tokens");
    signedIn(tokens, std::nullopt);
    try {
        loadUserInfo();
    } catch (const std::exception& error) {
        debugLog("[Auth] loadUserInfo after Telegram login failed (non-fatal): " +
                 describeError(error));
    }
}

QString AuthService::registerAccount(const QString& email, const QString& password,
                                     const QString& name) {
    // Registration saves no tokens and only returns the server's message.
    return post<MessageResponse>("/api/auth/register", RegisterRequest(email, password, name))
        .message;
}

QString AuthService::resendVerification(const QString& email) {
    return post<MessageResponse>("/api/auth/resend-verification",
                                 StringDictionary{{"email", email}})
        .message;
}

QString AuthService::requestPasswordReset(const QString& email) {
    return post<MessageResponse>("/api/auth/password-reset/request",
                                 StringDictionary{{"email", email}, {"source_service", "ormil"}})
        .message;
}

void AuthService::logout() {
    forgetPendingPushes();
    {
        std::lock_guard lock(m_tokenPairLock);
        // The bump makes account updates still queued for the old session drop themselves in
        // onAppStateOfSession.
        ++*m_session;
        m_tokens.deleteAll();
    }
    onAppState([](AppState& state) {
        state.setIsAuthenticated(false);
        state.setUserEmail(QString());
        state.setUserName(QString());
        state.setUserPlan(QStringLiteral("Free"));
        // The next account signed in in this process must not inherit it.
        state.setIsAdmin(false);
        // Nor the record and counters of this one, until its own arrive.
        state.setAccountKnown(false);
        state.setUsageKnown(false);
        state.setPlanKnown(false);
    });
}

// ---- refresh ----

void AuthService::refreshAccessToken() {
    // Concurrent callers share one refresh exchange. The first to arrive owns m_refreshTask and
    // performs it, while later callers only raise the waiter count. Every caller then gets the
    // same outcome, rethrown to each on failure.
    std::shared_ptr<RefreshTask> task;
    bool owner = false;
    {
        std::lock_guard lock(m_refreshLock);
        if (!m_refreshTask) {
            m_refreshTask = std::make_shared<RefreshTask>();
            owner = true;
        } else {
            ++m_refreshTask->waiters;
        }
        task = m_refreshTask;
    }
    // The first caller runs the exchange on its own thread; the others wait
    // for its outcome. No pool thread is taken, so callers blocked on the
    // pool can never starve the refresh.
    if (owner) {
        try {
            performRefresh();
            task->promise.set_value();
        } catch (...) {
            task->promise.set_exception(std::current_exception());
        }
    }
    // Each caller, on success or failure, lowers the waiter count and clears the shared task. The
    // identity check keeps a caller from clearing a newer task started after its own was cleared.
    auto finish = [this, &task, owner] {
        std::lock_guard lock(m_refreshLock);
        if (!owner) --task->waiters;
        if (m_refreshTask == task) m_refreshTask.reset();
    };
    try {
        // Blocks the waiters until the owner fulfils the promise. For the owner, the promise is
        // already set here.
        task->result.get();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Reports the callers waiting on the refresh that is running, excluding its owner, and 0 when none
// runs.
int AuthService::pendingRefreshCallers() const {
    std::lock_guard lock(m_refreshLock);
    return m_refreshTask ? m_refreshTask->waiters : 0;
}

HttpResponse AuthService::sendRefresh(const QString& base, double timeout, const QByteArray& body) {
    // Every refresh POST carries the same body, and only the base and timeout differ between the
    // two tries.
    const auto url = joinURL(base, "/api/auth/refresh");
    if (!url) throw AuthError::invalidURL();
    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.headers.set("Content-Type", "application/json");
    request.body = body;
    request.timeout = timeout;
    AnswerLimitsTable::apply(request, AnswerKind::account);
    return m_send(request);
}

void AuthService::performRefresh() {
    const TokenReadResult refresh = readToken(kRefreshToken);
    // A locked keychain only postpones the refresh and keeps the session. A missing refresh token
    // ends it, but only when an access token is still stored; otherwise there is no session to
    // report.
    if (!refresh.token) {
        if (refresh.status == SecretStore::interactionNotAllowed) {
            debugLog("[Auth] Продление отложено: связка ключей заперта");
            throw AuthError::keychainLocked();
        }
        debugLog(
            QString("[Auth] Продлить нечем: refresh-токена нет (статус %1)").arg(refresh.status));
        if (readToken(kAccessToken).token) reportSessionExpired();
        throw AuthError::noRefreshToken();
    }
    const QByteArray body = encodeBody(toJson(StringDictionary{{"refresh_token", *refresh.token}}));

    std::optional<HttpResponse> response;
    QString failure;
    try {
        // A status above 499, or an AuthError or HttpError from the first base, moves on to the
        // fallback. Errors from the fallback call propagate to the caller.
        HttpResponse first = sendRefresh(m_authURL, kRefreshTimeout, body);
        if (first.status > 499)
            failure = AuthError::serverError(first.status).debugDescription();
        else
            response = std::move(first);
    } catch (const AuthError& error) {
        failure = describeError(error);
    } catch (const HttpError& error) {
        failure = describeError(error);
    }
    if (!response) {
        debugLog("[Auth] Основной authURL недоступен при refresh (" + failure +
                 "), пробуем резервный " + m_baseURL);
        response = sendRefresh(m_baseURL, kRefreshFallbackTimeout, body);
    }

    debugLog(QString("[Auth] Продление сессии: статус %1").arg(response->status));
    if (!response->isSuccess()) {
        const int status = response->status;
        // Only these statuses mean the server refused the refresh token. Each one signs the user
        // out. Other failures keep the tokens for a later try.
        if (status == 400 || status == 401 || status == 403) {
            reportSessionExpired();
            throw AuthError::sessionRejected();
        }
        throw AuthError::serverError(status);
    }
    const auto tokens = decodeBody<AuthResponse>(response->body);
    {
        // Signed out (or in again) while the exchange ran: the new pair is
        // not stored, or the session would live on behind the sign-out.
        std::lock_guard lock(m_tokenPairLock);
        // The token sent is compared with the one stored now. After a sign-out or another sign-in
        // they differ, and storing the answer would revive the ended session.
        if (readToken(kRefreshToken).token != refresh.token) {
            debugLog("[Auth] Session ended during the refresh; its new tokens are dropped");
            throw AuthError::noRefreshToken();
        }
        saveToken(tokens.access_token, kAccessToken);
        saveToken(tokens.refresh_token, kRefreshToken);
    }
    setSessionExpiredReported(false);
}

void AuthService::reportSessionExpired() {
    // Sign-out happens on every report. The notification is posted only for the first report since
    // the flag was last cleared by signedIn or a successful refresh.
    bool wasReported = false;
    {
        std::lock_guard lock(m_refreshLock);
        wasReported = m_sessionExpiredReported;
        m_sessionExpiredReported = true;
    }
    logout();
    if (wasReported) return;
    debugLog("[Auth] Сессия отвергнута сервером — просим войти заново");
    NotificationCenter::shared().postSessionExpired();
}

// ---- account records ----

void AuthService::loadUserInfo() {
    // The session is read before the request, so an answer that outlives a sign-out is not applied
    // to the next account.
    const quint64 session = m_session->load();
    const auto info = get<UserInfo>("/auth/me");
    // The email comparison lowers only the account's side, so it matches an all-lowercase constant
    // regardless of the case the server returns.
    const bool isAdmin =
        info.is_admin.value_or(false) || info.email.toLower() == QLatin1String(kAdministratorEmail);
    onAppStateOfSession(session, [info, isAdmin](AppState& state) {
        state.setUserEmail(info.email);
        state.setUserName(info.name.value_or(QString()));
        state.updatePlan(capitalized(info.subscription_tier));
        state.setIsAdmin(isAdmin);
        state.setAccountKnown(true);
    });
}

void AuthService::loadUsageStats() {
    const quint64 session = m_session->load();
    const auto stats = get<UsageStats>("/user/usage");
    onAppStateOfSession(session, [stats](AppState& state) {
        // Server counters are 64-bit, and toInt clamps them before they reach AppState.
        state.updateUsageStats(toInt(stats.weekly_words_used), toInt(stats.weekly_words_limit));
        if (stats.subscription_tier) state.updatePlan(capitalized(*stats.subscription_tier));
    });
}

// Each part has a counter of asks that are in flight. With AskAgain::always, the ask is always
// made and the counter raised. Otherwise the part is skipped unless its counter is 0. The loads
// run only when the returned function is called, on whatever thread calls it.
std::function<void()> AuthService::askForAccount(AskAgain again) {
    std::vector<std::pair<std::atomic<int>*, void (AuthService::*)()>> asked;
    const std::pair<int, void (AuthService::*)()> parts[] = {{0, &AuthService::loadUserInfo},
                                                             {1, &AuthService::loadUsageStats}};
    for (const auto& [part, load] : parts) {
        std::atomic<int>& asks = (*m_accountAsks)[part];
        // compare_exchange moves 0 to 1 atomically, so two concurrent askers cannot both claim an
        // idle part.
        int none = 0;
        if (again == AskAgain::always)
            ++asks;
        else if (!asks.compare_exchange_strong(none, 1))
            continue;
        asked.emplace_back(&asks, load);
    }
    // An empty function tells the caller that every part is already being asked for.
    if (asked.empty()) return {};
    // Capturing m_accountAsks keeps the counters alive while the returned function or its posted
    // decrements are pending. Parts run one after another, so a failure of the first does not stop
    // the second.
    return [this, asked, keep = m_accountAsks] {
        for (const auto& part : asked) {
            std::atomic<int>* asks = part.first;
            try {
                (this->*part.second)();
                // Lowered after the answer's own update of AppState, so that
                // no asker finds the part neither known nor on its way.
                onAppState([asks, keep](AppState&) { --*asks; });
            } catch (const std::exception& error) {
                // On failure nothing is posted to AppState, so the counter is lowered at once and
                // the part can be asked for again.
                --*asks;
                debugLog(QStringLiteral("[Auth] Account details still unknown: ") +
                         describeError(error));
            }
        }
    };
}

std::optional<QString> AuthService::getAccessToken() {
    return readToken(kAccessToken).token;
}

// A token that cannot be read, for example because the keychain is locked, counts as no session.
bool AuthService::hasStoredSession() {
    return getAccessToken().has_value();
}

// ---- requests ----

void AuthService::logDecodeError(const QString& prefix, const DecodingError& error) {
    debugLog(prefix + error.description());
}

// Always throws. The server's detail message is used when the body decodes as an error response,
// and the bare status otherwise.
void AuthService::throwErrorBody(const HttpResponse& response) {
    std::optional<ErrorResponse> error;
    try {
        error = decodeBody<ErrorResponse>(response.body);
    } catch (const DecodingError&) {
    }
    if (error) throw AuthError::serverMessage(error->detail);
    throw AuthError::serverError(response.status);
}

QString AuthService::requiredAccessToken(const QString& request) {
    const TokenReadResult access = readToken(kAccessToken);
    if (access.token) return *access.token;
    // Sent without a token it could only be refused: a request the service
    // answers only for the account is not sent for nobody.
    debugLog(
        QString("[Auth] %1 not sent: no access token (status %2)").arg(request).arg(access.status));
    // A locked keychain is reported as such, so callers can try again instead of treating the user
    // as signed out.
    if (access.status == SecretStore::interactionNotAllowed) throw AuthError::keychainLocked();
    throw AuthError::noRefreshToken();
}

QByteArray AuthService::getData(const QString& path, bool isRetry) {
    const auto url = joinURL(m_baseURL, path);
    if (!url) throw AuthError::invalidURL();
    HttpRequest request;
    request.method = "GET";
    request.url = *url;
    request.timeout = kGetTimeout;
    AnswerLimitsTable::apply(request, AnswerKind::account);
    // requiredAccessToken throws before anything is sent when no token can be read.
    request.headers.set("Authorization", "Bearer " + requiredAccessToken("GET " + path).toUtf8());
    debugLog("[Auth] GET " + path);
    const HttpResponse response = m_send(request);
    debugLog(QString("[Auth] GET %1 status: %2").arg(path).arg(response.status));
    logBody("[Auth] GET " + path + " body: ", response.body);
    // One refresh and one retry on 401, and only when a refresh token exists. A second 401 reaches
    // throwErrorBody.
    if (response.status == 401 && !isRetry && readToken(kRefreshToken).token) {
        refreshAccessToken();
        return getData(path, true);
    }
    // GET accepts only 200, while postData accepts any success status.
    if (response.status == 200) return response.body;
    throwErrorBody(response);
}

QByteArray AuthService::postData(const QString& path, const QByteArray& body, bool isRetry,
                                 bool useAuthURL) {
    // useAuthURL selects the sign-in base with its fallback. Without it, the call goes to the API
    // base and needs a token.
    const auto url = joinURL(useAuthURL ? m_authURL : m_baseURL, path);
    if (!url) throw AuthError::invalidURL();
    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.timeout = kPostTimeout;
    AnswerLimitsTable::apply(request, AnswerKind::account);
    request.headers.set("Content-Type", "application/json");
    request.body = body;
    debugLog(QString("[Auth] POST %1, body size: %2").arg(path).arg(body.size()));
    // The sign-in calls need no token, but take along one still stored; a
    // call on the API base is the account's own.
    if (!useAuthURL)
        request.headers.set("Authorization",
                            "Bearer " + requiredAccessToken("POST " + path).toUtf8());
    else if (auto token = readToken(kAccessToken).token)
        request.headers.set("Authorization", "Bearer " + token->toUtf8());

    std::optional<HttpResponse> response;
    // Calls on the API base get no fallback, and any exception from the sender propagates.
    if (!useAuthURL) {
        response = m_send(request);
    } else {
        // The sign-in base gets one chance; when it does not answer or
        // answers 500 or more, the API base serves the same path once.
        std::exception_ptr firstFailure;
        QString failure;
        try {
            HttpResponse first = m_send(request);
            if (first.status > 499) {
                const AuthError error = AuthError::serverError(first.status);
                failure = error.debugDescription();
                firstFailure = std::make_exception_ptr(error);
            } else {
                response = std::move(first);
            }
        } catch (const HttpError& error) {
            failure = describeError(error);
            firstFailure = std::current_exception();
        }
        if (!response) {
            const auto fallbackURL = joinURL(m_baseURL, path);
            // When the path cannot be joined to the fallback base, the first failure is rethrown
            // as it was, either the server error or the transport error.
            if (!fallbackURL) std::rethrow_exception(firstFailure);
            debugLog("[Auth] Основной authURL недоступен для " + path + " (" + failure +
                     "), пробуем резервный " + m_baseURL);
            request.url = *fallbackURL;
            // The fallback keeps the same headers and body, but uses its own timeout.
            request.timeout = kPostFallbackTimeout;
            response = m_send(request);
        }
    }

    debugLog(QString("[Auth] Response status: %1").arg(response->status));
    logBody(QStringLiteral("[Auth] Response body: "), response->body);
    // Sign-in calls are never retried through a refresh. A 401 from them is the server's answer to
    // the credentials.
    if (response->status == 401 && !isRetry && !useAuthURL) {
        refreshAccessToken();
        return postData(path, body, true, false);
    }
    // Any other status throws through throwErrorBody, and a 401 after the retry also ends there.
    if (response->isSuccess()) return response->body;
    throwErrorBody(*response);
}
