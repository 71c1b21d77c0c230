// An installed bundle updates itself: an old installation runs, the stand-in
// publishes a newer archive holding the real application, the user accepts,
// and the new bundle ends up installed and running, the old process gone,
// the work folder removed, and the new copy reports the completed update.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <cerrno>
#include <iostream>

#include "../app/UpdateTestKit.h"
#include "AppProcessTest.h"
#include "core/L10n.h"
#include "platform/PrivateFiles.h"
#include "service/ErrorReportService.h"

using namespace updatetest;

TEST(UpdateEndToEnd, InstalledBundleUpdatesItself) {
    DevService stand;
    stand.exportBases();
    const QString opt = testsupport::root() + "/home/.local/opt";
    const QString installed = opt + "/Ormil";

    // The old installation: a program that runs until it is ended.
    makeBundle(installed, "#!/bin/sh\nexec sleep 600\n");
    QProcess old;
    old.start(installed + "/bin/ormil");
    ASSERT_TRUE(old.waitForStarted());

    // The new release: the application this build made, as a bundle.
    const QString staging = testsupport::root() + "/release";
    apptest::installCopy(staging + "/Ormil");
    const QByteArray archive = zipOf(staging, {"Ormil"});
    publish(stand, "/__control/updates/archive?name=ormil-1.0.0.zip", archive);
    const UpdateManifest manifest =
        manifestFor(ORMIL_VERSION, archive, stand.url("/updates/archive?name=ormil-1.0.0.zip"));
    publish(stand, "/__control/updates/manifest?path=/ORMIL-linux/manifest.json",
            manifest.encode());

    // The running copy's updater: it believes it is 0.9 and that the old
    // process is itself.
    Rig rig("0.9");
    rig.settings = std::make_unique<SettingsStore>(SettingsStore::defaultFilePath());
    rig.collaborators.settings = rig.settings.get();
    rig.collaborators.manifestURLs = UpdateService::manifestMirrors();
    rig.collaborators.installedPath = installed;
    rig.collaborators.tempDir = testsupport::root() + "/tmp";
    rig.collaborators.pid = old.processId();
    rig.collaborators.terminate = [&] {
        ++rig.terminations;
        testsupport::signalProcess(old, SIGTERM);
    };
    // Whatever happens, the new copy does not outlive the test.
    auto stopNewCopy = qScopeGuard([&] {
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
            if (QFileInfo("/proc/" + entry + "/exe").symLinkTarget() == installed + "/bin/ormil")
                testsupport::signalProcess(entry.toLongLong(), SIGTERM);
        }
    });
    rig.presenter.accept = true;
    rig.check(false);
    ASSERT_EQ(rig.presenter.offers.size(), 1);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return rig.terminations > 0 || !rig.presenter.errors.isEmpty(); }, 60000));
    ASSERT_TRUE(rig.presenter.errors.isEmpty()) << rig.presenter.errors.join(";").toStdString();
    EXPECT_EQ(rig.codes(), QStringList{"apply_started"});
    // It may have ended already while the wait above ran the event loop.
    ASSERT_TRUE(old.state() == QProcess::NotRunning || old.waitForFinished(20000));

    // The new copy runs from the installation and reports at its first start.
    qint64 pid = 0;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (pid = apptest::runningPid()) != 0; }, 60000));
    EXPECT_EQ(QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget(),
              installed + "/bin/ormil");
    const QString queue = ErrorReportService::defaultQueueFile();
    auto reported = [&] {
        if (testsupport::readFile(queue).contains("update_completed")) return true;
        for (const auto& r : stand.requests("/client-events/errors"))
            if (r.body.contains("update_completed")) return true;
        return false;
    };
    EXPECT_TRUE(testsupport::waitUntil(reported, 60000));
    // The new copy writes its settings once a burst of changes settles.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        rig.settings->reload();
        return !rig.settings->contains(UpdateService::pendingUpdateKey);
    }));
    EXPECT_EQ(testsupport::readFile(installed + "/bin/ormil").size(),
              QFileInfo(ORMIL_BINARY_PATH).size());
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return !QFileInfo::exists(rig.service().updateFolder()) &&
               !QFileInfo::exists(rig.service().scriptPath());
    }));
    EXPECT_EQ(QDir(opt).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Ormil"});
}

// A quit while the update is offered, once the user accepted it and the
// archive is on its way, or while it is unpacked (slowly): it ends at once,
// with no alert (the process would wait for its OK) and no failure
// reported; a download or an unpacking it cut short leaves no work folder
// behind, nor unzip running, and the next launch checks for the update
// again.
enum class Moment { offered, downloading, unpacking };

const char* nameOf(Moment moment) {
    switch (moment) {
        case Moment::offered:
            return "Offered";
        case Moment::downloading:
            return "Downloading";
        case Moment::unpacking:
            return "Unpacking";
    }
    return "";
}

void PrintTo(Moment moment, std::ostream* out) {
    *out << nameOf(moment);
}

class UpdateQuit : public ::testing::TestWithParam<Moment> {};

TEST_P(UpdateQuit, EndsWithoutAnAlertAndLeavesNothing) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
    const Moment moment = GetParam();
    const bool accepted = moment != Moment::offered;
    DevService stand;
    stand.exportBases();
    const QByteArray archive(4 << 20, 'a');
    publish(stand, "/__control/updates/archive?name=ormil-99.0.0.zip", archive);
    const QString manifestPath = "/ORMIL-linux/manifest.json";
    publish(stand, "/__control/updates/manifest?path=" + manifestPath,
            manifestFor("99.0.0", archive, stand.url("/updates/archive?name=ormil-99.0.0.zip"))
                .encode());
    if (moment != Moment::unpacking) stand.hold("/updates/archive");
    // The application's unzip, on a slow disk: unpacks a part, gives its
    // process id and keeps on.
    const QString bin = testsupport::root() + "/slow-bin";
    QDir().mkpath(bin);
    testsupport::writeFile(bin + "/unzip",
                           "#!/bin/sh\n"
                           "mkdir -p \"$4/Ormil/bin\" && echo part > \"$4/Ormil/bin/ormil\"\n"
                           "echo $$ > \"$0.pid.new\" && mv \"$0.pid.new\" \"$0.pid\"\n"
                           "exec sleep 600\n");
    QFile::setPermissions(bin + "/unzip", QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ":" + path);
    auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

    auto app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    // The alert comes with the check, a few seconds after the launch; its
    // default button updates.
    const QString alert = "^" + L10n::updateAvailableTitle() + " 99.0.0$";
    ASSERT_TRUE(testsupport::waitUntil([&] { return apptest::windowShown(alert); }, 30000))
        << apptest::logText().right(3000).toStdString();
    const QDir temp(PrivateFiles::temporaryDirectory());
    qint64 unzip = 0;
    if (accepted) {
        const QString window =
            QString::fromUtf8(testsupport::runProgram(
                                  "xdotool", {"search", "--onlyvisible", "--name", alert}))
                .trimmed();
        int exitCode = -1;
        testsupport::runProgram("xdotool", {"windowfocus", "--sync", window}, &exitCode);
        testsupport::runProgram("xdotool", {"key", "Return"}, &exitCode);
    }
    if (moment == Moment::downloading) {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return stand.inFlight() == 1 && stand.requests("/updates/archive").size() == 1;
            },
            30000))
            << apptest::logText().right(3000).toStdString();
    }
    if (moment == Moment::unpacking) {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                unzip = testsupport::readFile(bin + "/unzip.pid").trimmed().toLongLong();
                return unzip > 0;
            },
            60000))
            << apptest::logText().right(3000).toStdString();
    }
    auto noLeftover = qScopeGuard([unzip] {
        if (unzip > 0) testsupport::signalProcess(unzip, SIGKILL);
    });
    if (accepted) {
        ASSERT_EQ(temp.entryList({"update-*"}, QDir::Dirs).size(), 1);
    }

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ASSERT_TRUE(testsupport::signalProcess(*app, SIGTERM));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->state() == QProcess::NotRunning; },
                                       20000))
        << "the quit waits; the log ends:\n"
        << apptest::logText().right(3000).toStdString();
    std::cout << "[ quit     ] " << nameOf(moment) << ": signal to exit "
              << sinceSignal.elapsed() << " ms\n";
    stand.release();
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
    const QString log = apptest::logText();
    EXPECT_EQ(log.contains("[Update] The download of 99.0.0 was stopped by the quit"),
              moment == Moment::downloading)
        << log.right(3000).toStdString();
    EXPECT_EQ(log.contains("[Update] The unpacking of 99.0.0 was stopped by the quit"),
              moment == Moment::unpacking)
        << log.right(3000).toStdString();
    EXPECT_FALSE(log.contains("Background work still running"));
    EXPECT_EQ(stand.requests("/updates/archive").size(), accepted ? 1 : 0);
    EXPECT_TRUE(temp.entryList({"update-*"}, QDir::Dirs).isEmpty())
        << temp.entryList().join(", ").toStdString();
    if (unzip > 0) {
        // Ended with the quit: no such process any more.
        errno = 0;
        EXPECT_EQ(::kill(pid_t(unzip), 0), -1);
        EXPECT_EQ(errno, ESRCH);
        if (errno == ESRCH) noLeftover.dismiss();
    }
    // Not a failed update: nothing is reported, now or by the next launch.
    EXPECT_FALSE(testsupport::readFile(ErrorReportService::defaultQueueFile()).contains("update"));
    for (const auto& r : stand.requests("/client-events/errors"))
        EXPECT_FALSE(r.body.contains("\"update\"")) << r.body.toStdString();

    // The next launch asks again.
    const qsizetype checks = stand.requests(manifestPath).size();
    app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return stand.requests(manifestPath).size() > checks; }, 30000));
    EXPECT_TRUE(testsupport::waitUntil([&] { return apptest::windowShown(alert); }, 30000));
    apptest::stop(*app);
}

INSTANTIATE_TEST_SUITE_P(Moments, UpdateQuit,
                         ::testing::Values(Moment::offered, Moment::downloading,
                                           Moment::unpacking),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                             return std::string(nameOf(info.param));
                         });
