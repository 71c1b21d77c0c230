// The sign-in window's state and requests, against the local stand-in.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <atomic>

#include "support/MissingCollaborators.h"
#include "windows/LoginFixture.h"

namespace {

using Screen = LoginViewModel::AuthScreen;
using Tab = LoginViewModel::AuthTab;

// Inheriting LoginFixture puts fx, pulls, dismissals and opened straight into each test's scope.
class LoginViewModelTest : public ::testing::Test, public LoginFixture {
protected:
    // Base classes are built before members, so fx already exists when this initializer calls
    // make().
    std::unique_ptr<LoginViewModel> vm = make();

    std::unique_ptr<LoginViewModel> make() { return std::unique_ptr<LoginViewModel>(makeModel()); }

    // Waits until the model reports no request in flight; a failed ASSERT here only returns from
    // this helper, and the test goes on.
    void settle() {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !vm->isLoading(); }));
    }

    int requestsTo(const QString& path) { return int(fx.service.requests(path).size()); }

    static std::string messages(const LoginViewModel& m) {
        return "error=" + m.errorMessage().value_or("<none>").toStdString() +
               " success=" + m.successMessage().value_or("<none>").toStdString();
    }
};

// The model is handed the account session and the link openings: one left
// out is named, not skipped as if the request had been made.
TEST_F(LoginViewModelTest, EachMissingCollaboratorIsNamed) {
    using C = LoginFixture::Collaborators;
    // Each entry nulls one callback in a full set, and the last lambda builds a model from that
    // set with an empty dismissal callback; the string beside each entry is the name expected to
    // be reported.
    testsupport::expectEachMissingNamed<C>(
        "LoginViewModel", collaborators(),
        {{"login", [](C& c) { c.account.login = nullptr; }},
         {"registerAccount", [](C& c) { c.account.registerAccount = nullptr; }},
         {"resendVerification", [](C& c) { c.account.resendVerification = nullptr; }},
         {"requestPasswordReset", [](C& c) { c.account.requestPasswordReset = nullptr; }},
         {"loadUsageStats", [](C& c) { c.account.loadUsageStats = nullptr; }},
         {"pullAll", [](C& c) { c.account.pullAll = nullptr; }},
         {"hasTelegramHandler", [](C& c) { c.links.hasTelegramHandler = nullptr; }},
         {"openUrl", [](C& c) { c.links.openUrl = nullptr; }}},
        [](const C& c) { LoginViewModel made(c.account, c.links, {}); });
}

}  // namespace

TEST_F(LoginViewModelTest, SignInStoresTheTokensPullsAndDismissesOnce) {
    vm->setLoginEmail(DevService::kDemoEmail);
    // Sign-in needs both an address and a password.
    EXPECT_FALSE(vm->canLogin());
    vm->setLoginPassword(DevService::kDemoPassword);
    ASSERT_TRUE(vm->canLogin());
    vm->login();
    EXPECT_TRUE(vm->isLoading());
    // The button is off while the request is in flight.
    EXPECT_FALSE(vm->canLogin());
    settle();
    EXPECT_FALSE(vm->errorMessage().has_value());
    EXPECT_TRUE(fx.auth->readToken("access_token").token.has_value());
    EXPECT_TRUE(fx.auth->readToken("refresh_token").token.has_value());
    // One successful sign-in leads to exactly one usage request, one pull and one dismissal.
    EXPECT_EQ(requestsTo("/user/usage"), 1);
    EXPECT_EQ(pulls.load(), 1);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(vm->screen(), Screen::main);
}

TEST_F(LoginViewModelTest, FailedRequestsShowTheServersTextOrItsStatus) {
    vm->setLoginEmail(DevService::kDemoEmail);
    vm->setLoginPassword("wrong");
    vm->login();
    settle();
    // The service's own text for a wrong password is shown, and nothing is pulled or dismissed.
    EXPECT_EQ(vm->errorMessage(), QString("Invalid email or password"));
    EXPECT_EQ(pulls.load(), 0);
    EXPECT_EQ(dismissals, 0);

    // No message in the answer, on the sign-in base and the API base alike.
    DevService::Answer down;
    down.status = 503;
    down.body = "<html>unavailable</html>";
    // Two answers of 503, so both attempts the comment names, the sign-in base and the API base,
    // get the HTML page with no message in it.
    down.count = 2;
    fx.service.queue("/api/auth/login", down);
    vm->setLoginPassword(DevService::kDemoPassword);
    vm->login();
    settle();
    // With no message in the body, the status code is shown instead.
    EXPECT_EQ(vm->errorMessage(), QString("Server error (503)"));
    EXPECT_EQ(vm->screen(), Screen::main);
    EXPECT_EQ(dismissals, 0);
}

TEST_F(LoginViewModelTest, RegistrationNeedsSixCharactersThenAsksToCheckTheMail) {
    vm->setActiveTab(Tab::registerAccount);
    vm->setRegisterEmail("new@ormil.test");
    struct Case {
        const char* password;
        bool enabled;
    };
    // Length counts what the user sees: the thumbs-up with its skin tone is two code points but
    // one character, so "ab👍🏽cd" is five; six letters of e plus a combining accent are twelve code
    // points but six characters.
    const Case cases[] = {
        {"12345", false},
        {"123456", true},
        {"ab\U0001F44D\U0001F3FDcd", false},  // five characters, one of them two code points
        {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", true},
    };
    for (const Case& c : cases) {
        vm->setRegisterPassword(QString::fromUtf8(c.password));
        EXPECT_EQ(vm->canRegister(), c.enabled) << c.password;
    }
    vm->setRegisterPassword("12345");
    // Too short, so the call does nothing: no loading and no request.
    vm->registerAccount();  // Return in the password field: nothing happens
    EXPECT_FALSE(vm->isLoading());
    EXPECT_EQ(requestsTo("/api/auth/register"), 0);

    // A sign-in password set before registering, to check that going back keeps it.
    vm->setLoginPassword("kept");
    vm->setRegisterPassword("123456");
    vm->registerAccount();
    settle();
    EXPECT_EQ(vm->screen(), Screen::checkEmail);
    EXPECT_FALSE(vm->errorMessage().has_value());
    const auto sent =
        QJsonDocument::fromJson(fx.service.requests("/api/auth/register")[0].body).object();
    EXPECT_EQ(sent.value("email"), "new@ormil.test");
    // No name was entered, so an empty name is sent.
    EXPECT_EQ(sent.value("name"), "");
    // Registering does not sign in; the user must confirm the address first.
    EXPECT_FALSE(fx.auth->readToken("access_token").token.has_value());  // not signed in

    vm->backToSignIn();
    EXPECT_EQ(vm->screen(), Screen::main);
    EXPECT_EQ(vm->activeTab(), Tab::login);
    // Going back carries the registered address into the sign-in field and keeps the sign-in
    // password.
    EXPECT_EQ(vm->loginEmail(), "new@ormil.test");
    EXPECT_EQ(vm->loginPassword(), "kept");

    // The same address again: the service refuses, the tab stays.
    vm->setActiveTab(Tab::registerAccount);
    // The same address is registered again; the refusal keeps the main screen and the registration
    // tab.
    vm->registerAccount();
    settle();
    EXPECT_EQ(vm->errorMessage(), QString("This e-mail is already registered"));
    EXPECT_EQ(vm->screen(), Screen::main);
    EXPECT_EQ(vm->activeTab(), Tab::registerAccount);
}

TEST_F(LoginViewModelTest, ResendShowsTheServersMessageAndClearsItFirst) {
    vm->setRegisterEmail("new@ormil.test");
    vm->setRegisterPassword("123456");
    vm->setActiveTab(Tab::registerAccount);
    vm->registerAccount();
    settle();
    ASSERT_EQ(vm->screen(), Screen::checkEmail);

    vm->resendVerification();
    settle();
    EXPECT_EQ(vm->successMessage(),
              QString("A new confirmation e-mail has been sent to new@ormil.test."));

    DevService::Answer refused;
    refused.status = 429;
    refused.json = QJsonObject{{"detail", "Too many requests"}};
    fx.service.queue("/api/auth/resend-verification", refused);
    vm->resendVerification();
    // The previous success line is removed as soon as the resend starts, before its answer.
    EXPECT_FALSE(vm->successMessage().has_value());  // removed as the request starts
    settle();
    // The detail field of the 429 answer is shown as the error.
    EXPECT_EQ(vm->errorMessage(), QString("Too many requests"));
    EXPECT_FALSE(vm->successMessage().has_value());
    EXPECT_EQ(vm->screen(), Screen::checkEmail);

    vm->backToSignIn();
    // Going back to sign-in clears the error.
    EXPECT_FALSE(vm->errorMessage().has_value());
}

TEST_F(LoginViewModelTest, PasswordResetSendsTheAddressAsTypedAndComesBackWithIt) {
    vm->forgotPassword();
    EXPECT_EQ(vm->screen(), Screen::forgotPassword);
    EXPECT_EQ(vm->resetEmail(), "");
    // An empty address disables the request, and calling it anyway sends nothing.
    EXPECT_FALSE(vm->canRequestReset());
    vm->requestPasswordReset();
    EXPECT_EQ(requestsTo("/api/auth/password-reset/request"), 0);

    // Going back from the form leaves the sign-in address as it was.
    vm->setResetEmail("edited@ormil.test");
    vm->backToSignIn();
    // Leaving the reset form before sending does not copy its address into sign-in.
    EXPECT_EQ(vm->loginEmail(), "");

    vm->setLoginEmail("   ");
    vm->forgotPassword();
    // The sign-in address is copied as typed, spaces included, and the request is allowed with it.
    EXPECT_EQ(vm->resetEmail(), "   ");
    vm->requestPasswordReset();
    settle();
    EXPECT_EQ(vm->screen(), Screen::resetSent);
    const auto sent =
        QJsonDocument::fromJson(fx.service.requests("/api/auth/password-reset/request")[0].body)
            .object();
    // The address goes to the service untrimmed.
    EXPECT_EQ(sent.value("email"), "   ");
    EXPECT_EQ(sent.value("source_service"), "ormil");

    vm->setActiveTab(Tab::registerAccount);
    vm->setResetEmail("typed@ormil.test");
    // After the reset was sent, going back copies the reset address into sign-in and returns to
    // the sign-in tab.
    vm->backToSignIn();
    EXPECT_EQ(vm->screen(), Screen::main);
    EXPECT_EQ(vm->activeTab(), Tab::login);
    EXPECT_EQ(vm->loginEmail(), "typed@ormil.test");
}

TEST_F(LoginViewModelTest, EachActionClearsTheMessagesItShould) {
    // Both lines at once: a resend succeeds, then a registration of a taken
    // address fails (starting a registration keeps the success line).
    const auto withBothMessages = [&] {
        vm = make();
        vm->setActiveTab(Tab::registerAccount);
        vm->setRegisterEmail(DevService::kDemoEmail);
        vm->setRegisterPassword("123456");
        vm->setLoginEmail(DevService::kDemoEmail);
        vm->setLoginPassword(DevService::kDemoPassword);
        vm->resendVerification();
        settle();
        vm->registerAccount();
        settle();
        // Fatal assertions inside the lambda only return from it; the case still runs, so a broken
        // setup shows up in the case's checks.
        ASSERT_TRUE(vm->errorMessage().has_value());
        ASSERT_TRUE(vm->successMessage().has_value());
    };
    struct Case {
        const char* action;
        std::function<void()> run;
        bool errorKept;
        bool successKept;
    };
    // Every action clears the error; only starting a registration keeps the success line.
    const Case cases[] = {
        {"tab change", [&] { vm->setActiveTab(Tab::login); }, false, false},
        {"forgot password", [&] { vm->forgotPassword(); }, false, false},
        {"start of a registration", [&] { vm->registerAccount(); }, false, true},
        {"start of a resend", [&] { vm->resendVerification(); }, false, false},
        {"start of a sign-in", [&] { vm->login(); }, false, false},
    };
    for (const Case& c : cases) {
        withBothMessages();
        c.run();
        EXPECT_EQ(vm->errorMessage().has_value(), c.errorKept) << c.action << " " << messages(*vm);
        EXPECT_EQ(vm->successMessage().has_value(), c.successKept)
            << c.action << " " << messages(*vm);
        // The started request ends before the next case replaces the model.
        settle();
    }
}

TEST_F(LoginViewModelTest, SkippingDuringASignInStillPullsAndDismissesOnce) {
    // The sign-in request is held at the service until release().
    fx.service.hold("/api/auth/login");
    vm->setLoginEmail(DevService::kDemoEmail);
    vm->setLoginPassword(DevService::kDemoPassword);
    vm->login();
    // Skipping only once the request has reached the service.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fx.service.inFlight() == 1; }));
    // Skipping dismisses at once, without waiting for the sign-in.
    vm->skip();
    EXPECT_EQ(dismissals, 1);
    // The model is destroyed while the request is held; after release the pull still happens and
    // the tokens are still stored.
    vm.reset();  // the host deleted the window
    fx.service.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return pulls.load() == 1; }));
    // Gives a late dismissal the chance to show up, had the outcome still reached anything.
    testsupport::processEvents(50);  // the late outcome, had it anywhere to go
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(fx.auth->readToken("access_token").token.has_value());

    // The window left open after a skip: the late success does not close it again.
    vm = make();
    fx.service.hold("/api/auth/login");
    vm->setLoginEmail(DevService::kDemoEmail);
    vm->setLoginPassword(DevService::kDemoPassword);
    vm->login();
    vm->skip();
    fx.service.release();
    settle();
    EXPECT_EQ(dismissals, 2);
    EXPECT_EQ(pulls.load(), 2);
}

TEST_F(LoginViewModelTest, TelegramOpensTheAppWhenItCanElseTheWebLink) {
    struct Case {
        bool handler;
        bool appOpens;
        QList<QUrl> expected;
    };
    const QUrl app("tg://resolve?domain=dire_z7udu&start=ormil");
    const QUrl web("https://t.me/dire_z7udu?start=ormil");
    // No handler: only the web link. A handler that opens: only the app link. A handler that
    // fails: the app link first, then the web link.
    const Case cases[] = {
        {false, true, {web}},
        {true, true, {app}},
        {true, false, {app, web}},
    };
    for (const Case& c : cases) {
        opened.clear();
        hasTelegram = c.handler;
        telegramOpens = c.appOpens;
        vm->openTelegramBot();
        EXPECT_EQ(opened, c.expected) << c.handler << c.appOpens;
        EXPECT_FALSE(vm->isLoading());
        EXPECT_FALSE(vm->errorMessage().has_value());
        EXPECT_EQ(dismissals, 0);
    }
}
