// Launching the real executable twice: the same installation hands over and
// exits, another installation ends the running copy and takes its place.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <chrono>
#include <cstring>

#include "AppProcessTest.h"

namespace {

TEST(SingleInstanceApp, SecondLaunchHandsOverAndOtherInstallationTakesOver) {
    // No tray host runs here: the application must keep running without one.
    auto first = apptest::launch();
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return apptest::runningPid() == first->processId(); }));

    auto second = apptest::launch(QStringLiteral(ORMIL_BINARY_PATH), {"ormil://auth?token=t"});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(apptest::runningPid(), first->processId());

    // A copy installed elsewhere is another installation.
    const QString other = apptest::installCopy(testsupport::root() + "/other");
    auto third = apptest::launch(other);
    ASSERT_TRUE(third->waitForStarted());
    ASSERT_TRUE(first->waitForFinished(20000));
    EXPECT_EQ(third->state(), QProcess::Running);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return apptest::runningPid() == third->processId(); }));
    apptest::stop(*third);
}

// What a desktop's key binding runs: with a copy running, the command is
// handed over without a window system (no display, no platform plugin).
TEST(SingleInstanceApp, CommandLaunchHandsOverWithoutStartingAGui) {
    auto first = apptest::launch();
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return apptest::runningPid() == first->processId(); }));
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return apptest::logText().contains("Hotkey service initialized"); }));

    QProcess command;
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("ORMIL_DEBUG_LOG"), apptest::logPath());
    command.setProcessEnvironment(environment);
    command.start(QStringLiteral(ORMIL_BINARY_PATH), {"--stop-dictation"});
    ASSERT_TRUE(command.waitForFinished(20000));
    EXPECT_EQ(command.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(command.exitCode(), 0);
    EXPECT_TRUE(testsupport::waitUntil([] {
        return apptest::logText().contains("[Hotkey] Command --stop-dictation (recording=false)");
    })) << apptest::logText().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(apptest::runningPid(), first->processId());
    apptest::stop(*first);
}

// The command launch is bin/ormil's front alone: while it waits for the
// running copy's answer it has loaded neither Qt nor the application module,
// and what it sends is the application's protocol. The running copy of this
// build is played by the test, so that it can look at the launch mid-way.
TEST(SingleInstanceApp, CommandLaunchLoadsNoQt) {
    const QByteArray path = QFile::encodeName(SingleInstance::defaultSocketPath());
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    QFile::remove(QString::fromLocal8Bit(path));
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    const auto closeServer = qScopeGuard([&] {
        ::close(server);
        ::unlink(path.constData());
    });

    auto command = apptest::launch(QStringLiteral(ORMIL_BINARY_PATH), {"--stop-dictation"});
    ASSERT_TRUE(command->waitForStarted());
    pollfd waiting{server, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 20000), 1);
    const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto closeConnection = qScopeGuard([&] { ::close(fd); });
    const QByteArray hello =
        QJsonDocument(
            QJsonObject{{"pid", qint64(::getpid())},
                        {"installation", QFileInfo(ORMIL_BINARY_PATH).canonicalFilePath()},
                        {"version", ORMIL_VERSION}})
            .toJson(QJsonDocument::Compact) +
        '\n';
    ASSERT_EQ(::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL), hello.size());
    QByteArray request;
    char chunk[4096];
    while (!request.contains('\n')) {
        pollfd readable{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&readable, 1, 20000), 1);
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        ASSERT_GT(n, 0);
        request.append(chunk, n);
    }
    // The command, and the moment the launch issued it on the steady clock.
    const QJsonObject sent = QJsonDocument::fromJson(request).object();
    EXPECT_EQ(sent.value("args").toArray(), QJsonArray{"--stop-dictation"});
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    EXPECT_LE(sent.value("issuedAt").toInteger(), now);
    EXPECT_GT(sent.value("issuedAt").toInteger(), now - 60000);

    const QString maps =
        QString::fromUtf8(testsupport::readFile(QString("/proc/%1/maps").arg(command->processId())));
    ASSERT_TRUE(maps.contains("ormil")) << maps.toStdString();
    EXPECT_FALSE(maps.contains("libQt6")) << maps.toStdString();
    EXPECT_FALSE(maps.contains("libormil_application")) << maps.toStdString();

    const QByteArray ok = "{\"ok\":true}\n";
    ASSERT_EQ(::send(fd, ok.constData(), size_t(ok.size()), MSG_NOSIGNAL), ok.size());
    ASSERT_TRUE(command->waitForFinished(20000));
    EXPECT_EQ(command->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(command->exitCode(), 0);
}

TEST(SingleInstanceApp, OverlongHandOverIsRefusedAndTheRunningCopyStays) {
    auto first = apptest::launch();
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return apptest::runningPid() == first->processId(); }));

    // More than the running copy takes in one hand-over (each argument
    // stays under the kernel's limit for one argument).
    const QStringList args{QString(100 * 1024, 'a'), QString(100 * 1024, 'b'),
                           QString(100 * 1024, 'c')};
    auto second = apptest::launch(QStringLiteral(ORMIL_BINARY_PATH), args);
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(apptest::runningPid(), first->processId());
    EXPECT_TRUE(apptest::logText().contains("[App] Hand-over refused"))
        << apptest::logText().toStdString();
    apptest::stop(*first);
}

}  // namespace
