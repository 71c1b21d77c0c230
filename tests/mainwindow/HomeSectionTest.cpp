// The Home page: the usage card only for a signed-in user, the figures as
// plain decimals with "∞" for an unlimited plan, and the dictation hotkey's
// name in the card line and in the first step.
#include <QLabel>

#include "MainWindowFixture.h"
#include "fakes/FakeSecretStore.h"
#include "mainwindow/AccountSection.h"
#include "mainwindow/HomeSection.h"
#include "pipeline/HotkeyService.h"
#include "service/AuthService.h"
#include "support/DevService.h"
#include "support/Screenshots.h"
#include "ui/Badge.h"

class HomePage : public MainWindowFixture {
protected:
    std::unique_ptr<HomeSection> open() {
        auto page = std::make_unique<HomeSection>(context);
        page->resize(720, 560);
        page->show();
        page->notifyAppeared();
        return page;
    }
};

TEST_F(HomePage, UsageCardOnlyWhileSignedInAndFollowingTheState) {
    auto page = open();
    EXPECT_FALSE(page->showsUsage());
    appState.setIsAuthenticated(true);
    EXPECT_TRUE(page->showsUsage());
    appState.setUsageKnown(true);
    appState.setWordsUsed(17);
    appState.updatePlan("Pro");
    EXPECT_EQ(page->wordsUsedValue()->text(), "17");
    EXPECT_EQ(page->planValue()->text(), "Pro");
    appState.setIsAuthenticated(false);
    EXPECT_FALSE(page->showsUsage());
}

// Signed in, but the service has not told the plan or the counters yet (a
// launch while it is out of reach): the initial ones are nobody's and are
// not shown; each appears once it is known.
TEST_F(HomePage, WhatTheServiceHasNotToldIsShownAsUnknown) {
    appState.setIsAuthenticated(true);
    auto page = open();
    EXPECT_EQ(page->wordsUsedValue()->text(), "—");
    EXPECT_EQ(page->wordsLimitValue()->text(), "—");
    EXPECT_EQ(page->planValue()->text(), "—");
    testsupport::saveScreenshot(page.get(), "home-account-not-known-yet");
    appState.updateUsageStats(12, 3000);
    EXPECT_EQ(page->wordsUsedValue()->text(), "12");
    EXPECT_EQ(page->wordsLimitValue()->text(), "3000");
    EXPECT_EQ(page->planValue()->text(), "—");
    appState.updatePlan("Pro");
    EXPECT_EQ(page->planValue()->text(), "Pro");
}

// The launch's asking for the account: the record does not come (/auth/me
// fails) but the usage answers with the plan. The plan is the account's,
// shown on Home and on the Account page's badge as soon as it came.
TEST_F(HomePage, APlanOnlyTheUsageToldIsShownOnHomeAndTheAccountBadge) {
    DevService service;
    const DevService::Tokens tokens = service.createSignedInAccount({{"email", "pro@ormil.test"},
                                                                     {"password", "pw"},
                                                                     {"tier", "pro"},
                                                                     {"weekly_words_used", 12},
                                                                     {"weekly_words_limit", 3000}});
    DevService::Answer failed;
    failed.status = 500;
    service.queue("/auth/me", failed);
    FakeSecretStore secrets;
    HttpClient client{Clock::system()};
    AuthService auth(
        SettingsStore::shared(), secrets, [&](const HttpRequest& r) { return client.send(r); },
        service.baseUrl(), service.baseUrl(), [this]() -> AppState& { return appState; });
    auth.saveToken(tokens.access, "access_token");
    auth.saveToken(tokens.refresh, "refresh_token");
    appState.setIsAuthenticated(true);
    auto home = open();

    auth.askForAccount(AuthService::AskAgain::always)();
    ASSERT_TRUE(testsupport::waitUntil([&] { return home->planValue()->text() == "Pro"; }))
        << home->planValue()->text().toStdString();
    EXPECT_EQ(home->wordsUsedValue()->text(), "12");
    EXPECT_EQ(home->wordsLimitValue()->text(), "3000");
    testsupport::saveScreenshot(home.get(), "home-plan-from-usage");

    // As it appears, before any asking of its own could be answered.
    AccountSection account(context);
    account.resize(640, 560);
    account.show();
    account.notifyAppeared();
    EXPECT_EQ(account.findChild<Badge*>()->text(), "Pro");
    EXPECT_EQ(account.findChild<QLabel*>("wordCount")->text(), "12 / 3000");
    testsupport::saveScreenshot(&account, "account-plan-from-usage");
}

TEST_F(HomePage, FiguresArePlainDecimalsAndUnlimitedIsInfinity) {
    appState.setIsAuthenticated(true);
    appState.setUsageKnown(true);
    // A locale that groups thousands must not creep in.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setLanguage("ru");
    auto page = open();
    const struct {
        int used;
        int limit;
        const char* usedText;
        const char* limitText;
    } cases[] = {
        {0, 2000, "0", "2000"},
        {123456, 999999, "123456", "999999"},
        {1000000, 1000000, "1000000", "∞"},
        {-5, -1, "-5", "∞"},
    };
    for (const auto& c : cases) {
        appState.setWordsUsed(c.used);
        appState.setWordsLimit(c.limit);
        EXPECT_EQ(page->wordsUsedValue()->text(), c.usedText);
        EXPECT_EQ(page->wordsLimitValue()->text(), c.limitText) << c.limit;
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(HomePage, TheDictationHotkeyIsNamedInTheCardAndTheFirstStep) {
    const QString name = HotkeyService::displayName(61, 0, true);  // right Option alone
    ASSERT_FALSE(name.isEmpty());
    context.dictationHotkeyName = [name] { return name; };
    auto page = open();
    EXPECT_EQ(page->hotkeyLine()->text(), "Hold " + name + " to record");
    EXPECT_EQ(page->holdStepDescription()->text(), "Press and hold\n" + name);
}
