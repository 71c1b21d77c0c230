// A logout, `kill`, a service manager's stop and Ctrl+C end the real
// executable as its Quit does: the change made just before the signal
// reaches the settings file, so the next launch has it.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "AppProcessTest.h"
#include "platform/SettingsStore.h"
#include "support/DevService.h"

namespace {

QJsonObject settingsOnDisk() {
    return QJsonDocument::fromJson(testsupport::readFile(SettingsStore::defaultFilePath()))
        .object();
}

class SignalledApp : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(SignalledApp, TheSignInJustMadeIsOnDiskForTheNextLaunch) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
    DevService service;
    service.exportBases();
    service.createAccount({{"email", "signal@ormil.test"}, {"password", "pw"}});
    service.addTelegramToken("link-signal", "signal@ormil.test");
    auto app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return apptest::runningPid() == app->processId(); }));

    // The account's details are asked for right after the tokens went into
    // the settings, which write them out only once the changes settle: the
    // signal comes in between.
    service.hold("/auth/me");
    auto link =
        apptest::launch(QStringLiteral(ORMIL_BINARY_PATH), {"ormil://auth?token=link-signal"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return service.inFlight() == 1; }, 30000))
        << apptest::logText().right(3000).toStdString();
    ASSERT_EQ(::kill(pid_t(app->processId()), GetParam()), 0);
    service.release();
    ASSERT_TRUE(app->waitForFinished(20000));
    link->waitForFinished(10000);
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
    const QString name = GetParam() == SIGTERM  ? "SIGTERM"
                         : GetParam() == SIGINT ? "SIGINT"
                                                : "SIGHUP";
    EXPECT_TRUE(apptest::logText().contains("[App] " + name + " received — quitting"));

    const QJsonObject saved = settingsOnDisk();
    EXPECT_FALSE(saved.value("ormil_auth_fallback_access_token").toString().isEmpty());
    EXPECT_FALSE(saved.value("ormil_auth_fallback_refresh_token").toString().isEmpty());

    // The next launch starts signed in: no sign-in window (the first
    // launch's log, signed out, goes first).
    QFile::remove(apptest::logPath());
    app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    const auto decided = [](const QString& log) {
        return log.contains("[App] Не авторизован") || log.contains("[App] Первый запуск") ||
               log.contains("[App] Открываем главное окно");
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return decided(apptest::logText()); }, 30000));
    EXPECT_FALSE(apptest::logText().contains("[App] Не авторизован"));
    apptest::stop(*app);
}

// The tone prompts are translated on a thread of its own at a signed-in
// launch: a quit while its request hangs (for up to two minutes) ends the
// process without waiting for it.
TEST(SignalledAppStarting, QuitDoesNotWaitForTheTonePromptsTranslation) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
    // A German interface from the first launch on (the sign-in keeps it on
    // the account, from which the next launch reads it again).
    QDir().mkpath(QFileInfo(SettingsStore::defaultFilePath()).path());
    testsupport::writeFile(SettingsStore::defaultFilePath(),
                           R"({"firstLaunchDefaultsSet": true, "interfaceLanguage": "de"})");
    DevService service;
    std::unique_ptr<QProcess> app;
    ASSERT_NO_FATAL_FAILURE(apptest::launchSignedIn(service, "warm@ormil.test", app));
    apptest::stop(*app);
    ASSERT_EQ(settingsOnDisk().value("interfaceLanguage").toString(), "de");

    service.hold("/transcribe/translate-text");
    app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return service.requests("/transcribe/translate-text").size() == 1 &&
                   service.inFlight() == 1;
        },
        30000))
        << apptest::logText().right(3000).toStdString();
    ASSERT_EQ(::kill(pid_t(app->processId()), SIGTERM), 0);
    EXPECT_TRUE(app->waitForFinished(30000)) << "the quit waited for the held request";
    service.release();
    apptest::stop(*app);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledApp, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM  ? std::string("TERM")
                                    : info.param == SIGINT ? std::string("INT")
                                                           : std::string("HUP");
                         });
