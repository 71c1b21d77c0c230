// The Account and Products sections as the user sees them.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <atomic>

#include "core/WindowOpener.h"
#include "fakes/FakeSecretStore.h"
#include "mainwindow/AccountSection.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/ProductsSection.h"
#include "service/AuthService.h"
#include "support/Screenshots.h"
#include "ui/Badge.h"
#include "ui/Colors.h"

namespace {

// A window opener whose only counting method is showLoginWindow, so a test can check that the
// login button opens exactly one login window; every other request is ignored.
class CountingWindows : public WindowOpener {
public:
    void openMainWindow() override {}
    void showLoginWindow() override { ++loginWindows; }
    void showOnboardingWindow() override {}
    void openEditorWindow() override {}
    void openBuiltinStyleEditor(const QString&, const QString&) override {}
    void openSettings() override {}
    void restoreAccessoryModeIfNeeded() override {}
    int loginWindows = 0;
};

class AccountSectionTest : public MainWindowFixture {
protected:
    FakeSecretStore secrets;
    // Every HTTP request this service sends fails with HttpError(other), and both base URLs point
    // at loopback port 1. The state it changes is the fixture's own appState, which is where the
    // logout test reads the result.
    AuthService auth{
        SettingsStore::shared(),
        secrets,
        [](const HttpRequest&) -> HttpResponse { throw HttpError(HttpErrorKind::other); },
        "http://127.0.0.1:1",
        "http://127.0.0.1:1",
        [this]() -> AppState& { return appState; }};
    CountingWindows windows;
    std::unique_ptr<AccountSection> page;

    // context is filled in and appState set before the section is built, so its first layout is
    // the signed-in form for a Free account whose account, usage and plan are all known.
    void SetUp() override {
        context.windows = &windows;
        // Logout goes through AuthService, so the click in the logout test flips the page through
        // appState and not through the section itself.
        context.logout = [this] { auth.logout(); };
        appState.setIsAuthenticated(true);
        appState.setUserEmail("user@ormil.test");
        appState.setUserPlan("Free");
        appState.setAccountKnown(true);
        appState.setUsageKnown(true);
        appState.setPlanKnown(true);
        page = std::make_unique<AccountSection>(context);
        page->resize(640, 560);
        page->show();
        // notifyAppeared is called by hand, as the surrounding frame would call it; the
        // unknown-account test depends on this call to trigger the ask.
        page->notifyAppeared();
    }

    // Looks a child up by objectName and counts it only while visible (a widget with a hidden
    // ancestor is not visible either), so a hidden button reads as nullptr and fits EXPECT_FALSE.
    template <typename T>
    T* shown(const QString& name) {
        T* w = page->findChild<T*>(name);
        return w && w->isVisible() ? w : nullptr;
    }
};

}  // namespace

TEST_F(AccountSectionTest, WordCountAndBarFollowTheQuota) {
    struct Case {
        int used;
        int limit;
        const char* count;
        bool bar;
        double fraction;
        bool red;
    };
    // 1500 of 2000 gives a blue bar at 0.75; 2500 of 2000 is capped at a full red bar; 0 of 0
    // still shows a bar, empty and red; a limit of -1 or 1000000 reads as unlimited ("∞", no bar),
    // while 999999 is still shown as a number with a bar near 0.0012.
    const Case cases[] = {
        {1500, 2000, "1500 / 2000", true, 0.75, false},
        {2500, 2000, "2500 / 2000", true, 1.0, true},
        {0, 0, "0 / 0", true, 0.0, true},
        {1234, -1, "1234 / ∞", false, 0, false},
        {1234, 999999, "1234 / 999999", true, 1234 / 999999.0, false},
        {1234, 1000000, "1234 / ∞", false, 0, false},
    };
    // The limit is set before the count, and the label and bar are read right after the setters
    // with no event processing, so the section must redraw synchronously on each state change.
    for (const Case& c : cases) {
        appState.setWordsLimit(c.limit);
        appState.setWordsUsed(c.used);
        EXPECT_EQ(page->findChild<QLabel*>("wordCount")->text(), QString::fromUtf8(c.count));
        // findChild without a name takes the first progress bar, so the page is expected to hold
        // only one.
        auto* bar = page->findChild<QProgressBar*>();
        EXPECT_EQ(bar->isVisible(), c.bar) << c.count;
        if (!c.bar) continue;
        // The fill is compared as value over maximum within 1e-3, so the test does not depend on
        // the bar's range.
        EXPECT_NEAR(double(bar->value()) / bar->maximum(), c.fraction, 1e-3) << c.count;
        EXPECT_EQ(bar->palette().color(QPalette::Highlight), c.red ? Colors::red() : Colors::blue())
            << c.count;
        if (c.used == 1500) testsupport::saveScreenshot(page.get(), "account-signed-in");
        if (c.used == 2500) testsupport::saveScreenshot(page.get(), "account-over-limit");
    }
    // Numbers far beyond the bar's own range still give a full bar.
    const auto big = AccountSection::usage(qint64(1) << 40, 999999);
    // 2^40 words used (1099511627776) against 999999 is about 1.1 million times the limit; the bar
    // is still clamped to exactly kBarRange, and the count prints the full 64-bit number.
    EXPECT_EQ(big.barValue, AccountSection::kBarRange);
    EXPECT_EQ(big.count, "1099511627776 / 999999");
}

// What the service has not told yet (a launch while it was out of reach) is
// shown as unknown, not as the initial plan and counters; the page asks for
// it again when it appears, and shows it once it came.
TEST_F(AccountSectionTest, UnknownAccountIsAskedForAgainWhenThePageAppears) {
    // The ask is counted and gives back an empty function; the waitUntil below shows that the
    // section may call it some time after it appears.
    std::atomic<int> asked{0};
    context.askForAccount = [&] {
        ++asked;
        return std::function<void()>();
    };
    // All three flags are cleared before a second section is built, so that section starts from
    // the unknown state rather than from the fixture's page.
    appState.setAccountKnown(false);
    appState.setUsageKnown(false);
    appState.setPlanKnown(false);
    auto unknown = std::make_unique<AccountSection>(context);
    unknown->resize(640, 560);
    unknown->show();
    unknown->notifyAppeared();
    const auto badgeText = [&] {
        return unknown->findChild<Badge*>()->text();
    };
    // The unknown state shows dashes for the plan and both counts and hides the bar, instead of
    // showing "Free" and zeros.
    EXPECT_EQ(badgeText(), "—");
    EXPECT_EQ(unknown->findChild<QLabel*>("wordCount")->text(), "— / —");
    EXPECT_FALSE(unknown->findChild<QProgressBar*>()->isVisible());
    EXPECT_TRUE(testsupport::waitUntil([&] { return asked.load() == 1; }));
    testsupport::saveScreenshot(unknown.get(), "account-not-known-yet");

    // The plan, account and usage arrive after the page is shown; each setter updates the open
    // page with no rebuild, and 1500 of 2000 brings the bar back.
    appState.updatePlan("Pro");
    appState.setAccountKnown(true);
    appState.updateUsageStats(1500, 2000);
    EXPECT_EQ(badgeText(), "Pro");
    EXPECT_EQ(unknown->findChild<QLabel*>("wordCount")->text(), "1500 / 2000");
    EXPECT_TRUE(unknown->findChild<QProgressBar*>()->isVisible());
    // Known: appearing again asks nothing.
    unknown->notifyDisappeared();
    unknown->notifyAppeared();
    testsupport::processEvents(20);
    EXPECT_EQ(asked.load(), 1);
}

TEST_F(AccountSectionTest, NameFallsBackAndLogoutFlipsThePage) {
    const auto nameShown = [&] {
        // The name label is found by content: a visible label holding '@' (the email) or "Alex".
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->isVisible() && (l->text().contains('@') || l->text() == "Alex"))
                return l->text();
        return QString();
    };
    EXPECT_EQ(nameShown(), "user@ormil.test");
    appState.setUserName("Alex");
    // With a name set and the email emptied, the name takes the email's place in the same form.
    appState.setUserEmail("");
    EXPECT_EQ(nameShown(), "Alex");

    EXPECT_FALSE(shown<QPushButton>("loginRegister"));
    // The click runs context.logout, which the fixture routes to AuthService; the switch to the
    // signed-out form is awaited rather than checked at once.
    QTest::mouseClick(shown<QPushButton>("logout"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QPushButton>("loginRegister"); }));
    EXPECT_FALSE(shown<QPushButton>("logout"));
    EXPECT_EQ(appState.userPlan(), "Free");

    // The signed-out button goes through context.windows, the counting opener.
    QTest::mouseClick(shown<QPushButton>("loginRegister"), Qt::LeftButton);
    EXPECT_EQ(windows.loginWindows, 1);
    // Signing in elsewhere brings the signed-in form back.
    appState.setIsAuthenticated(true);
    // Authentication set directly on appState, without AuthService, also switches the page back.
    EXPECT_TRUE(shown<QPushButton>("logout"));
}

TEST_F(AccountSectionTest, EachFormKeepsItsItemsTheirDistanceApart) {
    // Signed in: the name and the plan 8 apart, the avatar 20 above them.
    testsupport::processEvents();
    // Starts from any label as a fallback, then picks the one showing the email.
    auto* name = page->findChild<QLabel*>();
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->text() == "user@ormil.test") name = l;
    auto* badge = page->findChild<Badge*>();
    ASSERT_TRUE(name && badge);
    // QRect::bottom() is top + height - 1, so the gap is top - bottom - 1; for example, a name
    // bottom of 40 and a badge top of 49 give 8.
    EXPECT_EQ(badge->geometry().top() - name->geometry().bottom() - 1, 8);
    // Signed out (in a stack as tall as the signed-in form): 16 apart.
    appState.setIsAuthenticated(false);
    // Events are processed after the switch so the signed-out stack is laid out before its
    // geometry is read.
    testsupport::processEvents();
    auto* login = shown<QPushButton>("loginRegister");
    ASSERT_TRUE(login);
    QList<QWidget*> items;
    // Only visible direct children of the login button's parent are taken, sorted top to bottom;
    // the signed-out form must have exactly four of them.
    for (QWidget* w : login->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible()) items << w;
    std::sort(items.begin(), items.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    ASSERT_EQ(items.size(), 4);
    // Each item as tall as it needs (a taller label would show its text
    // in the middle of empty space), each 16 below the one before.
    for (int i = 0; i < items.size(); ++i) {
        QWidget* w = items[i];
        // A wrapping widget's needed height comes from heightForWidth at its current width, any
        // other from its size hint.
        const int needed =
            w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
        EXPECT_EQ(w->height(), needed) << i;
        if (i > 0) {
            EXPECT_EQ(w->geometry().top() - items[i - 1]->geometry().bottom() - 1, 16) << i;
        }
    }
}

TEST_F(MainWindowFixture, ProductsPageOpensTheSiteWithItsFixedQuery) {
    QList<QUrl> opened;
    // The opener records each URL and reports success; the section opens links only through this
    // function.
    ProductsSection page([&](const QUrl& url) {
        opened << url;
        return true;
    });
    page.resize(720, 480);
    page.show();
    page.notifyAppeared();
    testsupport::saveScreenshot(&page, "products");

    // Each language refreshes the page before the click, so both URLs are built after a language
    // change; being equal, they do not depend on the language.
    for (const char* language : {"en", "de"}) {
        setLanguage(language);
        page.refresh();
        QTest::mouseClick(page.findChild<QPushButton*>("openProduct"), Qt::LeftButton);
    }
    ASSERT_EQ(opened.size(), 2);
    for (const QUrl& url : opened) {
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_EQ(url.path(), "/");
        EXPECT_EQ(
            QUrlQuery(url).queryItems(),
            (QList<QPair<QString, QString>>{
                {"utm_source", "ormil"}, {"utm_medium", "app"}, {"utm_campaign", "our_products"}}));
    }
    EXPECT_EQ(opened[0], opened[1]);
    // Without an opener there is no page: it never picks the browser itself.
    EXPECT_THROW({ ProductsSection unopened{std::function<bool(const QUrl&)>()}; },
                 std::invalid_argument);

    // Every text but the product's name follows the language.
    QStringList german;
    // The German texts are read while the loop has left the language at "de"; the English ones are
    // read after a refresh, and both lists are compared by index, so the page must yield its
    // labels in the same order both times.
    for (QLabel* l : page.findChildren<QLabel*>()) german << l->text();
    setLanguage("en");
    page.refresh();
    QStringList english;
    for (QLabel* l : page.findChildren<QLabel*>()) english << l->text();
    for (qsizetype i = 0; i < english.size(); ++i) {
        if (english[i].isEmpty()) continue;
        // The product name is the only non-empty label expected to stay the same across languages;
        // every other non-empty label must differ.
        if (english[i] == "D7Avu")
            EXPECT_EQ(german[i], "D7Avu");
        else
            EXPECT_NE(german[i], english[i]) << english[i].toStdString();
    }
}
