// The home folder's mark of the running copy (launch/HomeCopy): who holds
// it and where it listens, where it is, and where it cannot be kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <functional>
#include <optional>

#include "launch/HomeCopy.h"
#include "support/TestSupport.h"

namespace {

using Claim = HomeCopy::Mark::Claim;

// One holder at a time, even within one process; what it wrote is read
// while it holds the mark, and nothing once it let go, however long the
// file's earlier content was.
TEST(HomeMark, OneHolderWhoseSocketIsReadWhileItHoldsIt) {
    const std::string path = HomeCopy::markPathIn(QDir::homePath().toStdString());
    EXPECT_EQ(HomeCopy::holderOf(path), std::nullopt);
    std::string why;
    HomeCopy::Mark first, second;
    const std::string longSocket = "/run/user/1000/" + std::string(60, 's') + "/ormil.sock";
    ASSERT_EQ(first.claim(path, {4242, longSocket}, &why), Claim::taken) << why;
    auto holder = HomeCopy::holderOf(path);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, 4242);
    EXPECT_EQ(holder->socketPath, longSocket);
    EXPECT_EQ(second.claim(path, {5, "/tmp/b.sock"}, &why), Claim::heldByAnother);
    EXPECT_EQ(HomeCopy::holderOf(path)->socketPath, longSocket);

    first.release();
    EXPECT_EQ(HomeCopy::holderOf(path), std::nullopt);
    const std::string quoted = "/tmp/a \"b\" \\c.sock";
    ASSERT_EQ(second.claim(path, {5, quoted}, &why), Claim::taken) << why;
    holder = HomeCopy::holderOf(path);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, 5);
    EXPECT_EQ(holder->socketPath, quoted);
    // This user's alone.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A program the copy starts does not keep the mark once the copy lets go.
TEST(HomeMark, NoChildKeepsIt) {
    const std::string path = HomeCopy::markPathIn(QDir::homePath().toStdString());
    HomeCopy::Mark mark;
    std::string why;
    ASSERT_EQ(mark.claim(path, {4242, "/tmp/a.sock"}, &why), Claim::taken) << why;
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(child.waitForStarted());
    const auto stop = qScopeGuard([&] {
        child.kill();
        child.waitForFinished();
    });
    mark.release();
    EXPECT_EQ(HomeCopy::holderOf(path), std::nullopt);
}

// The mark's path comes from the home folder alone: the runtime, cache and
// temporary folders a shell gives do not move it.
TEST(HomeMark, ItsPathDependsOnTheHomeFolderAlone) {
    const QString home = testsupport::root() + "/home";
    const std::string expected = home.toStdString() + "/.cache/Ormil/running-copy.lock";
    EXPECT_EQ(HomeCopy::defaultMarkPath(), expected);
    const QByteArray saved[] = {qgetenv("XDG_RUNTIME_DIR"), qgetenv("XDG_CACHE_HOME"),
                                qgetenv("TMPDIR"), qgetenv("HOME")};
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", saved[0]);
        qputenv("XDG_CACHE_HOME", saved[1]);
        qputenv("TMPDIR", saved[2]);
        qputenv("HOME", saved[3]);
    });
    qputenv("XDG_RUNTIME_DIR", "/run/user/elsewhere");
    qputenv("XDG_CACHE_HOME", "/var/cache/elsewhere");
    qputenv("TMPDIR", "/var/tmp");
    qputenv("HOME", (home + "/").toUtf8());
    EXPECT_EQ(HomeCopy::defaultMarkPath(), expected);
    qputenv("HOME", "");
    EXPECT_EQ(HomeCopy::defaultMarkPath(), "/.cache/Ormil/running-copy.lock");
}

// Where the folder or the file could be swapped by someone else, no mark is
// kept (the launch goes on without one), and nothing is written through a
// link.
TEST(HomeMark, IsNotKeptWhereOthersCouldSwapIt) {
    const QString root = testsupport::root();
    struct Case {
        const char* name;
        std::function<void(const QString& folder, const QString& file)> prepare;
    };
    const Case cases[] = {
        {"folder open to others",
         [](const QString& folder, const QString&) {
             QDir().mkpath(folder);
             ::chmod(QFile::encodeName(folder).constData(), 0777);
         }},
        {"folder is a link",
         [&](const QString& folder, const QString&) {
             QDir().mkpath(root + "/elsewhere");
             QDir().mkpath(QFileInfo(folder).absolutePath());
             QFile::link(root + "/elsewhere", folder);
         }},
        {"file is a link",
         [&](const QString& folder, const QString& file) {
             QDir().mkpath(folder);
             testsupport::writeFile(root + "/target", "untouched");
             QFile::link(root + "/target", file);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = root + QStringLiteral("/home-%1").arg(++n);
        const std::string path = HomeCopy::markPathIn(home.toStdString());
        const QString file = QString::fromStdString(path);
        c.prepare(QFileInfo(file).absolutePath(), file);
        HomeCopy::Mark mark;
        std::string why;
        EXPECT_EQ(mark.claim(path, {4242, "/tmp/a.sock"}, &why), Claim::unavailable);
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(mark.held());
        EXPECT_EQ(HomeCopy::holderOf(path), std::nullopt);
    }
    EXPECT_EQ(testsupport::readFile(root + "/target"), "untouched");
}

}  // namespace
