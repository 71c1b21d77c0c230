// A user who signed in on an earlier run comes back: the real executable,
// launched with the tokens that run stored and the stand-in answering, is
// signed in from its first moment. Read as a screen reader reads the real
// process's windows, and from what the launch asks the service for.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "AccessibilityTree.h"
#include "platform/SettingsStore.h"
#include "support/DevService.h"
#include "support/TestSupport.h"
#include "x11/AppProcessTest.h"

using testsupport::waitUntil;

namespace {

// The showing objects of `root` of this role and name.
bool shows(const a11y::Node& root, const QString& role, const QString& name) {
    return a11y::find(root, [&](const a11y::Node& n) {
               return n.role == role && n.name == name && n.has("showing");
           }) != nullptr;
}

QString describeTree(const a11y::Node& root) {
    QStringList lines;
    for (const a11y::Node* n : a11y::flatten(root)) lines << n->describe();
    return lines.join('\n');
}

}  // namespace

TEST(ReturningUser, ALaunchWithStoredTokensIsSignedInFromTheStart) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
    a11y::Reader reader;
    QString why;
    if (!reader.ready(&why)) GTEST_SKIP() << why.toStdString();

    DevService service;
    service.exportBases();
    const DevService::Tokens tokens =
        service.createSignedInAccount({{"email", "back@ormil.test"}, {"password", "back-pw"}});
    // What an earlier run left: the tokens, the onboarding done, an
    // English interface.
    {
        SettingsStore stored(SettingsStore::defaultFilePath());
        stored.setMany({{"ormil_auth_fallback_access_token", tokens.access},
                        {"ormil_auth_fallback_refresh_token", tokens.refresh},
                        {"hasSeenOnboarding", true},
                        {"firstLaunchDefaultsSet", true},
                        {"interfaceLanguage", "en"}});
        ASSERT_TRUE(stored.flush());
    }
    auto app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    const qint64 pid = app->processId();

    // The window a signed-in user's launch opens asks for the file limits.
    EXPECT_TRUE(waitUntil([&] { return !service.requests("/transcribe-file/limits").isEmpty(); },
                          30000))
        << "the launch did not ask for the file limits\n"
        << apptest::logText().right(3000).toStdString();

    // The main window: the Files section (the account has the feature) and
    // the Home page's usage card.
    std::optional<a11y::Node> window;
    const auto signedInWindow = [&] {
        window = reader.window(QStringLiteral("Ormil"), pid);
        return window && shows(*window, QStringLiteral("list item"), QStringLiteral("Files")) &&
               shows(*window, QStringLiteral("label"), QStringLiteral("Words Used"));
    };
    EXPECT_TRUE(waitUntil(signedInWindow, 30000))
        << (window ? describeTree(*window).toStdString() : std::string("no main window"));
    // The Account page, opened with a click on its sidebar item, shows the
    // account rather than the sign-in offer.
    const a11y::Node* account =
        window ? a11y::find(*window,
                            [](const a11y::Node& n) {
                                return n.role == QLatin1String("list item") &&
                                       n.name == QLatin1String("Account");
                            })
               : nullptr;
    ASSERT_TRUE(account) << "no Account item in the sidebar";
    const QPoint at = account->rect.center();
    testsupport::runProgram(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QString::number(at.x()),
                             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    const auto accountShown = [&] {
        window = reader.window(QStringLiteral("Ormil"), pid);
        return window && shows(*window, QStringLiteral("label"), QStringLiteral("back@ormil.test"));
    };
    EXPECT_TRUE(waitUntil(accountShown, 30000))
        << (window ? describeTree(*window).toStdString() : std::string("no main window"));
    EXPECT_FALSE(window && shows(*window, QStringLiteral("label"), QStringLiteral("Not signed in")));
    EXPECT_FALSE(apptest::windowShown(QStringLiteral("^Ormil Login$")));
    EXPECT_FALSE(apptest::logText().contains(QStringLiteral("[App] Не авторизован")));

    apptest::stop(*app);
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
}
