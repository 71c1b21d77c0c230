#include <fcntl.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "fakes/FakeClock.h"
#include "launch/CommandFront.h"
#include "launch/FlatJson.h"
#include "launch/LaunchDecision.h"
#include "launch/StartLock.h"
#include "platform/DebugLog.h"
#include "platform/SettingsStore.h"
#include "platform/linux/SingleInstance.h"
#include "support/TestSupport.h"

namespace {

class FakeProcessControl : public ProcessControl {
public:
    qint64 ownPid() const override { return 100; }
    void terminate(qint64 pid) override { calls << QStringLiteral("terminate %1").arg(pid); }
    void forceTerminate(qint64 pid) override { calls << QStringLiteral("force %1").arg(pid); }
    bool isTerminated(qint64) const override { return endsWhenAsked; }
    // The running copies of these tests live in this process; they pass for
    // the process they name unless a test says otherwise.
    std::optional<qint64> peerOfSameUser(qintptr) const override { return peer; }
    bool runsThisProgram(qint64) const override { return isThisProgram; }
    QStringList calls;
    bool endsWhenAsked = true;
    std::optional<qint64> peer = 4242;
    bool isThisProgram = true;
};

// Objects living on a thread of their own with its event loop: the running
// copy must answer while the launch under test blocks on its socket.
class Worker {
public:
    Worker() {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~Worker() {
        run([this] { m_owned.clear(); });
        m_thread.quit();
        m_thread.wait();
    }
    void run(const std::function<void()>& fn) {
        QMetaObject::invokeMethod(&m_context, fn, Qt::BlockingQueuedConnection);
    }
    // Without waiting for it.
    void post(const std::function<void()>& fn) {
        QMetaObject::invokeMethod(&m_context, fn, Qt::QueuedConnection);
    }
    // Keeps an object made on the worker until the worker ends.
    void own(QObject* object) { m_owned.emplace_back(object); }

private:
    QThread m_thread;
    QObject m_context;
    std::vector<std::unique_ptr<QObject>> m_owned;
};

// A running copy of `identity` serving `path`, made and started on the
// calling thread (a worker's), that keeps what it is handed in `into`;
// `prepare` is done before it starts.
void startKeepingWhatItGets(Worker& worker, const QString& path,
                            const SingleInstance::Identity& identity, std::mutex& mutex,
                            std::vector<QStringList>& into,
                            const std::function<void(SingleInstance&)>& prepare = {}) {
    auto* running =
        new SingleInstance(path, identity, ProcessControl::system(), Clock::system());
    worker.own(running);
    if (prepare) prepare(*running);
    QObject::connect(running, &SingleInstance::argumentsReceived,
                     [&mutex, &into](const QStringList& args) {
                         std::lock_guard lock(mutex);
                         into.push_back(args);
                     });
    ASSERT_EQ(running->start({}), SingleInstance::Outcome::primary);
}

// A running copy of `identity` on `worker`'s thread, serving `path`.
void runCopy(Worker& worker, const QString& path, const SingleInstance::Identity& identity) {
    worker.run([&] {
        auto* running =
            new SingleInstance(path, identity, ProcessControl::system(), Clock::system());
        worker.own(running);
        ASSERT_EQ(running->start({}), SingleInstance::Outcome::primary);
    });
}

// Sends a request as a launch does and reads what comes back until the
// running copy closes. The running copy stops reading an oversized request
// half-way: the rest of it cannot be sent, yet its refusal waits on the socket
// (a Qt socket closes itself on the failed write and loses it).
QByteArray exchange(const QString& path, const QByteArray& request) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(),
                std::min(size_t(name.size()), sizeof(address.sun_path) - 1));
    const timeval limit{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    QByteArray answers;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        for (qsizetype sent = 0; sent < request.size();) {
            const ssize_t n =
                ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // the running copy stopped reading
            sent += n;
        }
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            answers.append(chunk, n);
        }
    }
    ::close(fd);
    return answers;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    // A running copy of the given identity on its own thread.
    void startRunning(const SingleInstance::Identity& identity,
                      const SingleInstance::Screen& screen = {}) {
        worker.run([&] {
            startKeepingWhatItGets(worker, socketPath, identity, mutex, received,
                                   [&](SingleInstance& running) { running.setScreen(screen); });
        });
    }
    std::vector<QStringList> receivedSoFar() {
        std::lock_guard lock(mutex);
        return received;
    }

    const QString socketPath = testsupport::root() + "/tmp/single.sock";
    const SingleInstance::Identity self{100, "/opt/ormil/bin/ormil", "1.2.0"};
    FakeProcessControl processes;
    FakeClock clock;
    std::mutex mutex;
    std::vector<QStringList> received;
    // Last, so that it ends first: a running copy may still hand arguments
    // over into `received` until its thread stops.
    Worker worker;
};

TEST_F(SingleInstanceTest, SameInstallationHandsItsArgumentsOver) {
    startRunning({4242, self.installation, self.version});
    const QStringList cases[] = {{}, {"ormil://auth?token=t1"}, {"a b", "ü", QString(2000, 'x')}};
    for (const QStringList& args : cases) {
        SingleInstance launch(socketPath, self, processes, clock);
        EXPECT_EQ(launch.start(args), SingleInstance::Outcome::handedOver);
        EXPECT_FALSE(launch.isListening());
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return receivedSoFar().size() == 3; }));
    const auto got = receivedSoFar();
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i], cases[i]);
    EXPECT_TRUE(processes.calls.isEmpty());
    EXPECT_TRUE(clock.sleeps().empty());
}

// A running copy whose main thread is busy for a while (waiting on a slow
// clipboard owner, or starting up on a loaded machine) is alive: the launch waits for its answer
// instead of starting a second copy.
TEST_F(SingleInstanceTest, ABusyRunningCopyStillGetsTheArguments) {
    startRunning({4242, self.installation, self.version});
    worker.post([] { QThread::msleep(3000); });
    SingleInstance launch(socketPath, self, processes, clock);
    EXPECT_EQ(launch.start({"--start-dictation"}), SingleInstance::Outcome::handedOver);
    EXPECT_FALSE(launch.isListening());
    ASSERT_TRUE(testsupport::waitUntil([&] { return receivedSoFar().size() == 1; }));
    EXPECT_EQ(receivedSoFar()[0], QStringList{"--start-dictation"});
}

// A launch carrying only a command hands it over before the application
// exists; without a copy of its installation to take it, it starts as usual
// and start() does what it always did.
TEST_F(SingleInstanceTest, CommandIsHandedOverBeforeTheApplicationStarts) {
    startRunning({4242, self.installation, self.version});
    // The running copy's main thread busy for a while: the launch still waits.
    worker.post([] { QThread::msleep(1000); });
    SingleInstance launch(socketPath, self, processes, clock);
    EXPECT_EQ(launch.handOverBeforeStart({"--stop-dictation"}),
              SingleInstance::Outcome::handedOver);
    EXPECT_FALSE(launch.isListening());
    ASSERT_TRUE(testsupport::waitUntil([&] { return receivedSoFar().size() == 1; }));
    EXPECT_EQ(receivedSoFar()[0], QStringList{"--stop-dictation"});
    EXPECT_TRUE(processes.calls.isEmpty());

    // An oversized command is refused as a start() would have it.
    SingleInstance overlong(socketPath, self, processes, clock);
    EXPECT_EQ(overlong.handOverBeforeStart({QString(300 * 1024, 'a')}),
              SingleInstance::Outcome::refused);
    EXPECT_EQ(receivedSoFar().size(), 1u);
}

TEST_F(SingleInstanceTest, CommandWithoutACopyOfThisInstallationStartsAsUsual) {
    // Nobody runs: nothing is handed over, and the launch becomes the copy.
    {
        SingleInstance launch(socketPath, self, processes, clock);
        EXPECT_EQ(launch.handOverBeforeStart({"--start-dictation"}), std::nullopt);
        EXPECT_FALSE(launch.isListening());
        EXPECT_EQ(launch.start({"--start-dictation"}), SingleInstance::Outcome::primary);
        EXPECT_TRUE(launch.isListening());
    }
    // Another installation runs: it is not ended before the launch can take
    // its place, then start() ends it as before.
    Worker other;
    runCopy(other, socketPath, {4242, "/elsewhere/ormil", self.version});
    SingleInstance launch(socketPath, self, processes, clock);
    EXPECT_EQ(launch.handOverBeforeStart({"--stop-dictation"}), std::nullopt);
    EXPECT_TRUE(processes.calls.isEmpty());
    EXPECT_TRUE(clock.sleeps().empty());
    EXPECT_EQ(launch.start({"--stop-dictation"}), SingleInstance::Outcome::primary);
    EXPECT_EQ(processes.calls, QStringList{"terminate 4242"});
}

// A peer that greets as this installation and answers the command badly: the
// launch exits without starting a second copy (refused), as start() does.
TEST_F(SingleInstanceTest, BadAnswerToAnEarlyCommandIsARefusal) {
    const QByteArray answers[] = {"garbage\n", QByteArray(300 * 1024, 'x'), ""};
    for (const QByteArray& answer : answers) {
        SCOPED_TRACE(answer.left(20).toStdString());
        Worker peer;
        peer.run([&] {
            auto* server = new QLocalServer;
            QLocalServer::removeServer(socketPath);
            ASSERT_TRUE(server->listen(socketPath));
            const QByteArray hello = QJsonDocument(QJsonObject{{"pid", 4242},
                                                               {"installation", self.installation},
                                                               {"version", self.version}})
                                         .toJson(QJsonDocument::Compact) +
                                     '\n';
            QObject::connect(server, &QLocalServer::newConnection, server, [=] {
                QLocalSocket* s = server->nextPendingConnection();
                s->write(hello);
                QObject::connect(s, &QLocalSocket::readyRead, s, [s, answer] {
                    if (!s->canReadLine()) return;
                    s->readAll();
                    s->write(answer);
                    s->flush();
                    s->disconnectFromServer();
                });
            });
            peer.own(server);
        });
        FakeProcessControl procs;
        SingleInstance launch(socketPath, self, procs, clock, nullptr, 2000);
        EXPECT_EQ(launch.handOverBeforeStart({"--toggle-dictation"}),
                  SingleInstance::Outcome::refused);
        EXPECT_FALSE(launch.isListening());
        EXPECT_TRUE(procs.calls.isEmpty());
    }
}

// A socket bound and listening on `path` that nobody ever accepts from: a
// copy that is stopped or whose main thread hangs.
int silentSocket(const QString& path) {
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    EXPECT_EQ(::bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(::listen(silent, 8), 0);
    return silent;
}

int drainContacts(int silent) {
    int contacts = 0;
    for (int fd; (fd = ::accept4(silent, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++contacts)
        ::close(fd);
    return contacts;
}

// A copy that holds the socket and never answers is waited for once. A
// launch of dictation commands leaves it be and takes nothing over; any
// other launch asks it to quit, ends it by force only once the grace is
// over, and becomes the copy.
TEST_F(SingleInstanceTest, SilentCopyIsEndedOnlyByAPlainLaunch) {
    struct Case {
        const char* name;
        QStringList arguments;
        bool endsWhenAsked;
        bool isThisProgram;
        SingleInstance::Outcome outcome;
        QStringList calls;
        const char* logged;
    };
    const Case cases[] = {
        {"start command", {"--start-dictation"}, true, true, SingleInstance::Outcome::refused, {},
         "[App] A dictation command does not take over from it; leaving it running"},
        {"plain launch, the copy quits", {}, true, true, SingleInstance::Outcome::primary,
         {"terminate 4242"}, "[App] Instance pid=4242 quit after 0.00 s"},
        {"link, the copy stays", {"ormil://auth?token=t"}, false, true,
         SingleInstance::Outcome::primary, {"terminate 4242", "force 4242"},
         "[App] Instance pid=4242 still there after 5.0 s; ending it by force"},
        {"plain launch, another program holds the name", {}, true, false,
         SingleInstance::Outcome::primary, {},
         "[App] Single-instance socket held by another process; taking over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(DebugLog::path(), "");
        const int silent = silentSocket(socketPath);
        FakeProcessControl procs;
        procs.endsWhenAsked = c.endsWhenAsked;
        procs.isThisProgram = c.isThisProgram;
        FakeClock fakeClock;
        SingleInstance launch(socketPath, self, procs, fakeClock, nullptr, 300);
        if (!c.arguments.isEmpty() && c.arguments[0].startsWith("--")) {
            EXPECT_EQ(launch.handOverBeforeStart(c.arguments), std::nullopt);
            EXPECT_EQ(launch.earlyContact(), HandOver::FrontContact::silent);
        }
        EXPECT_EQ(launch.start(c.arguments), c.outcome);
        EXPECT_EQ(launch.isListening(), c.outcome == SingleInstance::Outcome::primary);
        EXPECT_EQ(procs.calls, c.calls);
        const QString log = testsupport::debugLogText();
        EXPECT_TRUE(log.contains("[App] Running instance did not answer")) << log.toStdString();
        EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        // Asked once, and waited for no longer than the grace and the force.
        EXPECT_EQ(drainContacts(silent), 1);
        double slept = 0;
        for (double s : fakeClock.sleeps()) slept += s;
        EXPECT_LE(slept, SingleInstance::quitGrace + SingleInstance::forceTerminateWait + 0.001);
        if (procs.calls.contains("force 4242")) {
            EXPECT_GE(slept, SingleInstance::quitGrace - 0.001);
        }
        ::close(silent);
    }
}

// The start lock: one holder at a time, even within one process, kept when
// the front hands it to the application, and seen by a stop that waits.
TEST(StartLock, OneHolderAndWhatAWaitingStopSees) {
    const std::string path = (testsupport::root() + "/start.lock").toStdString();
    using Starting = StartLock::Starting;
    EXPECT_EQ(StartLock::waitWhileStarting(path, 50), Starting::no);  // no file yet
    StartLock front;
    ASSERT_TRUE(front.acquire(path, 50));
    EXPECT_EQ(StartLock::waitWhileStarting(path, 50), Starting::stillStarting);
    StartLock other;
    EXPECT_FALSE(other.acquire(path, 50));
    // Handed over within the process: still held.
    StartLock application;
    application.adopt(front.take());
    EXPECT_FALSE(front.held());
    EXPECT_EQ(StartLock::waitWhileStarting(path, 50), Starting::stillStarting);
    application.release();
    EXPECT_EQ(StartLock::waitWhileStarting(path, 50), Starting::no);
    EXPECT_TRUE(other.acquire(path, 50));
}

// Only a process of this very program is taken for a silent copy; one that
// ended is gone even before anyone reaps it.
TEST(SystemProcessControl, TellsThisProgramAndEndedProcesses) {
    ProcessControl& system = ProcessControl::system();
    EXPECT_TRUE(system.runsThisProgram(::getpid()));
    QProcess other;
    other.start("sleep", {"30"});
    ASSERT_TRUE(other.waitForStarted());
    // QProcess answers 0 once it has reaped the child itself, which the wait
    // below can let it do first: the process is asked about by its number.
    const qint64 pid = other.processId();
    EXPECT_FALSE(system.runsThisProgram(pid));
    EXPECT_FALSE(system.isTerminated(pid));
    system.terminate(pid);
    EXPECT_TRUE(testsupport::waitUntil([&] { return system.isTerminated(pid); }));
    other.waitForFinished();
    // No number that names a group of processes is taken for one: 0 and
    // below are never a running copy to ask, wake or end.
    for (const qint64 group : {qint64(0), qint64(-1)}) {
        EXPECT_TRUE(system.isTerminated(group));
        EXPECT_FALSE(system.runsThisProgram(group));
    }
}

TEST_F(SingleInstanceTest, OverlongHandOverIsRefusedAndTheRunningCopyStays) {
    startRunning({4242, self.installation, self.version});
    SingleInstance launch(socketPath, self, processes, clock);
    EXPECT_EQ(launch.start({QString(150 * 1024, 'a'), QString(150 * 1024, 'b')}),
              SingleInstance::Outcome::refused);
    EXPECT_FALSE(launch.isListening());
    EXPECT_TRUE(processes.calls.isEmpty()) << processes.calls.join(", ").toStdString();
    EXPECT_TRUE(clock.sleeps().empty());
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[App] Running instance refused the arguments: longer than 262144 bytes"));
    // The running copy still takes the next hand-over.
    SingleInstance next(socketPath, self, processes, clock);
    EXPECT_EQ(next.start({"x"}), SingleInstance::Outcome::handedOver);
    ASSERT_TRUE(testsupport::waitUntil([&] { return receivedSoFar().size() == 1; }));
    EXPECT_EQ(receivedSoFar()[0], QStringList{"x"});
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheSocketLivesInAPrivateFolder) {
    const QString tmp = testsupport::root() + "/shared-tmp";
    const QString fallback = testsupport::root() + "/cache/Ormil";
    const QString victim = testsupport::root() + "/victim";
    QDir().mkpath(tmp);
    QDir().mkpath(victim);
    QFile::setPermissions(victim, QFileDevice::Permissions(0x7755));
    // Where the socket goes when the name in the temporary folder is free.
    const QString own = SingleInstance::socketPathIn({}, tmp, fallback);
    const QString ownFolder = QFileInfo(own).absolutePath();
    EXPECT_EQ(QFileInfo(ownFolder).absolutePath(), tmp);
    EXPECT_EQ(QFile::permissions(ownFolder) & 0x0077, 0);
    EXPECT_EQ(SingleInstance::socketPathIn({}, tmp, fallback), own) << "found again";
    EXPECT_EQ(SingleInstance::socketPathIn(testsupport::root(), tmp, fallback),
              testsupport::root() + "/" + QFileInfo(ownFolder).fileName() + ".sock");

    // Someone else had the name first: a folder open to everyone holding
    // their socket, or a link to a folder of theirs.
    struct Case {
        const char* name;
        std::function<void()> takeTheName;
    };
    QLocalServer theirs;
    const Case cases[] = {
        {"open folder with a socket",
         [&] {
             QDir().mkpath(ownFolder);
             QFile::setPermissions(ownFolder, QFileDevice::Permissions(0x7777));
             ASSERT_TRUE(theirs.listen(own));
         }},
        {"link", [&] { QFile::link(victim, ownFolder); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(ownFolder).removeRecursively();
        QFile::remove(ownFolder);
        c.takeTheName();
        const QString path = SingleInstance::socketPathIn({}, tmp, fallback);
        EXPECT_EQ(QFileInfo(path).absolutePath(), fallback);
        EXPECT_EQ(QFile::permissions(fallback) & 0x0077, 0);
        EXPECT_TRUE(testsupport::debugLogText().contains("[App] Single-instance folder " +
                                                         ownFolder + " is not usable"));
        EXPECT_EQ(QFile::permissions(victim), QFileDevice::Permissions(0x7755)) << "not followed";

        // Still one instance: the second launch finds the first.
        FakeProcessControl procs;
        SingleInstance first(path, {4242, self.installation, self.version},
                             ProcessControl::system(), Clock::system());
        ASSERT_EQ(first.start({}), SingleInstance::Outcome::primary);
        ASSERT_TRUE(first.isListening());
        // The launch blocks on its socket while this thread's loop lets the
        // first copy answer.
        std::atomic<bool> done{false};
        std::optional<SingleInstance::Outcome> second;
        std::thread launcher([&] {
            SingleInstance launch(SingleInstance::socketPathIn({}, tmp, fallback), self, procs,
                                  clock);
            second = launch.start({"ormil://x"});
            done = true;
        });
        const bool finished = testsupport::waitUntil([&] { return done.load(); });
        launcher.join();
        ASSERT_TRUE(finished);
        EXPECT_EQ(second, SingleInstance::Outcome::handedOver);
        EXPECT_TRUE(procs.calls.isEmpty());
        theirs.close();
    }
}

TEST_F(SingleInstanceTest, OtherInstallationOrVersionIsEnded) {
    struct Case {
        QString installation, version;
        bool endsWhenAsked;
        QStringList calls;
        std::vector<double> sleeps;
    };
    // A copy that quits is not waited for; one that stays gets the grace.
    std::vector<double> grace(size_t(SingleInstance::quitGrace / SingleInstance::quitPollInterval + 0.5),
                              SingleInstance::quitPollInterval);
    grace.push_back(SingleInstance::forceTerminateWait);
    const Case cases[] = {
        {self.installation, "1.1.9", true, {"terminate 4242"}, {}},
        {"/home/u/Downloads/ormil", self.version, true, {"terminate 4242"}, {}},
        {self.installation, "2.0.0", false, {"terminate 4242", "force 4242"}, grace},
    };
    for (const Case& c : cases) {
        Worker other;
        runCopy(other, socketPath, {4242, c.installation, c.version});

        FakeProcessControl procs;
        procs.endsWhenAsked = c.endsWhenAsked;
        FakeClock fakeClock;
        SingleInstance launch(socketPath, self, procs, fakeClock);
        EXPECT_EQ(launch.start({"ormil://auth?token=t"}), SingleInstance::Outcome::primary);
        EXPECT_EQ(procs.calls, c.calls)
            << c.installation.toStdString() << " " << c.version.toStdString();
        EXPECT_EQ(fakeClock.sleeps(), c.sleeps);
        EXPECT_TRUE(launch.isListening());

        // The new copy now answers later launches itself.
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        ASSERT_TRUE(probe.waitForConnected(5000));
        ASSERT_TRUE(testsupport::waitUntil([&] { return probe.canReadLine(); }));
        EXPECT_TRUE(probe.readLine().contains("\"pid\":100"));
    }
}

TEST_F(SingleInstanceTest, AnEndedCopyClosingLateKeepsTheNewSocket) {
    auto launch = std::make_unique<SingleInstance>(socketPath, self, processes, clock);
    {
        Worker other;
        runCopy(other, socketPath, {4242, "/elsewhere/ormil", self.version});
        EXPECT_EQ(launch->start({}), SingleInstance::Outcome::primary);
    }  // the ended copy closes only now, after the new one took the name

    QLocalSocket probe;
    probe.connectToServer(socketPath);
    ASSERT_TRUE(probe.waitForConnected(5000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return probe.canReadLine(); }));
    EXPECT_TRUE(probe.readLine().contains("\"pid\":100"));
    probe.abort();
    // Its own socket goes with it.
    launch.reset();
    EXPECT_FALSE(QFile::exists(socketPath));
}

TEST_F(SingleInstanceTest, ImpostorIsNeitherTrustedNorKilled) {
    // Another user's process, or one that names another process than itself.
    const std::optional<qint64> peers[] = {std::nullopt, 777};
    startRunning({4242, self.installation, self.version});
    for (const auto& peer : peers) {
        FakeProcessControl procs;
        procs.peer = peer;
        SingleInstance launch(socketPath, self, procs, clock);
        EXPECT_EQ(launch.start({"ormil://auth?token=secret"}), SingleInstance::Outcome::primary);
        EXPECT_TRUE(procs.calls.isEmpty());
        EXPECT_TRUE(clock.sleeps().empty());
    }
    EXPECT_TRUE(receivedSoFar().empty());
}

TEST_F(SingleInstanceTest, LeftoverSocketFileIsTakenOver) {
    testsupport::writeFile(socketPath, "stale");
    SingleInstance launch(socketPath, self, processes, clock);
    EXPECT_EQ(launch.start({}), SingleInstance::Outcome::primary);
    EXPECT_TRUE(launch.isListening());
    EXPECT_TRUE(processes.calls.isEmpty());
    // Only this user may connect.
    EXPECT_EQ(QFile::permissions(socketPath) & 0x0077, 0);
    EXPECT_TRUE(QDir(QFileInfo(socketPath).absolutePath())
                    .entryList({".ormil-*"}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty())
        << "the private folder it was bound in is gone";
}

TEST_F(SingleInstanceTest, PeerThatIsNotOrmilIsNeitherTrustedNorKilled) {
    const QByteArray answers[] = {"not json\n", "{\"pid\":\"x\"}\n", "{\"pid\":100}\n", "[1,2]\n"};
    for (const QByteArray& answer : answers) {
        Worker peer;
        peer.run([&] {
            auto* server = new QLocalServer;
            QLocalServer::removeServer(socketPath);
            ASSERT_TRUE(server->listen(socketPath));
            QObject::connect(server, &QLocalServer::newConnection, server, [server, answer] {
                QLocalSocket* s = server->nextPendingConnection();
                s->write(answer);
                s->flush();
            });
            peer.own(server);
        });
        FakeProcessControl procs;
        procs.isThisProgram = false;
        SingleInstance launch(socketPath, self, procs, clock);
        EXPECT_EQ(launch.start({}), SingleInstance::Outcome::primary) << answer.toStdString();
        EXPECT_TRUE(procs.calls.isEmpty()) << answer.toStdString();
        EXPECT_TRUE(launch.isListening());
    }
}

TEST_F(SingleInstanceTest, RunningCopyRefusesOversizedOrMalformedRequests) {
    startRunning({4242, self.installation, self.version});
    struct Case {
        QByteArray request;
        QString reason;
    };
    // A moment no launch of this machine can have given would end or cut a
    // recording at a moment nobody chose.
    const QString badMoment = "issuedAt is not a moment of this machine's steady clock";
    const QByteArray ahead = QByteArray::number(CommandFront::steadyNowMs() + 3600 * 1000);
    const Case cases[] = {
        {"{\"args\":\"not a list\"}\n", "not a list of arguments"},
        {"garbage\n", "not a list of arguments"},
        {QByteArray(300 * 1024, 'x'), "longer than 262144 bytes"},
        {"{\"args\":[\"--stop-dictation\"],\"issuedAt\":-1}\n", badMoment},
        {"{\"args\":[\"--stop-dictation\"],\"issuedAt\":-1e300}\n", badMoment},
        {"{\"args\":[\"--stop-dictation\"],\"issuedAt\":" + ahead + "}\n", badMoment},
        {"{\"args\":[\"--stop-dictation\"],\"issuedAt\":\"soon\"}\n", badMoment},
        {"{\"args\":[\"--stop-dictation\"],\"issuedAt\":true}\n", badMoment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.left(30).toStdString());
        const QByteArray answers = exchange(socketPath, c.request);
        // The greeting, then the refusal.
        const QList<QByteArray> lines = answers.trimmed().split('\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object(),
                  (QJsonObject{{"ok", false}, {"error", c.reason}}));
        EXPECT_TRUE(testsupport::debugLogText().contains("[App] Hand-over refused: " + c.reason));
    }
    EXPECT_TRUE(receivedSoFar().empty());
    // It still serves a proper hand-over afterwards.
    SingleInstance launch(socketPath, self, processes, clock);
    EXPECT_EQ(launch.start({"x"}), SingleInstance::Outcome::handedOver);
}


// What the running copy will not carry out (a start come too late) is
// refused before the launch is answered, with the copy's reason, and never
// handed on; the rest passes with the moment it was given.
TEST_F(SingleInstanceTest, ScreenedHandOverIsRefusedWithItsReason) {
    std::vector<std::optional<double>> screened;
    startRunning({::getpid(), self.installation, self.version},
                 [&](const QStringList& args, std::optional<double> issuedAt)
                     -> std::optional<QString> {
                     std::lock_guard lock(mutex);
                     screened.push_back(issuedAt);
                     if (args == QStringList{"--toggle-dictation"})
                         return QString::fromLatin1(HandOver::lateStartError);
                     return std::nullopt;
                 });
    const CommandFront::Identity launch{100, self.installation.toStdString(),
                                        self.version.toStdString()};
    const long long issuedAt = CommandFront::steadyNowMs() - 5000;
    const auto refused = CommandFront::handOver(socketPath.toStdString(), launch,
                                                {"--toggle-dictation"}, issuedAt);
    EXPECT_EQ(refused.found, HandOver::FrontContact::refused);
    EXPECT_EQ(refused.refusal, std::string(HandOver::lateStartError));
    EXPECT_TRUE(receivedSoFar().empty());
    const auto taken = CommandFront::handOver(socketPath.toStdString(), launch,
                                              {"--stop-dictation"}, issuedAt);
    EXPECT_EQ(taken.found, HandOver::FrontContact::handedOver);
    EXPECT_TRUE(testsupport::waitUntil([&] { return receivedSoFar().size() == 1; }));
    std::lock_guard lock(mutex);
    ASSERT_EQ(screened.size(), 2u);
    ASSERT_TRUE(screened[1].has_value());
    EXPECT_DOUBLE_EQ(*screened[1], double(issuedAt) / 1000.0);
}

// --- The launch front (bin/ormil without Qt) against the application's side.

// The launch's own id is 100; the peer is checked for real: the copies of
// these tests live in this process and name it.
class PeerCheckingProcesses : public FakeProcessControl {
public:
    std::optional<qint64> peerOfSameUser(qintptr fd) const override {
        return ProcessControl::system().peerOfSameUser(fd);
    }
};

// A peer on the socket that says what it is told: a greeting, then, once it
// has read a line, an answer (or it closes). It serves until destroyed;
// `acceptAtAll` false: it listens but never takes a connection (a copy whose
// main thread hangs); `busyMs`: it takes the first one only after that long
// (a copy whose main thread is busy).
class ScriptedPeer {
public:
    ScriptedPeer(const QString& path, QByteArray hello, QByteArray answer, bool acceptAtAll = true,
                 int busyMs = 0)
        : m_hello(std::move(hello)), m_answer(std::move(answer)), m_busyMs(busyMs) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(m_fd, 8), 0);
        if (acceptAtAll) m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedPeer() {
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        ::close(m_fd);
    }
    // What the launches sent after the greeting.
    QList<QByteArray> requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void serve() {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_busyMs));
        for (int fd; (fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ::close(fd)) {
            ::send(fd, m_hello.constData(), size_t(m_hello.size()), MSG_NOSIGNAL);
            const timeval limit{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
            QByteArray request;
            char chunk[4096];
            ssize_t n;
            while (!request.contains('\n') && (n = ::recv(fd, chunk, sizeof(chunk), 0)) > 0)
                request.append(chunk, n);
            {
                std::lock_guard lock(m_mutex);
                m_requests << request;
            }
            for (qsizetype sent = 0; sent < m_answer.size();) {
                const ssize_t k = ::send(fd, m_answer.constData() + sent,
                                         size_t(m_answer.size() - sent), MSG_NOSIGNAL);
                if (k <= 0) break;
                sent += k;
            }
        }
    }

    int m_fd = -1;
    QByteArray m_hello, m_answer;
    int m_busyMs = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    QList<QByteArray> m_requests;
};

QByteArray helloOf(qint64 pid, const QString& installation, const QString& version) {
    return QJsonDocument(
               QJsonObject{{"pid", pid}, {"installation", installation}, {"version", version}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

std::vector<std::string> toStd(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

// Every kind of peer a command launch can meet: the front finds what the
// application's own hand-over finds, and says it the same way.
TEST_F(SingleInstanceTest, LaunchFrontHandsOverAsTheApplicationDoes) {
    using HandOver::FrontContact;
    // A path with a quote, a backslash and non-ASCII letters: the greeting
    // escapes them, and the front must still recognise its installation.
    const SingleInstance::Identity launch{100, "/opt/Ör \"mil\"\\x/bin/ormil", "1.2.0"};
    const qint64 here = ::getpid();
    const QByteArray hello = helloOf(here, launch.installation, launch.version);
    // A start: a stop waits on a copy that lives (see below).
    const QStringList command{"--start-dictation"};
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> peer;  // what listens on the socket
        QStringList arguments;
        FrontContact found;
        std::optional<std::string> refusal;
        const char* logged;  // what the application logs of it; empty: nothing
    };
    const auto copy = [&](const SingleInstance::Identity& identity) {
        return [&, identity]() -> std::shared_ptr<void> {
            auto worker = std::make_shared<Worker>();
            worker->run([&] {
                startKeepingWhatItGets(*worker, socketPath, identity, mutex, received);
            });
            return worker;
        };
    };
    const auto scripted = [&](QByteArray greeting, QByteArray answer, bool accept = true) {
        return [=, this]() -> std::shared_ptr<void> {
            return std::make_shared<ScriptedPeer>(socketPath, greeting, answer, accept);
        };
    };
    const auto nobody = []() -> std::shared_ptr<void> { return nullptr; };
    const Case cases[] = {
        {"copy of this installation", copy({here, launch.installation, launch.version}), command,
         FrontContact::handedOver, {}, ""},
        {"copy refusing an oversized command", copy({here, launch.installation, launch.version}),
         {QString(300 * 1024, 'a')}, FrontContact::refused, "longer than 262144 bytes",
         "[App] Running instance refused the arguments: longer than 262144 bytes"},
        {"copy of another installation", copy({here, "/elsewhere/bin/ormil", launch.version}),
         command, FrontContact::otherInstallation, {}, ""},
        {"copy of another version", copy({here, launch.installation, "1.1.0"}), command,
         FrontContact::otherInstallation, {}, ""},
        {"nobody", nobody, command, FrontContact::none, {}, ""},
        {"copy that never accepts", scripted(hello, "", false), command, FrontContact::silent, {},
         "[App] Running instance did not answer"},
        {"greeting that is no JSON", scripted("hello\n", ""), command, FrontContact::silent, {},
         "[App] Running instance did not answer"},
        {"greeting naming another process", scripted(helloOf(777, launch.installation, "1.2.0"), ""),
         command, FrontContact::impostor, {},
         "[App] Single-instance socket held by another process; taking over"},
        {"greeting naming the launch itself", scripted(helloOf(100, launch.installation, "1.2.0"), ""),
         command, FrontContact::none, {}, ""},
        {"greeting with spaces, a mark and escapes",
         scripted("\xEF\xBB\xBF { \"version\" : \"1.2.0\", \"pid\": " + QByteArray::number(here) +
                      ".0, \"installation\": \"\\/opt\\/\\u00d6r \\\"mil\\\"\\\\x\\/bin\\/ormil\","
                      " \"more\": [1, {\"a\": null}] } \r\n",
                  "{\"ok\":true}\n"),
         command, FrontContact::handedOver, {}, ""},
        {"answer without a verdict", scripted(hello, "{}\n"), command, FrontContact::handedOver, {},
         ""},
        {"explicit refusal", scripted(hello, "{\"ok\":false,\"error\":\"busy\"}\n"), command,
         FrontContact::refused, "busy", "[App] Running instance refused the arguments: busy"},
        {"garbage answer", scripted(hello, "garbage\n"), command, FrontContact::refused, {},
         "[App] Running instance did not take the arguments; leaving it running"},
        {"oversized answer", scripted(hello, QByteArray(300 * 1024, 'x')), command,
         FrontContact::refused, {},
         "[App] Running instance did not take the arguments; leaving it running"},
        {"no answer", scripted(hello, ""), command, FrontContact::refused, {},
         "[App] Running instance did not take the arguments; leaving it running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(socketPath);
        const std::shared_ptr<void> peer = c.peer();
        const int timeout = 1000;

        const CommandFront::Contact front = CommandFront::handOver(
            socketPath.toStdString(),
            {100, launch.installation.toStdString(), launch.version.toStdString()},
            toStd(c.arguments), 0, timeout);
        EXPECT_EQ(front.found, c.found);
        EXPECT_EQ(front.refusal, c.refusal);

        // The application's own early hand-over, over the same peer.
        PeerCheckingProcesses procs;
        SingleInstance application(socketPath, launch, procs, clock, nullptr, timeout);
        const auto own = application.handOverBeforeStart(c.arguments);
        const auto expected =
            c.found == FrontContact::handedOver ? std::optional(SingleInstance::Outcome::handedOver)
            : c.found == FrontContact::refused  ? std::optional(SingleInstance::Outcome::refused)
                                                : std::nullopt;
        EXPECT_EQ(own, expected);

        // What the application makes of the front's finding: the same
        // outcome and the same log line.
        testsupport::writeFile(DebugLog::path(), "");
        SingleInstance carried(socketPath, launch, procs, clock, nullptr, timeout);
        const auto refusal =
            front.refusal ? std::optional(QString::fromStdString(*front.refusal)) : std::nullopt;
        EXPECT_EQ(carried.carryOnFrom(front.found, refusal), expected);
        const QString log = testsupport::debugLogText();
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        } else {
            EXPECT_FALSE(log.contains("[App] Running instance") || log.contains("another process"))
                << log.toStdString();
        }
        EXPECT_TRUE(procs.calls.isEmpty());
    }
    // The copy of this installation got the command from both.
    EXPECT_EQ(receivedSoFar(), (std::vector<QStringList>{command, command}));
}

// A copy busy for longer than a command's answer time: a stop or a toggle
// waits for it, as long as it lives, and hands the command over with the
// moment the launch was issued; a start gives up in its time. A copy that
// ends while a stop waits for it took nothing.
TEST_F(SingleInstanceTest, StopWaitsForABusyCopyWhileItLives) {
    using HandOver::FrontContact;
    const int timeout = 200;
    const CommandFront::Identity launch{100, self.installation.toStdString(),
                                        self.version.toStdString()};
    const QByteArray hello = helloOf(::getpid(), self.installation, self.version);
    struct Case {
        const char* command;
        FrontContact found;
    };
    for (const Case& c : {Case{"--stop-dictation", FrontContact::handedOver},
                          Case{"--toggle-translation", FrontContact::handedOver},
                          Case{"--start-dictation", FrontContact::silent}}) {
        SCOPED_TRACE(c.command);
        ScriptedPeer busy(socketPath, hello, "{\"ok\":true}\n", true, 5 * timeout);
        const auto contact =
            CommandFront::handOver(socketPath.toStdString(), launch, {c.command}, 12345, timeout);
        EXPECT_EQ(contact.found, c.found);
        if (c.found != FrontContact::handedOver) continue;
        ASSERT_EQ(busy.requests().size(), 1);
        EXPECT_EQ(QJsonDocument::fromJson(busy.requests().first()).object(),
                  (QJsonObject{{"args", QJsonArray{c.command}}, {"issuedAt", 12345}}));
    }
    auto ending = std::make_unique<ScriptedPeer>(socketPath, hello, "", false);
    std::thread end([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * timeout));
        ending.reset();
    });
    const auto contact = CommandFront::handOver(socketPath.toStdString(), launch,
                                                {"--stop-dictation"}, 12345, timeout);
    end.join();
    EXPECT_EQ(contact.found, FrontContact::none);
}

// A copy found silent by the front is not waited for again, and a launch
// of commands ends there: no second copy, nothing ended.
TEST_F(SingleInstanceTest, SilentCopyFoundByTheFrontIsNotAskedAgain) {
    ScriptedPeer silent(socketPath, "", "", false);
    const auto front = CommandFront::handOver(socketPath.toStdString(),
                                              {100, self.installation.toStdString(),
                                               self.version.toStdString()},
                                              {"--start-dictation"}, 0, 300);
    ASSERT_EQ(front.found, HandOver::FrontContact::silent);
    SingleInstance launch(socketPath, self, processes, clock, nullptr, 300);
    EXPECT_EQ(launch.carryOnFrom(front.found, std::nullopt), std::nullopt);
    EXPECT_EQ(launch.start({"--start-dictation"}), SingleInstance::Outcome::refused);
    EXPECT_FALSE(launch.isListening());
    EXPECT_TRUE(processes.calls.isEmpty());
}

// The front looks for the socket where the application does, or leaves the
// case to it.
TEST(LaunchFront, FindsTheSocketWhereTheApplicationLooks) {
    const QString root = testsupport::root();
    const QString tmp = root + "/shared-tmp";
    const QString fallback = root + "/cache/Ormil";
    QDir().mkpath(tmp);
    QDir().mkpath(root + "/run");
    testsupport::writeFile(root + "/not-a-folder", "x");
    const QString longRuntime = root + "/" + QString(100, 'r');
    QDir().mkpath(longRuntime);
    const QString home = QDir::homePath();
    for (const QString& runtime : {root + "/run", QString(), root + "/not-a-folder", longRuntime,
                                   root + "/missing"}) {
        SCOPED_TRACE(runtime.toStdString());
        EXPECT_EQ(CommandFront::socketPathIn(runtime.toStdString(), tmp.toStdString(),
                                             home.toStdString()),
                  SingleInstance::socketPathIn(runtime, tmp, fallback).toStdString());
    }
    // The private folder in the temporary one is someone else's: the
    // application reports it and picks another, the front leaves it to it.
    const QString name = QFileInfo(SingleInstance::socketPathIn({}, tmp, fallback)).absolutePath();
    QFile::setPermissions(name, QFileDevice::Permissions(0x7777));
    EXPECT_EQ(CommandFront::socketPathIn({}, tmp.toStdString(), home.toStdString()), std::nullopt);
}

// The same from the environment, with the variables as a user may have
// them: the home folder's path names the socket through its hash.
TEST(LaunchFront, FindsTheDefaultSocketWhereTheApplicationLooks) {
    const QString root = testsupport::root();
    QDir().mkpath(root + "/run");
    QDir().mkpath(root + "/real-tmp");
    QFile::link(root + "/real-tmp", root + "/tmp-link");
    const QString longHome = root + "/" + QString(70, 'h');
    QDir().mkpath(longHome);
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, QString>> environment;  // empty value: unset
        bool leftToTheApplication;
    };
    const Case cases[] = {
        {"runtime folder", {{"XDG_RUNTIME_DIR", root + "/run"}}, false},
        {"home with a trailing slash", {{"HOME", root + "/home/"}}, false},
        {"home long enough for two hash blocks", {{"HOME", longHome}}, false},
        {"no home", {{"HOME", ""}}, false},
        {"temporary folder through a link",
         {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", root + "/tmp-link"}}, false},
        {"home with a dot-dot part", {{"HOME", root + "/home/../home"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved;
        for (const auto& [name, value] : c.environment) {
            saved.emplace_back(name, qEnvironmentVariableIsSet(name)
                                         ? std::optional(qgetenv(name))
                                         : std::nullopt);
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value.toUtf8());
        }
        const auto front = CommandFront::defaultSocketPath();
        if (c.leftToTheApplication) {
            EXPECT_EQ(front, std::nullopt);
        } else {
            EXPECT_EQ(front, SingleInstance::defaultSocketPath().toStdString());
        }
        for (const auto& [name, value] : saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }
}

// The front's reader of a line gives what Qt's JSON gives the application.
TEST(LaunchFront, ReadsALineAsQtDoes) {
    const QByteArray lines[] = {
        R"({"pid":4242,"installation":"/opt/ormil","ok":false})",
        R"({"pid":12.0,"ok":1,"installation":7})",
        R"({"pid":1e3,"ok":"no"})",
        R"({"pid":1.,"ok":true})",
        R"({"pid":99999999999999999999})",
        R"({"pid":-0,"pid":5})",
        R"({"pid":012})",
        R"({"installation":"a\u0000b\ud83d\ude00\t\/"})",
        R"({"installation":"\ud800"})",
        "{\"installation\":\"a\x01b\"}",
        "{\"installation\":\"\xff\"}",
        "\xEF\xBB\xBF{}",
        R"({} x)",
        R"([1,2])",
        R"({"a":[1,{"b":[]}],"ok":false})",
        R"({"a":[1,)",
        R"({"a" 1})",
        R"({"a":tru})",
        R"({"a":"\x"})",
        R"({"installation":"\q"})",
        R"({"a":"\u12"})",
        "{\"a\":\"\\\xc3\xa9\"}",
        "",
        "   ",
    };
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QJsonDocument qt = QJsonDocument::fromJson(line);
        const auto front = FlatJson::parseObject(std::string_view(line.constData(), line.size()));
        ASSERT_EQ(front.has_value(), qt.isObject());
        if (!front) continue;
        const QJsonObject o = qt.object();
        EXPECT_EQ(FlatJson::integerOf(*front, "pid"), o.value("pid").toInteger());
        EXPECT_EQ(FlatJson::booleanOf(*front, "ok", true), o.value("ok").toBool(true));
        const QString installation = o.value("installation").toString();
        if (!installation.contains(QChar(0xD800))) {  // a lone surrogate has no UTF-8
            EXPECT_EQ(FlatJson::stringOf(*front, "installation"), installation.toStdString());
        }
    }
    // What the front writes, Qt reads back.
    const std::string text = "a \"b\" \\ \n\t\x01 ü";
    const QJsonDocument back = QJsonDocument::fromJson(
        QByteArray::fromStdString("{\"s\":" + FlatJson::quoted(text) + "}"));
    EXPECT_EQ(back.object().value("s").toString().toStdString(), text);
}

}  // namespace

// A server socket of this test's: a path, or a name in the abstract
// namespace (as X servers offer theirs), or a loopback TCP port.
struct ListeningSocket {
    explicit ListeningSocket(const QString& where, bool abstract = false) : path(where) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(where);
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, name.constData(), size_t(name.size()));
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset +
                                           size_t(name.size()) + (abstract ? 0 : 1));
        listening = ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                    ::listen(fd, 4) == 0;
    }
    ListeningSocket() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        listening = ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                    ::listen(fd, 4) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        port = ntohs(address.sin_port);
    }
    ~ListeningSocket() {
        ::close(fd);
        if (!path.isEmpty()) QFile::remove(path);
    }
    int fd = -1;
    QString path;
    int port = 0;
    bool listening = false;
};

// Whether a display server answers where DISPLAY and WAYLAND_DISPLAY point,
// in the forms they take; a server that has gone (a remote shell's
// forwarding, a headless run that ended) answers nowhere.
TEST(LaunchFront, TellsWhetherADisplayServerAnswers) {
    // A display number no server of this machine takes, while it is free.
    const int number = 30000 + int(::getpid() % 20000);
    const QString xSocket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    const std::string n = std::to_string(number);
    const ListeningSocket tcp;
    ASSERT_TRUE(tcp.listening);
    const std::string tcpDisplay = std::to_string(tcp.port - 6000);
    const QString runtime = testsupport::root() + "/tmp";
    {
        const ListeningSocket x(xSocket, true);
        ASSERT_TRUE(x.listening);
        const ListeningSocket compositor(runtime + "/wayland-test");
        ASSERT_TRUE(compositor.listening);
        struct Case {
            std::string display;
            bool answers;
        };
        for (const Case& c : {Case{":" + n, true}, Case{":" + n + ".0", true},
                              Case{"unix:" + n, true}, Case{"unix/:" + n, true},
                              Case{"localhost:" + tcpDisplay, true},
                              Case{"127.0.0.1:" + tcpDisplay + ".0", true},
                              Case{":" + std::to_string(number + 1), false}, Case{"", false},
                              Case{"nonsense", false}, Case{":x", false},
                              Case{":123456", false}}) {
            SCOPED_TRACE(c.display);
            EXPECT_EQ(CommandFront::xServerAnswers(c.display), c.answers);
        }
        const std::string runtimeDir = QFile::encodeName(runtime).toStdString();
        EXPECT_TRUE(CommandFront::waylandAnswers("wayland-test", runtimeDir));
        EXPECT_TRUE(CommandFront::waylandAnswers(runtimeDir + "/wayland-test", ""));
        EXPECT_FALSE(CommandFront::waylandAnswers("wayland-test", ""));
        EXPECT_FALSE(CommandFront::waylandAnswers("wayland-none", runtimeDir));
    }
    // Gone: nothing answers there any more.
    EXPECT_FALSE(CommandFront::xServerAnswers(":" + n));
    EXPECT_FALSE(CommandFront::waylandAnswers(
        "wayland-test", QFile::encodeName(runtime).toStdString()));
}

// What a launch comes to once the contact with the running copy is made:
// every finding, for a command and for a plain launch, with and without a
// display. A refusal goes on to the application, which logs it.
TEST(LaunchDecision, SettlesWhatTheContactFound) {
    using HandOver::FrontContact;
    using Launch::Outcome;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        saved.emplace_back(name, qEnvironmentVariableIsSet(name)
                                     ? std::optional(qgetenv(name))
                                     : std::nullopt);
    const auto restore = qScopeGuard([&] {
        for (const auto& [name, value] : saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    });
    qunsetenv("QT_QPA_PLATFORM");
    const std::string noSession =
        "Ormil: there is no graphical session to run in (no display server answers at DISPLAY or "
        "WAYLAND_DISPLAY)\n";
    // A compositor of this test's own: something answers at the socket.
    const ListeningSocket compositor(testsupport::root() + "/tmp/wayland-test");
    struct Case {
        FrontContact found;
        std::vector<std::string> arguments;
        bool display;
        Outcome outcome;
        int status;
        std::string err;
    };
    const std::vector<std::string> stop{"--stop-dictation"}, toggle{"--toggle-dictation"},
        plain{};
    const Case cases[] = {
        {FrontContact::handedOver, stop, true, Outcome::handedOver, 0, ""},
        {FrontContact::handedOver, stop, false, Outcome::handedOver, 0, ""},
        {FrontContact::none, stop, false, Outcome::answered, 0,
         "Ormil: not running, nothing to stop (--stop-dictation)\n"},
        {FrontContact::silent, toggle, true, Outcome::answered, 1,
         "Ormil: the running copy did not answer within 3 s; --toggle-dictation was not carried "
         "out\n"},
        {FrontContact::none, toggle, true, Outcome::primary, 0, ""},
        {FrontContact::none, toggle, false, Outcome::answered, 1, noSession},
        {FrontContact::otherInstallation, toggle, true, Outcome::primary, 0, ""},
        {FrontContact::refused, toggle, false, Outcome::primary, 0, ""},
        {FrontContact::notTried, plain, true, Outcome::primary, 0, ""},
        {FrontContact::notTried, plain, false, Outcome::answered, 1, noSession},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.found));
        SCOPED_TRACE(c.arguments.empty() ? "plain" : c.arguments[0]);
        SCOPED_TRACE(c.display ? "display" : "no display");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        if (c.display) qputenv("WAYLAND_DISPLAY", QFile::encodeName(compositor.path));
        const Launch::Decision d =
            Launch::settle(c.found, c.arguments, [] { return std::string("en"); });
        EXPECT_EQ(d.outcome, c.outcome);
        EXPECT_EQ(d.found, c.found);
        if (c.outcome == Outcome::answered) {
            EXPECT_EQ(d.answer.status, c.status);
            EXPECT_EQ(d.answer.err, c.err);
            EXPECT_EQ(d.answer.out, "");
        }
    }
}

// --- One copy per home folder, whatever runtime folder a launch was given.

namespace {

// What `fn` writes on this process's standard error.
std::string stderrOf(const std::function<void()>& fn) {
    const QByteArray path = QFile::encodeName(testsupport::root() + "/stderr");
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(file, 2);
    fn();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    return testsupport::readFile(QString::fromLocal8Bit(path)).toStdString();
}

// Copies and launches of one home folder whose sockets are in different
// runtime folders (two shells of one user, one of them a private session).
class HomeCopyTest : public SingleInstanceTest {
protected:
    void SetUp() override {
        QDir().mkpath(QFileInfo(copySocket).absolutePath());
        QDir().mkpath(QFileInfo(launchSocket).absolutePath());
    }
    // The running copy, on its own thread, holding the home folder's mark.
    void startHomeCopy(const SingleInstance::Identity& identity) {
        worker.run([&] {
            startKeepingWhatItGets(worker, copySocket, identity, mutex, received,
                                   [&](SingleInstance& running) { running.useHomeMark(markPath); });
        });
    }
    std::unique_ptr<SingleInstance> launchElsewhere(ProcessControl& procs, int answerTimeout,
                                                    int markWaitMs = HandOver::startWaitMs) {
        auto launch = std::make_unique<SingleInstance>(launchSocket, self, procs, clock, nullptr,
                                                       answerTimeout);
        launch->useHomeMark(markPath, markWaitMs);
        return launch;
    }

    const std::string markPath = HomeCopy::markPathIn(QDir::homePath().toStdString());
    const QString copySocket = testsupport::root() + "/run-a/ormil.sock";
    const QString launchSocket = testsupport::root() + "/run-b/ormil.sock";
};

// Every kind of launch reaches the copy of its home folder on the socket
// the mark names, and nothing is ended or started.
TEST_F(HomeCopyTest, ALaunchWithAnotherSocketHandsOverToTheCopyOfItsHome) {
    startHomeCopy({4242, self.installation, self.version});
    const QStringList cases[] = {{}, {"ormil://auth?token=t1"}, {"--toggle-dictation"}};
    for (const QStringList& args : cases) {
        auto launch = launchElsewhere(processes, SingleInstance::answerTimeoutMs);
        EXPECT_EQ(launch->start(args), SingleInstance::Outcome::handedOver)
            << args.join(' ').toStdString();
        EXPECT_FALSE(launch->isListening());
    }
    // A command before the application is made, as the front would.
    auto early = launchElsewhere(processes, SingleInstance::answerTimeoutMs);
    EXPECT_EQ(early->handOverBeforeStart({"--stop-dictation"}),
              SingleInstance::Outcome::handedOver);
    ASSERT_TRUE(testsupport::waitUntil([&] { return receivedSoFar().size() == 4; }));
    const auto got = receivedSoFar();
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i], cases[i]);
    EXPECT_EQ(got[3], QStringList{"--stop-dictation"});
    EXPECT_TRUE(processes.calls.isEmpty());
    EXPECT_FALSE(QFile::exists(launchSocket));
}

// A copy of the home folder that cannot take the launch (stopped or hung,
// another installation, nothing listening where its mark says) is neither
// ended nor joined by a second copy: the launch says so in one line, on
// stderr in the interface language and in the log, and ends.
TEST_F(HomeCopyTest, ACopyOfTheHomeThatCannotTakeTheLaunchIsToldAndLeftAlone) {
    struct Case {
        const char* name;
        std::string logReason;
    };
    const Case cases[] = {
        {"silent", "it did not answer"},
        {"other installation", "it is another installation or version"},
        {"not listening", "nothing answered on its socket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Worker copy;
        HomeCopy::Mark held;
        int silent = -1;
        const std::string name = c.name;
        if (name == "other installation") {
            copy.run([&] {
                auto* running = new SingleInstance(copySocket, {4242, self.installation, "0.9.0"},
                                                   ProcessControl::system(), Clock::system());
                running->useHomeMark(markPath);
                ASSERT_EQ(running->start({}), SingleInstance::Outcome::primary);
                copy.own(running);
            });
        } else {
            // The copy holds the mark; its socket never answers, or is not there.
            std::string why;
            ASSERT_EQ(held.claim(markPath, {4242, QFile::encodeName(copySocket).toStdString()},
                                 &why),
                      HomeCopy::Mark::Claim::taken)
                << why;
            if (name == "silent") silent = silentSocket(copySocket);
        }
        FakeProcessControl procs;
        auto launch = launchElsewhere(procs, 300, 300);
        std::optional<SingleInstance::Outcome> outcome;
        const std::string err = stderrOf([&] { outcome = launch->start({}); });
        EXPECT_EQ(outcome, SingleInstance::Outcome::refused);
        EXPECT_FALSE(launch->isListening());
        EXPECT_TRUE(procs.calls.isEmpty());
        EXPECT_EQ(err, "Ormil: another copy runs with this home folder (pid 4242, socket " +
                           copySocket.toStdString() +
                           ") and did not take this launch; no second copy was started\n");
        const QString log = testsupport::readFile(DebugLog::path());
        EXPECT_TRUE(log.contains(QString::fromStdString(
            "[App] Another copy runs with this home folder (pid 4242, socket " +
            copySocket.toStdString() + ") and did not take this launch (" + c.logReason +
            "); no second copy is started")))
            << log.toStdString();
        if (silent >= 0) ::close(silent);
        QFile::remove(copySocket);
    }
    // In the user's interface language.
    HomeCopy::Mark held;
    std::string why;
    ASSERT_EQ(held.claim(markPath, {4242, "/nowhere/ormil.sock"}, &why),
              HomeCopy::Mark::Claim::taken);
    SettingsStore::shared().set("interfaceLanguage", "de");
    SettingsStore::shared().flush();
    auto launch = launchElsewhere(processes, 300, 300);
    EXPECT_EQ(stderrOf([&] { launch->start({"--toggle-dictation"}); }),
              "Ormil: eine andere Kopie läuft mit diesem Home-Ordner (PID 4242, Socket "
              "/nowhere/ormil.sock) und hat diesen Start nicht übernommen; es wurde keine zweite "
              "Kopie gestartet\n");
}

// A copy that has taken the mark but does not listen yet is waited for.
TEST_F(HomeCopyTest, ACopyOfTheHomeThatIsStartingIsWaitedFor) {
    HomeCopy::Mark starting;
    std::string why;
    ASSERT_EQ(starting.claim(markPath, {4242, QFile::encodeName(copySocket).toStdString()}, &why),
              HomeCopy::Mark::Claim::taken);
    std::optional<SingleInstance::Outcome> outcome;
    std::thread launcher([&] {
        auto launch = launchElsewhere(processes, SingleInstance::answerTimeoutMs);
        outcome = launch->start({"ormil://auth?token=t2"});
    });
    // It listens only now (holding no mark of its own: the test holds it).
    runCopy(worker, copySocket, {4242, self.installation, self.version});
    launcher.join();
    EXPECT_EQ(outcome, SingleInstance::Outcome::handedOver);
}

// Two plain launches at the same moment, each with its own runtime folder:
// one becomes the copy, the other hands over to it.
TEST_F(HomeCopyTest, TwoLaunchesAtOnceWithDifferentSocketsMakeOneCopy) {
    Worker first, second;
    std::atomic<int> primaries = 0, handedOver = 0;
    std::atomic<int> argumentsSeen = 0;
    const auto startOn = [&](Worker& worker, const QString& socket) {
        worker.post([&, socket] {
            auto* launch = new SingleInstance(socket, {4242, self.installation, self.version},
                                              processes, Clock::system());
            launch->useHomeMark(markPath);
            QObject::connect(launch, &SingleInstance::argumentsReceived,
                             [&](const QStringList&) { ++argumentsSeen; });
            worker.own(launch);
            const auto outcome = launch->start({});
            if (outcome == SingleInstance::Outcome::primary) ++primaries;
            if (outcome == SingleInstance::Outcome::handedOver) ++handedOver;
        });
    };
    startOn(first, copySocket);
    startOn(second, launchSocket);
    ASSERT_TRUE(testsupport::waitUntil([&] { return primaries + handedOver == 2; }, 60000));
    EXPECT_EQ(primaries, 1);
    EXPECT_EQ(handedOver, 1);
    EXPECT_TRUE(testsupport::waitUntil([&] { return argumentsSeen == 1; }));
    EXPECT_NE(QFile::exists(copySocket), QFile::exists(launchSocket));
}

}  // namespace
