// One copy of the real executable per user, whatever the running copy does:
// what the launch front answers by itself, a copy stopped with SIGSTOP while
// a desktop's key keeps sending commands, and a plain launch that finds it so.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <iostream>
#include <optional>

#include "AppProcessTest.h"
#include "audio/OggOpusTestKit.h"
#include "support/DevService.h"
#include "support/VirtualMic.h"
// X11 headers (through AppInput.h) last: their macros clash with Qt and gtest.
#include "AppInput.h"

namespace {

const QString kScripted = QStringLiteral("Words of the one dictation");

// How many processes this test started run this build's executable: those
// with this test's HOME, whatever copies the user or other tests run beside.
int runningCopies() {
    const QString exe = QFileInfo(QStringLiteral(ORMIL_BINARY_PATH)).canonicalFilePath();
    const QByteArray home = "HOME=" + qgetenv("HOME");
    int count = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        if (pid.toLongLong() <= 0) continue;
        const QString target = QFile::symLinkTarget("/proc/" + pid + "/exe");
        if (target != exe) continue;
        QFile environ("/proc/" + pid + "/environ");
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(home))
            ++count;
    }
    return count;
}

// Whether a launch holds the start lock (a copy is starting).
bool startLockHeld() {
    const QByteArray path = QFile::encodeName(SingleInstance::defaultSocketPath() + ".lock");
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

struct FrontRun {
    bool ended = false;
    int status = -1;
    QString out, err;
};

// The environment of a launch from a shell of this user that was given
// `runtime` as its runtime folder (empty: none), with the same home folder.
QProcessEnvironment shellWithRuntime(const QString& runtime) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORMIL_DEBUG_LOG"), apptest::logPath());
    if (runtime.isEmpty()) {
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    } else {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }
    return environment;
}

// What a launch finds of the display: this test's own, none at all (a
// console), or one that names a server nobody runs (a remote shell that has
// ended, a headless run that is over).
enum class Display { own, none, deadX, deadRemoteX, deadWayland, deadXWithWayland };

// Runs the executable as a desktop's key binding or a terminal does, and
// waits for it to end (this test's event loop running meanwhile).
// `environment`: another shell's (this test's own when not given).
FrontRun runFront(const QStringList& args, Display display = Display::own,
                  std::optional<QProcessEnvironment> environment = std::nullopt) {
    QProcess p;
    if (!environment) environment = shellWithRuntime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (display != Display::own) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment->remove(QString::fromLatin1(name));
    }
    // Display numbers and names no server of this machine takes.
    if (display == Display::deadX || display == Display::deadXWithWayland)
        environment->insert("DISPLAY", ":97");
    if (display == Display::deadRemoteX) environment->insert("DISPLAY", "localhost:97.0");
    if (display == Display::deadWayland || display == Display::deadXWithWayland)
        environment->insert("WAYLAND_DISPLAY", "wayland-ormil-test-none");
    p.setProcessEnvironment(*environment);
    p.start(QStringLiteral(ORMIL_BINARY_PATH), args);
    FrontRun run;
    if (!p.waitForStarted()) return run;
    run.ended = testsupport::waitUntil([&] { return p.state() == QProcess::NotRunning; }, 30000);
    if (!run.ended) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

TEST(SingleCopy, FrontAnswersCommandLinesWithoutStartingOrmil) {
    const QString usageStart = QStringLiteral("Usage: ormil [COMMAND | ormil://LINK]\n");
    const QString version = QStringLiteral("Ormil " ORMIL_VERSION "\n");
    struct Case {
        QStringList args;
        int status;
        QString out;  // the start of stdout
        QString err;  // all of stderr
        Display display = Display::own;
    };
    const QString noSession = QStringLiteral(
        "Ormil: there is no graphical session to run in (no display server answers at DISPLAY "
        "or WAYLAND_DISPLAY)\n");
    constexpr Display none = Display::none;
    const Case cases[] = {
        {{"--help"}, 0, usageStart, ""},
        {{"-h"}, 0, usageStart, ""},
        {{"--start-dictation", "--help"}, 0, usageStart, ""},
        {{"--version"}, 0, version, ""},
        {{"ormil://auth?token=t", "--version"}, 0, version, ""},
        {{"--stop-dictaton"}, 2, "",
         "Ormil: unknown option --stop-dictaton (ormil --help lists the commands)\n"},
        {{"--start-dictation", "-x"}, 2, "",
         "Ormil: unknown option -x (ormil --help lists the commands)\n"},
        {{"ormil://auth?token=t", "--start-dictation=now"}, 2, "",
         "Ormil: unknown option --start-dictation=now (ormil --help lists the commands)\n"},
        // No copy runs: a stop has nothing to stop and starts nothing.
        {{"--stop-dictation"}, 0, "", "Ormil: not running, nothing to stop (--stop-dictation)\n"},
        {{"--stop-translation"}, 0, "",
         "Ormil: not running, nothing to stop (--stop-translation)\n"},
        // Without a display: what needs no window is answered as anywhere,
        // and what would start Ormil says why it cannot.
        {{}, 1, "", noSession, none},
        {{"--start-dictation"}, 1, "", noSession, none},
        {{"ormil://auth?token=t"}, 1, "", noSession, none},
        {{"--help"}, 0, usageStart, "", none},
        {{"--version"}, 0, version, "", none},
        {{"--stop-dictaton"}, 2, "",
         "Ormil: unknown option --stop-dictaton (ormil --help lists the commands)\n", none},
        {{"--stop-dictation"}, 0, "", "Ormil: not running, nothing to stop (--stop-dictation)\n",
         none},
        // A display named where no server runs is no display either: the
        // same line, before the toolkit would end the process by abort().
        {{}, 1, "", noSession, Display::deadX},
        {{"--toggle-dictation"}, 1, "", noSession, Display::deadX},
        {{"--start-translation"}, 1, "", noSession, Display::deadRemoteX},
        {{"ormil://auth?token=t"}, 1, "", noSession, Display::deadRemoteX},
        {{}, 1, "", noSession, Display::deadWayland},
        {{"--toggle-dictation"}, 1, "", noSession, Display::deadWayland},
        {{"--toggle-dictation"}, 1, "", noSession, Display::deadXWithWayland},
        {{"--version"}, 0, version, "", Display::deadX},
    };
    for (const Case& c : cases) {
        const std::string label = c.args.join(' ').toStdString() + " (display " +
                                  std::to_string(int(c.display)) + ")";
        const FrontRun run = runFront(c.args, c.display);
        ASSERT_TRUE(run.ended) << label;
        EXPECT_EQ(run.status, c.status) << label;
        EXPECT_EQ(run.out.left(c.out.size()), c.out) << label;
        EXPECT_EQ(run.out.isEmpty(), c.out.isEmpty()) << label;
        EXPECT_EQ(run.err, c.err) << label;
        EXPECT_EQ(runningCopies(), 0) << label;
        EXPECT_EQ(apptest::runningPid(), 0) << label;
        // Nothing is left behind, not even the start lock's file.
        EXPECT_FALSE(QFileInfo::exists(SingleInstance::defaultSocketPath() + ".lock")) << label;
    }
    // The usage names every command.
    const QString usage = runFront({"--help"}).out;
    for (const char* command : {"--start-dictation", "--stop-dictation", "--toggle-dictation",
                                "--start-translation", "--stop-translation",
                                "--toggle-translation", "--version"})
        EXPECT_TRUE(usage.contains(command)) << command;

    // In the interface language the user chose.
    SettingsStore::shared().set("interfaceLanguage", "uk");
    SettingsStore::shared().flush();
    EXPECT_EQ(runFront({"--stop-dictaton"}).err,
              "Ormil: невідомий параметр --stop-dictaton (список команд: ormil --help)\n");
    EXPECT_TRUE(runFront({"-h"}).out.startsWith("Використання: ormil"));
    for (const Display display : {Display::none, Display::deadX}) {
        const FrontRun withoutDisplay = runFront({}, display);
        EXPECT_EQ(withoutDisplay.status, 1);
        EXPECT_EQ(withoutDisplay.err,
                  "Ormil: немає графічного сеансу, у якому можна працювати (за DISPLAY і "
                  "WAYLAND_DISPLAY не відповідає жоден сервер дисплея)\n");
    }
}

class StoppedCopy : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::hasDisplay() || !testsupport::hasPulse())
            GTEST_SKIP() << "no test display or sound server";
    }
    void TearDown() override {
        if (app) testsupport::signalProcess(*app, SIGCONT);
        if (app) apptest::stop(*app);
        if (later) apptest::stop(*later);
    }
    std::unique_ptr<QProcess> app, later;
};

// A copy stopped mid-dictation (SIGSTOP, as a copy whose main thread is busy
// for seconds looks from outside): a start gives up in bounded time without
// becoming a copy; a stop waits for the copy, reaches it once it runs again
// and ends the recording at the moment it was issued, so that what the
// microphone heard after it is not sent; the dictation is pasted once.
TEST_F(StoppedCopy, AStopWaitsForTheCopyAndEndsTheRecordingAtItsMoment) {
    DevService service;
    ASSERT_NO_FATAL_FAILURE(apptest::launchSignedIn(service, "stopped@ormil.test", app));
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return apptest::logText().contains("[App] Hotkey service initialized"); }));
    ASSERT_TRUE(testsupport::waitUntil([] { return apptest::windowShown("^Ormil$"); }));
    QLineEdit target;
    target.setWindowTitle("dictation target");
    target.show();
    target.activateWindow();
    target.setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return target.hasFocus(); }));
    service.queue("/transcribe", apptest::transcript(kScripted));

    const pid_t running = pid_t(app->processId());
    QElapsedTimer sinceStart;
    double stopIssuedAt = 0, stoppedFor = 0;
    QProcess stop;
    apptest::dictateWith(
        [&] {
            sinceStart.start();
            apptest::handOver("--start-dictation");
        },
        [&] {
            ASSERT_TRUE(testsupport::signalProcess(running, SIGSTOP));
            QElapsedTimer startWaited;
            startWaited.start();
            const FrontRun start = runFront({"--start-dictation"});
            std::cout << "measured: a start gave up on the stopped copy after "
                      << startWaited.elapsed() << " ms\n";
            ASSERT_TRUE(start.ended);
            EXPECT_EQ(start.status, 1);
            EXPECT_EQ(start.err,
                      "Ormil: the running copy did not answer within 3 s; --start-dictation "
                      "was not carried out\n");
            EXPECT_EQ(runningCopies(), 1);

            stopIssuedAt = sinceStart.elapsed() / 1000.0;
            stop.start(QStringLiteral(ORMIL_BINARY_PATH), {"--stop-dictation"});
            ASSERT_TRUE(stop.waitForStarted());
            // The user goes on speaking after the release; the copy stays
            // stopped all along, and the stop waits for it meanwhile.
            QElapsedTimer frozen;
            frozen.start();
            VirtualMic::play(VirtualMic::speech("these words come after the key was let go, "
                                                "and they must never be pasted anywhere"));
            EXPECT_EQ(stop.state(), QProcess::Running) << "the stop gave up on a live copy";
            stoppedFor = frozen.elapsed() / 1000.0;
            ASSERT_TRUE(testsupport::signalProcess(running, SIGCONT));
        },
        VirtualMic::speech("testing one two three") + VirtualMic::silence(0.5));
    QElapsedTimer sinceResumed;
    sinceResumed.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return stop.state() == QProcess::NotRunning; }, 30000));
    std::cout << "measured: the stop ended " << sinceResumed.elapsed()
              << " ms after the copy ran again\n";
    EXPECT_EQ(stop.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(stop.exitCode(), 0);
    EXPECT_EQ(stop.readAllStandardError(), "");

    EXPECT_TRUE(testsupport::waitUntil([&] { return target.text() == kScripted + " "; }, 30000))
        << target.text().toStdString() << "\nthe application's log ends:\n"
        << apptest::logText().right(4000).toStdString();
    const auto uploads = service.requests("/transcribe");
    ASSERT_EQ(uploads.size(), 1);
    const oggkit::Decoded audio = oggkit::decode(uploads.first().formFile("audio"));
    ASSERT_EQ(audio.error, 0);
    const double sent = double(audio.declared) / 48000.0;
    std::cout << "measured: stop issued " << stopIssuedAt << " s after the start, copy stopped for "
              << stoppedFor << " s after it, " << sent << " s of audio sent\n";
    // What was recorded up to the stop, never the speech of the seconds after.
    EXPECT_LT(sent, stopIssuedAt + 1.0) << apptest::logText().right(4000).toStdString();
    EXPECT_GT(stoppedFor, 4.0);
    EXPECT_EQ(runningCopies(), 1);
    EXPECT_EQ(apptest::runningPid(), app->processId());
    EXPECT_EQ(target.text(), kScripted + " ");
}

// A key bound to start and stop pressed briefly with no copy running: the
// stop comes while the start's copy is still starting (held there by a
// SIGSTOP) and reaches it once it answers, instead of finding nobody.
TEST_F(StoppedCopy, StopRightAfterAStartReachesTheStartingCopy) {
    app = apptest::launch(QStringLiteral(ORMIL_BINARY_PATH), {"--start-dictation"});
    ASSERT_TRUE(app->waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return startLockHeld() || apptest::runningPid() == app->processId(); }));
    ASSERT_TRUE(testsupport::signalProcess(*app, SIGSTOP));
    QProcess stop;
    stop.start(QStringLiteral(ORMIL_BINARY_PATH), {"--stop-dictation"});
    ASSERT_TRUE(stop.waitForStarted());
    ASSERT_TRUE(testsupport::signalProcess(*app, SIGCONT));
    ASSERT_TRUE(testsupport::waitUntil([&] { return stop.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(stop.exitCode(), 0);
    EXPECT_EQ(stop.readAllStandardError(), "");
    EXPECT_TRUE(testsupport::waitUntil([] {
        return apptest::logText().contains("[Hotkey] Command --stop-dictation (recording=");
    })) << apptest::logText().toStdString();
    EXPECT_EQ(runningCopies(), 1);
    EXPECT_EQ(apptest::runningPid(), app->processId());
}

// A toggle given to an idle copy that is stopped (as a copy whose main
// thread is busy for seconds looks from outside) waits for it without
// holding the start lock, and is not carried out once it comes later than a
// start may: the copy refuses it and the launch says so. A toggle waiting on
// a stopped copy that the user then kills does not become a copy recording
// tens of seconds after its key either.
TEST_F(StoppedCopy, ALateToggleNeverTurnsTheMicrophoneOn) {
    app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return apptest::runningPid() == app->processId(); }));
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return apptest::logText().contains("[App] Hotkey service initialized"); }));
    const QString lateLine = QStringLiteral(
        "s after it was given and was not carried out; the microphone stays off\n");
    // A toggle given while the copy is stopped, past the start's bound of
    // 3 s by the steady clock itself, then `end` (the copy runs again, or
    // is killed): the launch says the start was not carried out.
    const auto lateToggle = [&](int endSignal) {
        ASSERT_TRUE(testsupport::signalProcess(*app, SIGSTOP));
        QProcess toggle;
        toggle.start(QStringLiteral(ORMIL_BINARY_PATH), {"--toggle-dictation"});
        ASSERT_TRUE(toggle.waitForStarted());
        QElapsedTimer since;
        since.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return since.elapsed() > 4000; }, 30000));
        EXPECT_EQ(toggle.state(), QProcess::Running) << "the toggle gave up on a live copy";
        EXPECT_FALSE(startLockHeld()) << "a waiting toggle holds the start lock";
        ASSERT_TRUE(testsupport::signalProcess(*app, endSignal));
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return toggle.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(toggle.exitCode(), 1);
        const QString said = QString::fromUtf8(toggle.readAllStandardError());
        EXPECT_TRUE(said.startsWith("Ormil: --toggle-dictation came ") && said.endsWith(lateLine))
            << said.toStdString();
    };

    lateToggle(SIGCONT);
    const QString log = apptest::logText();
    EXPECT_TRUE(log.contains("[App] Hand-over refused: --toggle-dictation would start a "
                             "recording late; the microphone stays off"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("[Hotkey] PRESSED")) << log.toStdString();
    // The copy goes on taking commands as they come.
    EXPECT_EQ(apptest::runningPid(), app->processId());

    lateToggle(SIGKILL);
    EXPECT_EQ(runningCopies(), 0);
    EXPECT_EQ(apptest::runningPid(), 0);
}

// A plain launch that finds the copy stopped asks it to quit (waking it so
// that it can), and takes its place once it is gone; the log says so.
TEST_F(StoppedCopy, PlainLaunchEndsItAndTakesItsPlace) {
    app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return apptest::runningPid() == app->processId(); }));
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return apptest::logText().contains("[App] Hotkey service initialized"); }));
    const qint64 stopped = app->processId();
    ASSERT_TRUE(testsupport::signalProcess(stopped, SIGSTOP));

    later = apptest::launch();
    ASSERT_TRUE(later->waitForStarted());
    // It quits by itself, as asked: no force.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->state() == QProcess::NotRunning; }, 60000))
        << apptest::logText().toStdString();
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return apptest::runningPid() == later->processId(); }, 60000));
    EXPECT_EQ(runningCopies(), 1);
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return apptest::logText().contains("[App] Hotkey service initialized"); }));
    const QString log = apptest::logText();
    EXPECT_TRUE(log.contains("[App] Running instance did not answer")) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[App] Asking the silent instance pid=%1 to quit")
                                 .arg(stopped)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[App] Instance pid=%1 quit after ").arg(stopped)))
        << log.toStdString();
}

// --- One copy per home folder: launches from another shell, which gave them
// another runtime folder or none (the socket's folder), as the README's
// second shell of a headless run.

int countOf(const QString& text, const QString& part) {
    return int(text.count(part));
}

std::unique_ptr<QProcess> launchFromShell(const QString& runtime) {
    SettingsStore::shared().flush();
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->setProcessEnvironment(shellWithRuntime(runtime));
    p->start(QStringLiteral(ORMIL_BINARY_PATH), {});
    return p;
}

using HomeCopyFromAnotherShell = StoppedCopy;

// Commands and a plain launch from another shell reach the running copy of
// their home folder: each is carried out there and no second copy starts.
TEST_F(HomeCopyFromAnotherShell, CommandsAndPlainLaunchesReachTheRunningCopy) {
    app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return apptest::runningPid() == app->processId(); }));
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return apptest::logText().contains("[App] Hotkey service initialized"); }));
    const QString toggled = QStringLiteral("[Hotkey] Command --toggle-dictation (");
    const QString stopped = QStringLiteral("[Hotkey] Command --stop-dictation (");
    for (const QString& runtime : {testsupport::root() + "/other-run", QString()}) {
        SCOPED_TRACE(runtime.isEmpty() ? "no runtime folder" : "another runtime folder");
        const int toggles = countOf(apptest::logText(), toggled);
        for (const QStringList& args : {QStringList{"--toggle-dictation"},
                                        QStringList{"--toggle-dictation"},
                                        QStringList{"--stop-dictation"}, QStringList{}}) {
            const FrontRun run = runFront(args, Display::own, shellWithRuntime(runtime));
            ASSERT_TRUE(run.ended) << args.join(' ').toStdString();
            EXPECT_EQ(run.status, 0) << args.join(' ').toStdString();
            // Qt's own note on the missing runtime folder aside, nothing is said.
            const QStringList said = run.err.split('\n', Qt::SkipEmptyParts)
                                         .filter(QRegularExpression("^(?!QStandardPaths: )"));
            EXPECT_TRUE(said.isEmpty()) << args.join(' ').toStdString() << ": "
                                        << run.err.toStdString();
        }
        EXPECT_TRUE(testsupport::waitUntil([&] {
            const QString log = apptest::logText();
            return countOf(log, toggled) == toggles + 2 && log.contains(stopped);
        })) << apptest::logText().toStdString();
        EXPECT_EQ(runningCopies(), 1);
        EXPECT_EQ(apptest::runningPid(), app->processId());
    }
}

// A copy of the home folder that does not answer (stopped here) is neither
// ended nor joined by a second copy from another shell: the launch says so
// in one line and exits with status 1.
TEST_F(HomeCopyFromAnotherShell, ACopyThatDoesNotAnswerIsToldAndLeftAlone) {
    app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return apptest::runningPid() == app->processId(); }));
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return apptest::logText().contains("[App] Hotkey service initialized"); }));
    ASSERT_TRUE(testsupport::signalProcess(*app, SIGSTOP));
    const QString copy = QStringLiteral("(pid %1, socket %2)")
                             .arg(app->processId())
                             .arg(SingleInstance::defaultSocketPath());
    const QString said = "Ormil: another copy runs with this home folder " + copy +
                         " and did not take this launch; no second copy was started\n";
    // A start gives up after its answer time (a stop or a toggle would wait
    // for the copy as long as it lives, as on its own socket).
    for (const QStringList& args : {QStringList{}, QStringList{"--start-dictation"}}) {
        const FrontRun run =
            runFront(args, Display::own, shellWithRuntime(testsupport::root() + "/other-run"));
        ASSERT_TRUE(run.ended) << args.join(' ').toStdString();
        EXPECT_EQ(run.status, 1) << args.join(' ').toStdString();
        EXPECT_EQ(run.err, said) << args.join(' ').toStdString();
        EXPECT_EQ(runningCopies(), 1);
    }
    EXPECT_EQ(countOf(apptest::logText(), "[App] Another copy runs with this home folder " + copy +
                                              " and did not take this launch (it did not answer)"),
              2)
        << apptest::logText().toStdString();
    EXPECT_EQ(app->state(), QProcess::Running);
}

// Two plain launches at the same moment from two shells: one becomes the
// copy, the other hands over to it and exits.
TEST_F(HomeCopyFromAnotherShell, TwoLaunchesAtOnceMakeOneCopy) {
    app = launchFromShell(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    later = launchFromShell(testsupport::root() + "/other-run");
    ASSERT_TRUE(app->waitForStarted());
    ASSERT_TRUE(later->waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return app->state() == QProcess::NotRunning || later->state() == QProcess::NotRunning;
        },
        60000));
    QProcess& ended = app->state() == QProcess::NotRunning ? *app : *later;
    QProcess& running = &ended == app.get() ? *later : *app;
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0);
    EXPECT_EQ(running.state(), QProcess::Running);
    EXPECT_EQ(runningCopies(), 1);
    EXPECT_TRUE(testsupport::waitUntil(
        [] { return apptest::logText().contains("[App] Hotkey service initialized"); }));
    EXPECT_EQ(running.state(), QProcess::Running);
    EXPECT_EQ(runningCopies(), 1);
}

}  // namespace
