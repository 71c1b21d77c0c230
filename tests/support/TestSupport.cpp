#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "platform/DebugLog.h"

namespace testsupport {

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void processEvents(int ms) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (ms > 0) QThread::msleep(1);
    } while (t.elapsed() < ms);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
}

QByteArray runProgram(const QString& program, const QStringList& args, int* exitCode,
                      const QByteArray& input) {
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

QString debugLogText() { return QString::fromUtf8(readFile(DebugLog::path())); }

namespace {
constexpr char kInsideVariable[] = "ORMIL_TEST_PRIVATE_MOUNTS";
}

bool insidePrivateMountNamespace() {
    return qgetenv(kInsideVariable) == "1";
}

bool canMakeMountNamespace() {
    return ::geteuid() == 0 && !QStandardPaths::findExecutable("unshare").isEmpty();
}

void runThisTestInPrivateMountNamespace() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kInsideVariable), QStringLiteral("1"));
    // The child's folders lie in this test's, which goes when this test
    // ends: the child's mount points cannot be removed while it still runs.
    environment.insert(QStringLiteral("ORMIL_KEEP_TEST_DIRS"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                 QStringLiteral("private"), QCoreApplication::applicationFilePath(), filter});
    ASSERT_TRUE(child.waitForStarted()) << "unshare did not start";
    ASSERT_TRUE(child.waitForFinished(600000)) << "the test in its mount namespace did not end";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the test failed in its private mount namespace";
}

bool mountTmpfs(const QString& folder, int sizeKb, bool readOnly) {
    if (!insidePrivateMountNamespace() || !QDir().mkpath(folder)) return false;
    const QByteArray options = "size=" + QByteArray::number(sizeKb) + "k,mode=0755";
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                   readOnly ? MS_RDONLY : 0, options.constData()) == 0;
}

bool remount(const QString& folder, bool readOnly) {
    if (!insidePrivateMountNamespace()) return false;
    return ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr,
                   MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
}

QString fillDisk(const QString& folder) {
    const QString path = folder + QStringLiteral("/filler");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return path;
    const QByteArray block(4096, 'x');
    while (file.write(block) > 0) {
    }
    // The last partial block: down to single bytes.
    while (file.write("x", 1) > 0) {
    }
    return path;
}

bool hasDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }
bool hasPulse() { return !qEnvironmentVariableIsEmpty("ORMIL_TEST_MIC_FIFO"); }

}  // namespace testsupport
