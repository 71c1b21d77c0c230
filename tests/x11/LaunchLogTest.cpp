// What the launch logs while it sets its services up stays in the debug log:
// the launch empties the log first, then makes the services.
#include <gtest/gtest.h>

#include <QFile>

#include "AppProcessTest.h"
#include "records/TextExpansionService.h"

namespace {

// The debug log of a launch, read once it has asked for the permissions (a
// failed launch: empty).
QString launchLog() {
    QFile::remove(apptest::logPath());
    auto app = apptest::launch();
    if (!app->waitForStarted()) return {};
    const bool launched = testsupport::waitUntil(
        [] { return apptest::logText().contains("[App] Permission requests sent"); }, 60000);
    const QString log = apptest::logText();
    apptest::stop(*app);
    EXPECT_TRUE(launched) << log.toStdString();
    return launched ? log : QString();
}

TEST(LaunchLog, TextExpansionLoadLineSurvivesTheStart) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
    const QString items = TextExpansionService::defaultFilePath();
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString line;
    };
    const Case cases[] = {
        {"no file", [&] { QFile::remove(items); },
         "[TextExpansion] No file at " + items + ", starting with empty list"},
        {"damaged file", [&] { testsupport::writeFile(items, "{not json"); },
         "[TextExpansion] Failed to load: "},
        {"two items",
         [&] {
             QFile::remove(items);
             TextExpansionService writer(items);
             writer.addItem("sig", "Best regards", std::nullopt);
             writer.addItem("addr", "1 Main St", std::nullopt);
         },
         "[TextExpansion] Loaded 2 items from file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const QString log = launchLog();
        ASSERT_FALSE(log.isEmpty());
        EXPECT_GT(log.indexOf(c.line), log.indexOf("[App] Ormil launching..."))
            << log.toStdString();
    }
}

// With only the plain settings copy of the tokens (no secret service on the
// test's bus), making the account at the launch logs what the token storage
// found; those lines follow the launch's first line.
TEST(LaunchLog, TokenStorageLinesSurviveTheStart) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
    DevService service;
    service.exportBases();
    const auto tokens =
        service.createSignedInAccount({{"email", "log@ormil.test"}, {"password", "log-pw"}});
    {
        SettingsStore stored(SettingsStore::defaultFilePath());
        stored.setMany({{"ormil_auth_fallback_access_token", tokens.access},
                        {"ormil_auth_fallback_refresh_token", tokens.refresh},
                        {"hasSeenOnboarding", true},
                        {"firstLaunchDefaultsSet", true}});
        ASSERT_TRUE(stored.flush());
    }
    const QString log = launchLog();
    const qsizetype first = log.indexOf("[App] Ormil launching...");
    ASSERT_GE(first, 0) << log.toStdString();
    for (const char* line :
         {"[Auth] Токен 'access_token': статус -25291 — оставляем как есть",
          "[Auth] Токен 'refresh_token': статус -25291 — оставляем как есть",
          "[Auth] Keychain read for 'access_token' returned -25291; restored from fallback"})
        EXPECT_GT(log.indexOf(QString::fromUtf8(line)), first) << line << "\n" << log.toStdString();
}

}  // namespace
