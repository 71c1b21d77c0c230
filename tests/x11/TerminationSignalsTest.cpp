// A logout, `kill`, a service manager's stop and Ctrl+C end the real
// executable as its Quit does: the change made just before the signal
// reaches the settings file, so the next launch has it.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <iostream>

#include "AppProcessTest.h"
#include "platform/SettingsStore.h"
#include "records/RetryQueueService.h"
#include "support/DevService.h"

namespace {

QJsonObject settingsOnDisk() {
    return QJsonDocument::fromJson(testsupport::readFile(SettingsStore::defaultFilePath()))
        .object();
}

class SignalledApp : public ::testing::TestWithParam<int> {};

// What the stand-in received at `path` and holds now, for a failure's message.
std::string exchangesOf(const DevService& service, const QString& path) {
    QStringList seen;
    for (const auto& r : service.requests(path)) seen << QString::fromLatin1(r.method);
    return QStringLiteral("%1 received: %2; in flight: %3\n")
        .arg(path, seen.join(' '))
        .arg(service.inFlight())
        .toStdString();
}

// The launch has decided what to show first: what comes before is done.
bool launchDecided(const QString& log) {
    return log.contains("[App] Не авторизован") || log.contains("[App] Первый запуск") ||
           log.contains("[App] Открываем главное окно");
}

QString signalName(int signal) {
    return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
}

// Sends `signal` to the application and waits until it says it quits.
void signalAndWaitForTheQuit(QProcess& app, int signal) {
    const QString said = "[App] " + signalName(signal) + " received — quitting";
    ASSERT_TRUE(testsupport::signalProcess(app, signal));
    ASSERT_TRUE(testsupport::waitUntil([&] { return apptest::logText().contains(said); }))
        << apptest::logText().right(3000).toStdString();
}

// A signed-in application whose pull of the account's settings the service
// holds: the pull at the end of the sign-in, which a worker waits for.
void launchWithTheSettingsPullHeld(DevService& service, std::unique_ptr<QProcess>& app) {
    service.hold("/sync/settings");
    ASSERT_NO_FATAL_FAILURE(apptest::launchSignedIn(service, "held@ormil.test", app));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return service.inFlight() == 1 && service.requests("/sync/settings").size() == 1; },
        30000))
        << apptest::logText().right(3000).toStdString();
}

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
    ASSERT_TRUE(testsupport::signalProcess(*app, GetParam()));
    service.release();
    ASSERT_TRUE(app->waitForFinished(20000));
    link->waitForFinished(10000);
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
    EXPECT_TRUE(
        apptest::logText().contains("[App] " + signalName(GetParam()) + " received — quitting"));

    const QJsonObject saved = settingsOnDisk();
    EXPECT_FALSE(saved.value("ormil_auth_fallback_access_token").toString().isEmpty());
    EXPECT_FALSE(saved.value("ormil_auth_fallback_refresh_token").toString().isEmpty());

    // The next launch starts signed in: no sign-in window (the first
    // launch's log, signed out, goes first).
    QFile::remove(apptest::logPath());
    app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([] { return launchDecided(apptest::logText()); }, 30000));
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
    ASSERT_TRUE(testsupport::signalProcess(*app, SIGTERM));
    EXPECT_TRUE(app->waitForFinished(30000)) << "the quit waited for the held request";
    service.release();
    apptest::stop(*app);
}

// SIGTERM while the settings pull is held, answered during the quit or
// never: the quit ends normally in bounded time, whatever the workers of the
// exchange were doing (none goes on while the process ends). The pull at
// the end of the sign-in, then at a few launches: the end of a process
// racing a worker does not show every time.
class SignalledAppPulling : public ::testing::TestWithParam<bool> {};

TEST_P(SignalledAppPulling, TheQuitEndsNormallyWhetherThePullIsAnsweredOrNot) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
    const bool answered = GetParam();
    DevService service;
    std::unique_ptr<QProcess> app;
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        if (run == 0) {
            ASSERT_NO_FATAL_FAILURE(launchWithTheSettingsPullHeld(service, app));
        } else {
            service.hold("/sync/settings");
            app = apptest::launch();
            ASSERT_TRUE(testsupport::waitUntil(
                [&] {
                    return service.inFlight() == 1 &&
                           service.requests("/sync/settings").size() == run + 1;
                },
                30000))
                << exchangesOf(service, "/sync/settings") << apptest::logText().right(3000).toStdString();
        }
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ASSERT_NO_FATAL_FAILURE(signalAndWaitForTheQuit(*app, SIGTERM));
        if (answered) service.release();
        ASSERT_TRUE(app->waitForFinished(30000)) << "the quit did not end";
        std::cout << "[ quit     ] " << (answered ? "answered" : "unanswered")
                  << " pull: signal to exit " << sinceSignal.elapsed() << " ms\n";
        EXPECT_EQ(app->exitStatus(), QProcess::NormalExit)
            << apptest::logText().right(3000).toStdString();
        EXPECT_EQ(app->exitCode(), 0);
        service.release();
        QFile::remove(apptest::logPath());
    }
}

INSTANTIATE_TEST_SUITE_P(Pull, SignalledAppPulling, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Answered" : "Unanswered");
                         });

// A second termination signal, of whichever kind, ends the process at once
// while the quit the first one asked for waits for the held pull: the
// process dies by that signal, not at the end of the quit.
struct SignalPair {
    int first;
    int second;
};

void PrintTo(const SignalPair& pair, std::ostream* out) {
    *out << signalName(pair.first).toStdString() << " then "
         << signalName(pair.second).toStdString();
}

class SecondSignal : public ::testing::TestWithParam<SignalPair> {};

TEST_P(SecondSignal, EndsAQuitThatIsStillWaiting) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
    DevService service;
    std::unique_ptr<QProcess> app;
    ASSERT_NO_FATAL_FAILURE(launchWithTheSettingsPullHeld(service, app));
    ASSERT_NO_FATAL_FAILURE(signalAndWaitForTheQuit(*app, GetParam().first));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    ASSERT_TRUE(testsupport::signalProcess(*app, GetParam().second));
    ASSERT_TRUE(app->waitForFinished(30000));
    std::cout << "[ quit     ] second signal to exit " << sinceSecond.elapsed() << " ms\n";
    EXPECT_EQ(app->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(app->exitCode(), GetParam().second)
        << "not ended by the second signal: " << apptest::logText().right(2000).toStdString();
    service.release();
}

INSTANTIATE_TEST_SUITE_P(Pairs, SecondSignal,
                         ::testing::Values(SignalPair{SIGTERM, SIGINT}, SignalPair{SIGTERM, SIGHUP},
                                           SignalPair{SIGINT, SIGTERM}, SignalPair{SIGHUP, SIGINT},
                                           SignalPair{SIGTERM, SIGTERM}),
                         [](const ::testing::TestParamInfo<SignalPair>& info) {
                             return signalName(info.param.first).mid(3).toStdString() + "Then" +
                                    signalName(info.param.second).mid(3).toStdString();
                         });

// A kill during a whole-file write leaves the new content under a hidden
// temporary name beside the file (the settings' copy holds the tokens). The
// next launch removes those of the files it writes so, and nothing else: not
// another file's, not a name of another pattern, not a link of that name
// (nor what it points to).
TEST(UnfinishedWrites, TheNextLaunchRemovesThemAndNothingElse) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
    const QString config = QFileInfo(SettingsStore::defaultFilePath()).path();
    const QString queue = RetryQueueService::defaultStorageDir();
    const QString autostart =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart";
    const QString outside = testsupport::root() + "/outside.json";
    testsupport::writeFile(outside, "not the application's");
    const struct {
        QString path;
        bool removed;
    } planted[] = {
        {config + "/.settings.json.ormil-write-Ab12Cd", true},
        {queue + "/.failed_queue.json.ormil-write-Qw12Er", true},
        {autostart + "/.ormil.desktop.ormil-write-Qw12Er", true},
        {config + "/.notes.json.ormil-write-Ab12Cd", false},
        {autostart + "/.other.desktop.ormil-write-Qw12Er", false},
        {config + "/.settings.json.backup", false},
    };
    for (const auto& file : planted) {
        QDir().mkpath(QFileInfo(file.path).path());
        testsupport::writeFile(file.path, R"({"ormil_auth_fallback_access_token": "secret"})");
    }
    const QString link = config + "/.settings.json.ormil-write-Lnk123";
    ASSERT_TRUE(QFile::link(outside, link));

    auto app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([] { return launchDecided(apptest::logText()); }, 30000))
        << apptest::logText().right(3000).toStdString();
    for (const auto& file : planted)
        EXPECT_EQ(QFileInfo::exists(file.path), !file.removed) << file.path.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::readFile(outside), "not the application's");
    apptest::stop(*app);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledApp, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return signalName(info.param).mid(3).toStdString();
                         });
