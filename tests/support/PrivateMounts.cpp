/*
 * Lets a test mount file systems without touching the host: inPrivateMountNamespace reruns just
 * the current test under unshare with a marker variable set, and that rerun sees the marker and
 * goes on. mountTmpfs and remount go through runMount, which refuses to act unless the marker is
 * present. fillDisk then writes into a folder until its file system takes no more.
 */
#include "support/PrivateMounts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "support/TestSupport.h"

namespace {
const char* const kInside = "ORMIL_TEST_PRIVATE_MOUNTS";
}

bool testsupport::inPrivateMountNamespace() {
    // The marker is set only in the rerun below, so the rerun does not spawn yet another one.
    if (qEnvironmentVariableIsSet(kInside)) return true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QStringList args{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                     QStringLiteral("private")};
    // Without root, a user namespace of its own gives the right to mount.
    if (::geteuid() != 0) args << QStringLiteral("--map-root-user");
    // For a test Disk.Full the child gets --gtest_filter=Disk.Full, so it runs that single test
    // and nothing else.
    args << QCoreApplication::applicationFilePath()
         << QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kInside), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("unshare"), args);
    const bool finished = run.waitForFinished(300000);
    const QString output = QString::fromUtf8(run.readAll());
    // Success needs a normal exit with code 0 and gtest's summary of one passed test; otherwise
    // the merged output is shown.
    EXPECT_TRUE(finished && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
                output.contains(QLatin1String("[  PASSED  ] 1 test")))
        << "the run in a private mount namespace:\n"
        << output.toStdString();
    return false;
}

namespace {
bool runMount(const QStringList& args) {
    EXPECT_TRUE(qEnvironmentVariableIsSet(kInside))
        << "mounts are made in a private namespace only";
    if (!qEnvironmentVariableIsSet(kInside)) return false;
    int exitCode = -1;
    const QByteArray output = testsupport::runProgram(QStringLiteral("mount"), args, &exitCode);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    return exitCode == 0;
}
}  // namespace

bool testsupport::mountTmpfs(const QString& path, qint64 bytes, bool readOnly) {
    QDir().mkpath(path);
    // For 1048576 bytes read-only the options read size=1048576,mode=0700,ro.
    return runMount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1,mode=0700%2")
                         .arg(bytes)
                         .arg(readOnly ? QStringLiteral(",ro") : QString()),
                     QStringLiteral("tmpfs"), path});
}

bool testsupport::remount(const QString& path, bool readOnly) {
    return runMount({QStringLiteral("-o"),
                     readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"), path});
}

QString testsupport::fillDisk(const QString& folder) {
    const QString path = folder + QStringLiteral("/filler");
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0) << path.toStdString();
    if (fd < 0) return path;
    const QByteArray block(4096, 'x');
    qsizetype size = block.size();
    // Down to single bytes: no block of any size fits afterwards.
    while (size > 0) {
        // A failed write halves the size and a successful one keeps it; starting at 4096, the size
        // reaches 0 after thirteen failures, 2048 down to 1 and then 0.
        if (::write(fd, block.constData(), size_t(size)) < 0) size /= 2;
    }
    ::close(fd);
    return path;
}
