// The running application and new mounts, in a mount namespace of the
// test's own: a mount elsewhere named like a release leaves it running, a
// release medium under /mnt/ ends it.
#include <gtest/gtest.h>

#include <QDir>

#include "AppProcessTest.h"
#include "support/PrivateMounts.h"

namespace {

TEST(MountRuleApp, OnlyAReleaseMediumUnderTheMediaFoldersEndsTheRunningCopy) {
    if (!testsupport::inPrivateMountNamespace()) return;
    // /mnt itself becomes a tmpfs of this namespace: the medium's folder is
    // made there, never in the machine's /mnt.
    ASSERT_TRUE(testsupport::mountTmpfs("/mnt", 64 * 1024));
    auto app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return apptest::runningPid() == app->processId(); }));
    // The launch sequence runs once the mount table was read.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return apptest::logText().contains("[App] Ormil launching..."); }));

    const QString backup = testsupport::root() + "/x/ormil-backup";
    ASSERT_TRUE(testsupport::mountTmpfs(backup, 64 * 1024));
    ASSERT_TRUE(testsupport::mountTmpfs("/mnt/ORMIL 2.0", 64 * 1024));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->state() == QProcess::NotRunning; }));
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    // Each new mount point is judged on its own: only the medium's is named.
    const QString log = apptest::logText();
    EXPECT_TRUE(log.contains("[App] Mounted /mnt/ORMIL 2.0 — quitting")) << log.toStdString();
    EXPECT_FALSE(log.contains("ormil-backup")) << log.toStdString();
}

}  // namespace
