// The account session: sign-in, the shared refresh, the once-per-session
// expiry report, the user's record in AppState and logout.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <filesystem>
#include <thread>
#include <vector>

#include "AuthTestFixture.h"
#include "platform/Threading.h"
#include "fakes/FakeSecretStore.h"

namespace {

// Returns the keys of a JSON object body, sorted, so a test can compare the fields a request sent
// regardless of their order. A body that does not parse as an object gives an empty list.
QStringList sortedKeys(const QByteArray& json) {
    QStringList keys = QJsonDocument::fromJson(json).object().keys();
    keys.sort();
    return keys;
}

// Builds an answer with only a status: no body and no headers.
DevService::Answer status(int code) {
    DevService::Answer a;
    a.status = code;
    return a;
}

}  // namespace

// After sign-in both tokens can be read back, and the access token also has a plain copy in
// settings. AppState is filled asynchronously, hence the wait. The tier "pro plus" is shown as
// "Pro Plus", and the admin flag stays false.
TEST(AuthSession, LoginStoresTokensAndFillsAppState) {
    AuthTestFixture f;
    f.service.createAccount(QJsonObject{{"email", "pro@ormil.test"},
                                        {"password", "pw"},
                                        {"name", "Pro User"},
                                        {"tier", "pro plus"}});
    DebugLog::truncate();
    f.auth->login("pro@ormil.test", "pw");
    const auto access = f.auth->readToken("access_token").token;
    ASSERT_TRUE(access);
    EXPECT_TRUE(f.auth->readToken("refresh_token").token);
    EXPECT_EQ(f.settings.string("ormil_auth_fallback_access_token"), access);
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.state.userName() == "Pro User"; }));
    EXPECT_TRUE(f.state.isAuthenticated());
    EXPECT_EQ(f.state.userEmail(), "pro@ormil.test");
    EXPECT_EQ(f.state.userPlan(), "Pro Plus");
    EXPECT_FALSE(f.state.isAdmin());
    // The login body carries only email and password.
    EXPECT_EQ(sortedKeys(f.sent("/api/auth/login").at(0).body), QStringList({"email", "password"}));

    // The answers are logged, their tokens are not.
    const QString log = testsupport::debugLogText();
    EXPECT_TRUE(log.contains("[Auth] Login success, saving tokens"));
    // The logged body keeps the token's key and replaces its value with three asterisks.
    EXPECT_TRUE(log.contains(R"("access_token":"***")")) << log.toStdString();
    EXPECT_TRUE(log.contains("[Auth] GET /auth/me body: "));
    EXPECT_FALSE(log.contains(*access));
    EXPECT_FALSE(log.contains(*f.auth->readToken("refresh_token").token));
}

// If fetching the record after sign-in fails, the failure is logged as non-fatal. The session
// stays stored, and AppState still becomes authenticated with the email used to sign in.
TEST(AuthSession, FailedUserInfoDoesNotUndoSignIn) {
    AuthTestFixture f;
    f.service.queue("/auth/me", status(500));
    f.auth->login(DevService::kDemoEmail, DevService::kDemoPassword);
    EXPECT_TRUE(f.auth->hasStoredSession());
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.state.isAuthenticated(); }));
    EXPECT_EQ(f.state.userEmail(), DevService::kDemoEmail);
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[Auth] loadUserInfo failed (non-fatal): serverError(500)"));
}

// A Telegram sign-in sends only the one-time token, so the email in AppState can come only from
// the record fetched afterwards.
TEST(AuthSession, TelegramSignInTakesTheEmailFromUserInfo) {
    AuthTestFixture f;
    f.service.createAccount(QJsonObject{{"email", "tg@ormil.test"}, {"password", "pw"}});
    f.service.addTelegramToken("one-time", "tg@ormil.test");
    f.auth->loginWithTelegramToken("one-time");
    EXPECT_TRUE(f.auth->hasStoredSession());
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.state.userEmail() == "tg@ormil.test"; }));
    EXPECT_TRUE(f.state.isAuthenticated());
    EXPECT_EQ(sortedKeys(f.sent("/api/auth/telegram/token").at(0).body), QStringList({"token"}));
    // A used token is refused with the service's words, and nothing changes.
    const auto error = authErrorOf([&] { f.auth->loginWithTelegramToken("one-time"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), AuthError::Kind::serverMessage);
}

// Each message call posts exactly the listed fields and returns a non-empty message. The fixture
// is shared by all rows, and the check after the loop shows that none of these calls leaves a
// stored session.
TEST(AuthSession, MessageCallsSendTheirBodiesAndReturnTheMessage) {
    struct Case {
        const char* path;
        std::function<QString(AuthService&)> call;
        QStringList keys;
    };
    const Case cases[] = {
        {"/api/auth/register",
         [](AuthService& a) { return a.registerAccount("n@ormil.test", "pw", "N"); },
         {"email", "language", "name", "password", "source_service"}},
        {"/api/auth/resend-verification",
         [](AuthService& a) { return a.resendVerification("n@ormil.test"); },
         {"email"}},
        {"/api/auth/password-reset/request",
         [](AuthService& a) { return a.requestPasswordReset("n@ormil.test"); },
         {"email", "source_service"}},
    };
    AuthTestFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(c.call(*f.auth).isEmpty());
        const auto sent = f.sent(c.path);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sortedKeys(sent[0].body), c.keys);
        const QJsonObject body = QJsonDocument::fromJson(sent[0].body).object();
        // Where a source_service field is sent, it must carry the fixed service name.
        if (body.contains("source_service")) {
            EXPECT_EQ(body.value("source_service"), "ormil");
        }
    }
    EXPECT_FALSE(f.auth->hasStoredSession());
}

// Five GETs with an expired access token all get a 401. The first starts the refresh and the other
// four wait on it, so a single refresh serves everyone and each caller's repeat goes out with the
// new token.
TEST(AuthSession, FiveConcurrent401sShareOneRefresh) {
    AuthTestFixture f;
    const auto old = f.signIn();
    f.service.expireTokens("user@ormil.test");
    // The refresh waits until every caller has joined it.
    f.service.hold("/api/auth/refresh");
    constexpr int kCallers = 5;
    std::atomic<int> succeeded{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i)
        callers.emplace_back([&] {
            try {
                f.auth->get<UserInfo>("/auth/me");
                ++succeeded;
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
    // The wait ends only when exactly one request, the held refresh, is in flight and four callers
    // are waiting on it. That shows they joined the refresh instead of starting their own.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return f.service.inFlight() == 1 && f.auth->pendingRefreshCallers() == kCallers - 1;
    }));
    f.service.release("/api/auth/refresh");
    for (auto& t : callers) t.join();
    EXPECT_EQ(succeeded, kCallers);
    EXPECT_EQ(f.sent("/api/auth/refresh").size(), 1);
    const auto gets = f.sent("/auth/me");
    // Ten GETs in all: each caller's first request, which got a 401, plus its repeat.
    ASSERT_EQ(gets.size(), 2 * kCallers);
    const QByteArray newBearer = "Bearer " + f.auth->readToken("access_token").token->toUtf8();
    EXPECT_NE(newBearer, "Bearer " + old.access.toUtf8());
    int withNewToken = 0;
    // Only the five repeats carry the new Bearer value; the five first requests used the old
    // token.
    for (const auto& g : gets) withNewToken += g.headers.value("Authorization") == newBearer;
    EXPECT_EQ(withNewToken, kCallers);
    // Once the refresh finishes, no caller is left waiting on it.
    EXPECT_EQ(f.auth->pendingRefreshCallers(), 0);
}

// When the service rejects the refresh, the session ends. The tokens, their plain copy and every
// item in the secret store are removed, AppState returns to its signed-out defaults, and the
// expiry notice is posted once.
TEST(AuthSession, RejectedRefreshEndsTheSessionOnceAndSignInRearmsIt) {
    AuthTestFixture f;
    f.signIn();
    // Loading the record and setting authenticated puts signed-in values in AppState, so the reset
    // that follows can be seen.
    f.auth->loadUserInfo();
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.state.userEmail() == "user@ormil.test"; }));
    f.state.setIsAuthenticated(true);
    // With true the refresh is refused as well, unlike the plain expiry in the concurrency test,
    // where the refresh succeeds.
    f.service.expireTokens("user@ormil.test", true);

    auto error = authErrorOf([&] { f.auth->refreshAccessToken(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, AuthError::sessionRejected());
    EXPECT_EQ(f.sent("/api/auth/refresh").size(), 1);  // a 401 is not failed over
    EXPECT_FALSE(f.auth->readToken("access_token").token);
    EXPECT_FALSE(f.auth->readToken("refresh_token").token);
    EXPECT_FALSE(f.settings.contains("ormil_auth_fallback_access_token"));
    EXPECT_TRUE(f.secrets.items.empty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.sessionExpiredPosts == 1; }));
    EXPECT_FALSE(f.state.isAuthenticated());
    EXPECT_EQ(f.state.userEmail(), "");
    EXPECT_EQ(f.state.userPlan(), "Free");

    // Nothing left to refresh with: no second notice.
    error = authErrorOf([&] { f.auth->refreshAccessToken(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, AuthError::noRefreshToken());
    // settle lets queued work run, so a second notice, had one been posted, would be counted.
    f.settle();
    EXPECT_EQ(f.sessionExpiredPosts, 1);

    // Signing in again re-arms the report.
    f.auth->login("user@ormil.test", "secret");
    f.service.expireTokens("user@ormil.test", true);
    EXPECT_TRUE(authErrorOf([&] { f.auth->refreshAccessToken(); }));
    // The re-armed report is posted a second time.
    EXPECT_TRUE(testsupport::waitUntil([&] { return f.sessionExpiredPosts == 2; }));
}

// Refresh has its own timeouts: 4 seconds on the sign-in base and 6 on the API base. It sends only
// the refresh token in its body and no Authorization header. A 503 or a timeout fails over to the
// API base; a 404 does not. A 403, or a 400 from the API base after a 502, ends the session with
// sessionRejected and one notice.
TEST(AuthSession, RefreshAnswersTable) {
    struct Case {
        const char* name;
        QList<int> statuses;  // queued answers for the refresh path
        bool signInBaseTimesOut;
        int expectedRequests;
        std::optional<AuthError> expectedError;
        bool sessionEnds;
    };
    const Case cases[] = {
        {"sign-in base 503, API base renews", {503}, false, 2, {}, false},
        {"sign-in base silent, API base renews", {}, true, 2, {}, false},
        {"503 from both", {503, 503}, false, 2, AuthError::serverError(503), false},
        {"404 is not failed over", {404}, false, 1, AuthError::serverError(404), false},
        {"403 ends the session", {403}, false, 1, AuthError::sessionRejected(), true},
        {"400 from the API base ends it", {502, 400}, false, 2, AuthError::sessionRejected(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthTestFixture f;
        const auto old = f.signIn();
        for (int s : c.statuses) f.service.queue("/api/auth/refresh", status(s));
        if (c.signInBaseTimesOut)
            f.failWith = [&](const HttpRequest& r) -> std::optional<HttpError> {
                if (r.url.startsWith(f.authBase())) return HttpError(HttpErrorKind::timedOut);
                return std::nullopt;
            };
        try {
            f.auth->refreshAccessToken();
            EXPECT_FALSE(c.expectedError);
            // A successful refresh replaces the stored access token.
            EXPECT_NE(f.auth->readToken("access_token").token, old.access);
        } catch (const AuthError& e) {
            ASSERT_TRUE(c.expectedError) << e.what();
            EXPECT_EQ(e, *c.expectedError);
        }
        const auto sent = f.sent("/api/auth/refresh");
        ASSERT_EQ(sent.size(), c.expectedRequests);
        EXPECT_TRUE(sent[0].url.startsWith(f.authBase()));
        EXPECT_EQ(sent[0].timeout, 4);
        EXPECT_FALSE(sent[0].headers.contains("Authorization"));
        EXPECT_EQ(sortedKeys(sent[0].body), QStringList({"refresh_token"}));
        if (c.expectedRequests == 2) {
            EXPECT_TRUE(sent[1].url.startsWith(f.apiBase()));
            EXPECT_EQ(sent[1].timeout, 6);
        }
        // The session stays stored unless the row ends it, and only rows that end it post a
        // notice.
        EXPECT_EQ(f.auth->hasStoredSession(), !c.sessionEnds);
        f.settle();
        EXPECT_EQ(f.sessionExpiredPosts, c.sessionEnds ? 1 : 0);
    }
}

// Without a refresh token, nothing is sent. A locked store gives keychainLocked and keeps the
// session. A missing token gives noRefreshToken, and the expiry notice is posted only when a
// stored access token shows the user was signed in.
TEST(AuthSession, RefreshWithoutRefreshToken) {
    struct Case {
        const char* name;
        int lockedStatus;  // what the secret store answers
        bool accessStored;
        AuthError expected;
        bool reported;
    };
    const Case cases[] = {
        {"locked store: postponed", SecretStore::interactionNotAllowed, true,
         AuthError::keychainLocked(), false},
        {"gone while signed in: session ends", SecretStore::itemNotFound, true,
         AuthError::noRefreshToken(), true},
        {"gone while signed out: nothing to report", SecretStore::itemNotFound, false,
         AuthError::noRefreshToken(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthTestFixture f;
        if (c.accessStored) f.auth->saveToken("access", "access_token");
        // The secret store's reads answer with this status instead of returning the token.
        f.secrets.forcedReadStatus = c.lockedStatus;
        const auto error = authErrorOf([&] { f.auth->refreshAccessToken(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, c.expected);
        EXPECT_TRUE(f.sent().isEmpty());
        f.settle();
        EXPECT_EQ(f.sessionExpiredPosts, c.reported ? 1 : 0);
        // The session survives only in the locked row, where an access token was stored and no end
        // was reported.
        EXPECT_EQ(f.auth->hasStoredSession(), c.accessStored && !c.reported);
    }
}

// The record decides the admin flag and the plan. The admin flag is the server's is_admin, or a
// built-in address matched regardless of case, even against is_admin false. The tier is
// title-cased into the plan. The name stays empty when the record has none.
TEST(AuthSession, UserInfoAndUsageInAppState) {
    struct Case {
        const char* name;
        QJsonObject account;
        QString plan;
        bool admin;
    };
    const Case cases[] = {
        {"server says admin",
         {{"email", "a@ormil.test"}, {"is_admin", true}, {"tier", "pro"}},
         "Pro",
         true},
        {"built-in address in any case wins over false",
         {{"email", "Admin@Ormil.App"}, {"is_admin", false}, {"tier", "PRO PLUS"}},
         "Pro Plus",
         true},
        {"ordinary user", {{"email", "u@ormil.test"}, {"tier", "free"}}, "Free", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthTestFixture f;
        QJsonObject account = c.account;
        account["password"] = "pw";
        const auto tokens = f.service.createSignedInAccount(account);
        f.auth->saveToken(tokens.access, "access_token");
        // AppState starts with the opposite admin flag, so the wait ends only once the record has
        // been applied.
        f.state.setIsAdmin(!c.admin);
        f.auth->loadUserInfo();
        ASSERT_TRUE(testsupport::waitUntil([&] { return f.state.isAdmin() == c.admin; }));
        EXPECT_EQ(f.state.userPlan(), c.plan);
        EXPECT_EQ(f.state.userName(), "");
    }

    // Usage fills words used and the limit. An answer without a tier leaves the plan set
    // beforehand unchanged.
    AuthTestFixture f;
    f.signIn();
    DevService::Answer usage;
    usage.json = QJsonObject{{"weekly_words_used", 1234}, {"weekly_words_limit", 5000}};
    f.service.queue("/user/usage", usage);
    f.state.setUserPlan("Team");
    f.auth->loadUsageStats();
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.state.wordsUsed() == 1234; }));
    EXPECT_EQ(f.state.wordsLimit(), 5000);
    EXPECT_EQ(f.state.userPlan(), "Team");  // no tier in the answer: unchanged
}

// The account's record and usage asked for and still on their way serve
// whoever asks meanwhile (the window opened before the launch's answers
// came); once that asking failed, or its answers are in AppState, the next
// asker sends again.
TEST(AuthSession, AnAskForTheAccountOnItsWayIsNotSentAgain) {
    using Again = AuthService::AskAgain;
    AuthTestFixture f;
    f.signIn();
    // Both account requests get a 500 the first time, so the launch's asking fails.
    for (const QString path : {"/auth/me", "/user/usage"}) f.service.queue(path, status(500));
    // With always, the asking comes back as a callable to run later. While that asking is pending,
    // unlessOnItsWay returns an empty function, so nothing is sent twice.
    const std::function<void()> launch = f.auth->askForAccount(Again::always);
    ASSERT_TRUE(launch);
    EXPECT_FALSE(f.auth->askForAccount(Again::unlessOnItsWay));
    DebugLog::truncate();
    // Running it sends both requests. Their 500s are logged as the details still being unknown,
    // and after that the asking no longer counts as on its way.
    launch();
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[Auth] Account details still unknown: serverError(500)"));

    // Because the launch failed, the next unlessOnItsWay asks again. Its requests get the
    // service's own answers.
    const std::function<void()> window = f.auth->askForAccount(Again::unlessOnItsWay);
    ASSERT_TRUE(window);
    window();
    // Answered, not yet in AppState: still on its way.
    EXPECT_FALSE(f.auth->askForAccount(Again::unlessOnItsWay));
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return f.state.accountKnown() && f.state.usageKnown(); }));
    // processEvents delivers the AppState updates, after which the asking counts as finished and a
    // new one is allowed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.auth->askForAccount(Again::unlessOnItsWay));
    // Two requests to each path: one from the failed launch and one from the window.
    for (const QString path : {"/auth/me", "/user/usage"})
        EXPECT_EQ(f.sent(path).size(), 2) << path.toStdString();
}

// Whichever answer told the plan makes it the account's; "—" stays only
// while no answer told it.
TEST(AuthSession, ThePlanIsKnownFromWhicheverAnswerToldIt) {
    struct Case {
        const char* name;
        bool recordFails;
        bool usageFails;
        bool usageTellsThePlan;
        bool known;
    };
    const Case cases[] = {
        {"record fails, usage tells it", true, false, true, true},
        {"record fails, usage without a tier", true, false, false, false},
        {"record tells it, usage fails", false, true, true, true},
        {"neither answers", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthTestFixture f;
        const auto tokens = f.service.createSignedInAccount(
            QJsonObject{{"email", "p@ormil.test"}, {"password", "pw"}, {"tier", "pro plus"}});
        f.auth->saveToken(tokens.access, "access_token");
        if (c.recordFails) f.service.queue("/auth/me", status(500));
        if (c.usageFails) f.service.queue("/user/usage", status(500));
        // This usage answer has no tier. In the other rows, the service's own usage answer carries
        // the account's tier.
        if (!c.usageTellsThePlan) {
            DevService::Answer usage;
            usage.json = QJsonObject{{"weekly_words_used", 1}, {"weekly_words_limit", 2}};
            f.service.queue("/user/usage", usage);
        }
        // The asking is run as soon as it is returned, and settle lets its results reach AppState.
        f.auth->askForAccount(AuthService::AskAgain::always)();
        f.settle();
        EXPECT_EQ(f.state.planKnown(), c.known);
        // When no answer told the plan, userPlan reads "Free" rather than the account's tier.
        EXPECT_EQ(f.state.userPlan(), c.known ? "Pro Plus" : "Free");
    }
}

// Once the service refused the session, nothing that needs the account is
// sent: not the rest of the asking that ran into the refusal, nor a later
// asking (a window or a page that opens).
TEST(AuthSession, ARefusedSessionSendsNothingWithoutAToken) {
    using Again = AuthService::AskAgain;
    AuthTestFixture f;
    f.signIn();
    // Both tokens are refused, so the record's 401 leads to a refresh that ends the session.
    f.service.expireTokens("user@ormil.test", true);
    f.auth->askForAccount(Again::always)();
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.sessionExpiredPosts == 1; }));
    EXPECT_FALSE(f.auth->hasStoredSession());
    // The asking sends only the record's GET and its one refresh. The usage request of the same
    // asking is not sent after the refusal.
    EXPECT_EQ(f.service.requests("/auth/me").size(), 1);
    EXPECT_EQ(f.service.requests("/api/auth/refresh").size(), 1);
    // A later asking may or may not return a callable; either way it must send nothing.
    if (const auto later = f.auth->askForAccount(Again::unlessOnItsWay)) later();
    // Any request that did reach the account's paths carried a token.
    for (const QString path : {"/auth/me", "/user/usage"})
        for (const auto& r : f.service.requests(path))
            EXPECT_TRUE(r.headers.contains("Authorization")) << path.toStdString();
    // In total the service saw only those two requests.
    EXPECT_EQ(f.service.requests().size(), 2);
    EXPECT_TRUE(
        testsupport::debugLogText().contains("[Auth] GET /user/usage not sent: no access token"));
}

// Without an access token the account's requests are not sent: signed out
// it is the end of the session, with the store locked it is the lock.
TEST(AuthSession, TheAccountsRequestsNeedAToken) {
    struct Case {
        const char* name;
        int readStatus;  // what the secret store answers
        AuthError expected;
    };
    const Case cases[] = {
        {"signed out", SecretStore::itemNotFound, AuthError::noRefreshToken()},
        {"store locked", SecretStore::interactionNotAllowed, AuthError::keychainLocked()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthTestFixture f;
        f.secrets.forcedReadStatus = c.readStatus;
        // Three calls that need the account. Each fails with the row's error before anything is
        // sent.
        const std::function<void()> calls[] = {
            [&] { f.auth->loadUserInfo(); },
            [&] { f.auth->loadUsageStats(); },
            [&] {
                f.auth->post<MessageResponse>("/api/auth/resend-verification",
                                              StringDictionary{{"email", "a@b"}}, false, false);
            },
        };
        for (const auto& call : calls) {
            const auto error = authErrorOf(call);
            ASSERT_TRUE(error);
            EXPECT_EQ(*error, c.expected);
        }
        EXPECT_TRUE(f.sent().isEmpty());
        // The sign-in calls need none.
        EXPECT_FALSE(f.auth->requestPasswordReset("a@b").isEmpty());
    }
}

// The user signs out while the usage is on its way, its answer or the
// refresh its first answer called for: the answer that comes after is not
// the next account's state, the refresh does not bring the session back, and
// nothing more is sent.
TEST(AuthSession, ASignOutWhileTheUsageIsOnItsWay) {
    struct Case {
        const char* name;
        bool accessExpired;
        const char* held;
        std::optional<AuthError> expected;
    };
    // In the first row, the held usage answer arrives after logout and is dropped without an
    // error. In the second, the usage's 401 has started a refresh that is held. After logout, that
    // refresh ends with noRefreshToken instead of bringing the tokens back.
    const Case cases[] = {
        {"its answer", false, "/user/usage", std::nullopt},
        {"its refresh", true, "/api/auth/refresh", AuthError::noRefreshToken()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthTestFixture f;
        f.signIn();
        f.state.setIsAuthenticated(true);
        if (c.accessExpired) f.service.expireTokens("user@ormil.test");
        // hold keeps the answer on this path back until it is released.
        f.service.hold(c.held);
        std::optional<AuthError> error;
        std::thread asker([&] {
            try {
                f.auth->loadUsageStats();
            } catch (const AuthError& e) {
                error = e;
            }
        });
        // Arrived, and the only request still in flight.
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return f.service.requests(c.held).size() == 1 && f.service.inFlight() == 1; }));
        f.auth->logout();
        // With no path given, release frees every held answer.
        f.service.release();
        asker.join();
        EXPECT_EQ(error, c.expected);
        f.settle();
        // Afterwards the tokens are gone, and AppState has neither the usage nor the plan, so no
        // late answer was applied.
        EXPECT_FALSE(f.auth->readToken("access_token").token);
        EXPECT_FALSE(f.auth->readToken("refresh_token").token);
        EXPECT_FALSE(f.state.isAuthenticated());
        EXPECT_FALSE(f.state.usageKnown());
        EXPECT_FALSE(f.state.planKnown());
        EXPECT_EQ(f.state.wordsUsed(), 0);
        // The usage GET was not repeated, and no expiry notice was posted, since a logout is not
        // an expiry.
        EXPECT_EQ(f.service.requests("/user/usage").size(), 1);
        EXPECT_EQ(f.sessionExpiredPosts, 0);
    }
}

// Logout clears the stored session without sending any request. It resets the identity fields, the
// plan and the admin flag, so the next user does not start as admin.
TEST(AuthSession, LogoutSignsOutAndNextUserDoesNotInheritAdmin) {
    AuthTestFixture f;
    f.signIn();
    f.state.setIsAuthenticated(true);
    f.state.setUserEmail("admin@ormil.app");
    f.state.setUserName("Boss");
    f.state.setUserPlan("Pro");
    f.state.setIsAdmin(true);
    f.state.setWordsUsed(10);
    f.auth->logout();
    EXPECT_FALSE(f.auth->hasStoredSession());
    EXPECT_FALSE(f.auth->readToken("refresh_token").token);
    EXPECT_TRUE(f.sent().isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f.state.isAuthenticated(); }));
    EXPECT_EQ(f.state.userEmail(), "");
    EXPECT_EQ(f.state.userName(), "");
    EXPECT_EQ(f.state.userPlan(), "Free");
    EXPECT_FALSE(f.state.isAdmin());
    // The word count is not among the fields that logout resets.
    EXPECT_EQ(f.state.wordsUsed(), 10);
    // Already signed out: the fields are still reset.
    f.state.setUserPlan("Pro");
    f.auth->logout();
    EXPECT_TRUE(testsupport::waitUntil([&] { return f.state.userPlan() == "Free"; }));
}

// Signed out, no copy of a token stays on the disk: the settings file
// without them is written at once, not when the changes settle (a kill
// meanwhile would keep the old one), the copy a write cut off by a kill left
// beside it goes too, and the settings file kept aside as damaged loses the
// tokens (this session's, and an older one under its key) but keeps the
// rest, bytes that are no text included. A user's own copy is not touched.
// What the synchronisation still owed the account is not owed to the next.
TEST(AuthSession, LogoutLeavesNoCopyOfATokenOnTheDisk) {
    // The settings file under the test root. With a one-hour write delay, only an explicit flush
    // or a write that logout forces reaches the disk during the test.
    const QString path = testsupport::root() + "/config/Ormil/settings.json";
    SettingsStore settings(path);
    settings.setWriteDelay(std::chrono::hours(1));
    FakeSecretStore secrets;
    AppState state(settings, [](const QString&) { return TokenReadResult{}; });
    AuthService auth(
        settings, secrets,
        [](const HttpRequest&) -> HttpResponse { throw HttpError(HttpErrorKind::cannotConnect); },
        "http://127.0.0.1:9", "http://127.0.0.1:9", [&]() -> AppState& { return state; });
    // Both tokens are saved and flushed, so the file on disk holds their copies before logout.
    auth.saveToken("secret-access", "access_token");
    auth.saveToken("secret-refresh", "refresh_token");
    ASSERT_TRUE(settings.flush());
    // A pending sync entry, which logout must drop from the file.
    settings.set("syncPushesPending", QJsonArray{"/sync/settings"});
    const QString folder = QFileInfo(path).path();
    // A leftover temporary file from a write that was cut off. It holds the same contents, tokens
    // included.
    const QString leftover = folder + "/.settings.json.ormil-write-Ab12Cd";
    testsupport::writeFile(leftover, testsupport::readFile(path));
    // The user's own backup beside the file, which must stay as it is.
    const QString backup = folder + "/.settings.json.backup";
    testsupport::writeFile(backup, "the user's own");
    // A damaged copy with tokens under both token keys, bytes that are not UTF-8, and a token
    // pasted into free text. Logout replaces each token with "***" and keeps every other byte.
    const QByteArray damaged =
        "{\"toneStyle\": \"formal\",\n \"ormil_auth_fallback_access_token\" : \"older-access\",\n"
        " \"ormil_auth_fallback_refresh_token\": \"secret-refresh\", \"note\": \"\xff\xfe\",\n"
        " pasted secret-access here\n";
    testsupport::writeFile(path + ".bad", damaged);

    // Only logout runs here, with no flush, so logout itself must write the file.
    auth.logout();
    const QByteArray onDisk = testsupport::readFile(path);
    EXPECT_FALSE(onDisk.contains("secret-")) << onDisk.toStdString();
    EXPECT_FALSE(onDisk.contains("syncPushesPending")) << onDisk.toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(testsupport::readFile(backup), "the user's own");
    EXPECT_EQ(testsupport::readFile(path + ".bad"),
              "{\"toneStyle\": \"formal\",\n \"ormil_auth_fallback_access_token\" : \"***\",\n"
              " \"ormil_auth_fallback_refresh_token\": \"***\", \"note\": \"\xff\xfe\",\n"
              " pasted *** here\n");
}

// The account writes its state through what the wiring hands it, never
// through a state it finds by itself.
TEST(AuthSession, IsNotMadeWithoutTheStateItWrites) {
    // Constructing without a state accessor throws invalid_argument with this message.
    SettingsStore settings(testsupport::root() + "/config/Ormil/settings.json");
    FakeSecretStore secrets;
    try {
        AuthService auth(settings, secrets, {}, "http://127.0.0.1:9", "http://127.0.0.1:9", {});
        ADD_FAILURE() << "made without its state";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "AuthService needs appState");
    }
}

// When the secret store cannot add items, the token is kept as a plain copy in settings, and the
// settings file is readable and writable by its owner only.
TEST(AuthSession, PlainTokenCopiesArePrivateToTheUser) {
    const QString path = testsupport::root() + "/config/Ormil/settings.json";
    SettingsStore settings(path);
    FakeSecretStore secrets;
    secrets.forcedAddStatus = SecretStore::notAvailable;
    AppState state(settings, [](const QString&) { return TokenReadResult{}; });
    AuthService auth(
        settings, secrets,
        [](const HttpRequest&) -> HttpResponse { throw HttpError(HttpErrorKind::cannotConnect); },
        "http://127.0.0.1:9", "http://127.0.0.1:9", [&]() -> AppState& { return state; });
    auth.saveToken("tok", "access_token");
    settings.flush();
    EXPECT_EQ(std::filesystem::status(path.toStdString()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // No secret service: a restart still finds the session through the copy.
    SettingsStore reopened(path);
    FakeSecretStore absent;
    absent.forcedReadStatus = SecretStore::notAvailable;
    // A new service on the reopened settings, with a store whose reads answer notAvailable, still
    // reads the token from the copy and never asks the store to remove anything.
    AuthService restarted(reopened, absent, {}, "http://127.0.0.1:9", "http://127.0.0.1:9",
                          [&]() -> AppState& { return state; });
    EXPECT_EQ(restarted.readToken("access_token").token, QString("tok"));
    EXPECT_EQ(absent.removeCalls, 0);
}
