// The two request functions of the account session: which base a call goes
// to, its timeouts, the fallback from the sign-in base, the error-body rule
// and the refresh-and-repeat on 401.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "AuthTestFixture.h"

namespace {

const QString kLogin = "/api/auth/login";

DevService::Answer answer(int status, const QByteArray& body = {}) {
    DevService::Answer a;
    a.status = status;
    a.body = body;
    a.headers = {{"Content-Type", "application/json"}};
    return a;
}

void loginDemo(AuthService& auth) {
    auth.login(DevService::kDemoEmail, DevService::kDemoPassword);
}

}  // namespace

// Each row fixes how the sign-in base treats the first login. The test then checks how many login
// requests go out, which base each one hits and with what timeout, the error that ends the call,
// and that an access token is stored only when the row succeeds.
TEST(AuthRequests, SignInBaseFallsBackOnceToApiBase) {
    struct Case {
        const char* name;
        std::optional<int> firstStatus;     // the sign-in base's answer
        bool firstTransportFailure;         // or: it does not answer
        std::optional<int> fallbackStatus;  // the API base's answer (none: its own)
        int expectedRequests;
        std::optional<AuthError> expectedError;
    };
    // The rows follow one rule. A 503 or a timeout from the sign-in base sends the same login once
    // more to the API base, and that base's answer is final, so a second 503 comes out as
    // serverError(503). A 404 or a refused password is not failed over, so only one request is
    // sent.
    const Case cases[] = {
        {"503 then the API base signs in", 503, false, {}, 2, {}},
        {"timeout then the API base signs in", {}, true, {}, 2, {}},
        {"503 from both bases", 503, false, 503, 2, AuthError::serverError(503)},
        {"404 is final", 404, false, {}, 1, AuthError::serverError(404)},
        {"wrong password is final",
         {},
         false,
         {},
         1,
         AuthError::serverMessage("Invalid email or password")},
    };
    // Each row gets a fresh fixture and an emptied debug log, so the counts of sent requests and
    // log lines belong to that row alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthTestFixture f;
        DebugLog::truncate();
        // Queued answers serve the matching requests in order. Once the queue is empty the service
        // gives its own answer, so a second queued status is what the API base returns.
        if (c.firstStatus) f.service.queue(kLogin, answer(*c.firstStatus));
        if (c.fallbackStatus) {
            DevService::Answer second = answer(*c.fallbackStatus);
            f.service.queue(kLogin, second);
        }
        // Only URLs on the sign-in base fail with a timeout. The request that falls back to the
        // API base is answered normally.
        if (c.firstTransportFailure)
            f.failWith = [&](const HttpRequest& r) -> std::optional<HttpError> {
                if (r.url.startsWith(f.authBase())) return HttpError(HttpErrorKind::timedOut);
                return std::nullopt;
            };
        // A row with neither a first status nor a transport failure is the wrong-password row. It
        // is the only row where the service's own account check gives the answer.
        const bool wrongPassword = !c.firstStatus && !c.firstTransportFailure;
        try {
            f.auth->login(DevService::kDemoEmail,
                          wrongPassword ? "not-the-password" : DevService::kDemoPassword);
            // Reaching this line means login returned normally, which is allowed only for rows
            // that expect no error.
            EXPECT_FALSE(c.expectedError.has_value());
        } catch (const AuthError& e) {
            ASSERT_TRUE(c.expectedError.has_value()) << e.what();
            EXPECT_EQ(e, *c.expectedError);
        }
        const auto sent = f.sent(kLogin);
        ASSERT_EQ(sent.size(), c.expectedRequests);
        // In every row the first login goes to the sign-in base with a 6-second timeout.
        EXPECT_TRUE(sent[0].url.startsWith(f.authBase()));
        EXPECT_EQ(sent[0].timeout, 6);
        const QString log = testsupport::debugLogText();
        // The fallback request goes to the API base with an 8-second timeout and carries the first
        // request's body and headers unchanged, so it repeats the same request on another base.
        if (c.expectedRequests == 2) {
            EXPECT_TRUE(sent[1].url.startsWith(f.apiBase()));
            EXPECT_EQ(sent[1].timeout, 8);
            EXPECT_EQ(sent[1].body, sent[0].body);
            EXPECT_EQ(sent[1].headers.fields(), sent[0].headers.fields());
            // The fallback log line names the path, puts the reason in parentheses and then names
            // the API base it tries next.
            EXPECT_TRUE(log.contains("[Auth] Основной authURL недоступен для /api/auth/login ("))
                << log.toStdString();
            EXPECT_TRUE(log.contains("), пробуем резервный " + f.apiBase()));
            // The sign-in base's 5xx is not logged as an answer.
            EXPECT_EQ(log.count("[Auth] Response status: "), 1);
        }
        // No row reaches the refresh path: a failed sign-in never triggers a token refresh.
        EXPECT_EQ(f.sent("/api/auth/refresh").size(), 0);
        // An access token is stored exactly when the row expects no error.
        EXPECT_EQ(f.auth->readToken("access_token").token.has_value(), !c.expectedError);
    }
}

// When both bases fail to answer, the caller gets the fallback's error. The sign-in base's
// cannotConnect is dropped, and the API base's timedOut is thrown as an HttpError, not as an
// AuthError.
TEST(AuthRequests, FallbackTransportFailureIsTheResult) {
    AuthTestFixture f;
    f.failWith = [&](const HttpRequest& r) -> std::optional<HttpError> {
        return HttpError(r.url.startsWith(f.authBase()) ? HttpErrorKind::cannotConnect
                                                        : HttpErrorKind::timedOut);
    };
    try {
        loginDemo(*f.auth);
        // login must throw here; if it returns, the test fails.
        FAIL() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpErrorKind::timedOut);
    }
    // Two requests, one per base, and no third attempt.
    EXPECT_EQ(f.sent(kLogin).size(), 2);
}

// Registration takes the same fallback as login. With the sign-in base unreachable, the API base's
// answer supplies the returned message, which names the new address.
TEST(AuthRequests, RegistrationSucceedsThroughTheFallback) {
    AuthTestFixture f;
    f.failWith = [&](const HttpRequest& r) -> std::optional<HttpError> {
        if (r.url.startsWith(f.authBase())) return HttpError(HttpErrorKind::cannotConnect);
        return std::nullopt;
    };
    const QString message = f.auth->registerAccount("new@ormil.test", "pw", "New");
    EXPECT_TRUE(message.contains("new@ormil.test")) << message.toStdString();
}

// A stored access token is sent as a Bearer header even on a sign-in call, where it may be stale.
// The POST's JSON body also gets a Content-Type header.
TEST(AuthRequests, StaleAccessTokenGoesWithSignInCalls) {
    AuthTestFixture f;
    f.auth->saveToken("stale-token", "access_token");
    loginDemo(*f.auth);
    EXPECT_EQ(f.sent(kLogin).at(0).headers.value("Authorization"), "Bearer stale-token");
    EXPECT_EQ(f.sent(kLogin).at(0).headers.value("Content-Type"), "application/json");
}

// For a POST, a 201 counts as success, and resendVerification returns the reply's message field.
TEST(AuthRequests, PostAcceptsAny2xx) {
    AuthTestFixture f;
    f.service.queue("/api/auth/resend-verification", answer(201, R"({"message":"queued"})"));
    EXPECT_EQ(f.auth->resendVerification("a@b"), "queued");
}

// Each row queues answers for the account's record and checks the GET's rules: the base and
// timeout, the headers it sends, when a failure carries the body's detail, and the single
// refresh-and-repeat on 401.
TEST(AuthRequests, GetAnswersTable) {
    struct Case {
        const char* name;
        QList<DevService::Answer> answers;  // queued for "/auth/me"
        bool storeRefreshToken;
        int expectedGets;
        int expectedRefreshes;
        std::optional<AuthError> expectedError;
    };
    // Row by row: a 204 fails as serverError(204). A 201 whose body has a string detail fails with
    // that detail as the message. One 401 leads to one refresh and a repeat, which the service's
    // own answer then satisfies. A second 401 on the repeat is final, with no second refresh.
    // Without a refresh token, the 401's detail becomes the message and nothing is repeated. A
    // detail that is a list rather than a string gives serverError with the status.
    const Case cases[] = {
        {"204 fails", {answer(204)}, true, 1, 0, AuthError::serverError(204)},
        {"201 with detail fails",
         {answer(201, R"({"detail":"odd"})")},
         true,
         1,
         0,
         AuthError::serverMessage("odd")},
        {"401 refreshes and repeats", {answer(401)}, true, 2, 1, {}},
        {"401 twice: no second refresh",
         {answer(401), answer(401)},
         true,
         2,
         1,
         AuthError::serverError(401)},
        {"401 without refresh token",
         {answer(401, R"({"detail":"Not authenticated"})")},
         false,
         1,
         0,
         AuthError::serverMessage("Not authenticated")},
        {"detail as a list",
         {answer(422, R"({"detail":[{"msg":"x"}]})")},
         true,
         1,
         0,
         AuthError::serverError(422)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthTestFixture f;
        // signIn returns the tokens, so the first GET's Authorization header can be compared with
        // the access token.
        const auto tokens = f.signIn();
        // Deleting only the refresh token leaves the access token in place. The GET is still sent,
        // but its 401 cannot be refreshed.
        if (!c.storeRefreshToken) f.auth->deleteToken("refresh_token");
        for (const auto& a : c.answers) f.service.queue("/auth/me", a);
        try {
            const UserInfo info = f.auth->get<UserInfo>("/auth/me");
            EXPECT_FALSE(c.expectedError.has_value());
            EXPECT_EQ(info.email, "user@ormil.test");
        } catch (const AuthError& e) {
            ASSERT_TRUE(c.expectedError.has_value()) << e.what();
            EXPECT_EQ(e, *c.expectedError);
        }
        const auto gets = f.sent("/auth/me");
        ASSERT_EQ(gets.size(), c.expectedGets);
        // A GET goes to the API base with a 60-second timeout. It sends no Content-Type, since it
        // has no body, and sends the current access token as Bearer.
        EXPECT_EQ(gets[0].timeout, 60);
        EXPECT_TRUE(gets[0].url.startsWith(f.apiBase()));
        EXPECT_FALSE(gets[0].headers.contains("Content-Type"));
        EXPECT_EQ(gets[0].headers.value("Authorization"), "Bearer " + tokens.access.toUtf8());
        EXPECT_EQ(f.sent("/api/auth/refresh").size(), c.expectedRefreshes);
        if (c.expectedGets == 2 && c.expectedRefreshes == 1) {
            // The repeat reads the new token.
            EXPECT_NE(gets[1].headers.value("Authorization"),
                      gets[0].headers.value("Authorization"));
        }
    }
}

// When the refresh triggered by a 401 fails, the GET ends with the refresh's error,
// serverError(404), and is not sent again.
TEST(AuthRequests, GetWhoseRefreshFailsIsNotRepeated) {
    AuthTestFixture f;
    f.signIn();
    f.service.queue("/auth/me", answer(401));
    f.service.queue("/api/auth/refresh", answer(404));
    f.service.queue("/api/auth/refresh", answer(404));
    const auto error = authErrorOf([&] { f.auth->get<UserInfo>("/auth/me"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, AuthError::serverError(404));
    EXPECT_EQ(f.sent("/auth/me").size(), 1);
}

// A POST to the API base, called with both boolean arguments false, gets the same treatment as a
// GET: a 401 leads to one refresh and then a second POST, again to the API base.
TEST(AuthRequests, ApiBasePostRefreshesOn401AndRepeatsOnce) {
    AuthTestFixture f;
    f.signIn();
    f.service.queue("/api/auth/resend-verification", answer(401));
    const auto reply = f.auth->post<MessageResponse>(
        "/api/auth/resend-verification", StringDictionary{{"email", "a@b"}}, false, false);
    EXPECT_FALSE(reply.message.isEmpty());
    const auto posts = f.sent("/api/auth/resend-verification");
    ASSERT_EQ(posts.size(), 2);
    EXPECT_TRUE(posts[1].url.startsWith(f.apiBase()));
    EXPECT_EQ(f.sent("/api/auth/refresh").size(), 1);
}

// The two bases given are not URLs. Both a GET and a sign-in call fail with invalidURL before the
// transport runs; if it did run, the lambda would record a failure.
TEST(AuthRequests, InvalidBaseGivesInvalidURLWithoutSending) {
    AuthTestFixture f;
    AuthService broken(
        f.settings, f.secrets,
        [&](const HttpRequest&) -> HttpResponse {
            ADD_FAILURE() << "sent";
            return {};
        },
        "not a url", "::", [&]() -> AppState& { return f.state; });
    auto error = authErrorOf([&] { broken.get<UserInfo>("/auth/me"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, AuthError::invalidURL());
    error = authErrorOf([&] { broken.requestPasswordReset("a@b"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, AuthError::invalidURL());
}

// Every row's GET fails with a 418. The status is always logged. The body is logged only when it
// is valid UTF-8, and then cut to 300 characters.
TEST(AuthRequests, BodyLogLines) {
    AuthTestFixture f;
    f.signIn();
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<QString> expectedLine;
    };
    // A detail of 400 characters makes the body longer than 300. The expected line therefore holds
    // only the body's first 300 bytes and ends partway through the detail.
    const QByteArray longDetail = R"({"detail":")" + QByteArray(400, 'x') + R"("})";
    const Case cases[] = {
        {"cut at 300 characters", longDetail,
         "[Auth] GET /auth/me body: " + QString::fromLatin1(longDetail.left(300)) + "\n"},
        {"not UTF-8: no body line", QByteArray("{\"detail\":\"\xff\xfe\"}"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugLog::truncate();
        // Every request in this fixture gets this 418 answer with the row's body, so the row alone
        // decides what is logged.
        f.answerWith = [&](const HttpRequest&) -> std::optional<HttpResponse> {
            return HttpResponse{418, {}, c.body};
        };
        EXPECT_TRUE(authErrorOf([&] { f.auth->get<UserInfo>("/auth/me"); }));
        const QString log = testsupport::debugLogText();
        EXPECT_TRUE(log.contains("[Auth] GET /auth/me status: 418"));
        if (c.expectedLine)
            EXPECT_TRUE(log.contains(*c.expectedLine)) << log.toStdString();
        else
            EXPECT_FALSE(log.contains("body:")) << log.toStdString();
    }
}

// A 200 whose body holds only weekly_words_used fails to decode into usage. It throws
// DecodingError rather than an AuthError, and the decode error is logged with method and path.
TEST(AuthRequests, DecodeFailureOfSuccessIsLoggedAndThrown) {
    AuthTestFixture f;
    f.signIn();
    f.service.queue("/user/usage", answer(200, R"({"weekly_words_used":1})"));
    EXPECT_THROW(f.auth->loadUsageStats(), DecodingError);
    EXPECT_TRUE(testsupport::debugLogText().contains("[Auth] GET /user/usage decode error: "));
}
