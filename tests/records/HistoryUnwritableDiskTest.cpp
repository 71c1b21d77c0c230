// The history store on a disk of the test's own (a tmpfs in a private mount
// namespace) that fills up or turns read-only: dictations are kept in memory
// and listed, the user is told once, and they are written when the disk can
// take them again.
#include <gtest/gtest.h>

#include <QFile>

#include "core/L10n.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeNotifier.h"
#include "records/HistoryService.h"
#include "support/PrivateMounts.h"
#include "records/RecordsTestSupport.h"
#include "support/TestSupport.h"

namespace {

using recordstest::texts;

// Runs only inside a private mount namespace; anywhere else it returns at once and passes without
// checking anything.
TEST(HistoryUnwritableDisk, AFullDiskKeepsDictationsUntilSpaceComesBack) {
    if (!testsupport::inPrivateMountNamespace()) return;
    const QString disk = testsupport::root() + "/disk";
    ASSERT_TRUE(testsupport::mountTmpfs(disk, 1 << 20));
    const QString path = disk + "/Ormil/Ormil.sqlite";
    FakeClock clock;
    FakeNotifier notifier;
    HistoryService history(path, clock, notifier);
    history.saveTranscription("before the disk filled", "en", 1);
    history.finishWrites();
    ASSERT_EQ(history.unsavedTranscriptions(), 0);

    // fillDisk returns the file it used to fill the disk; removing that file gives the space back.
    const QString filler = testsupport::fillDisk(disk);
    for (const char* text : {"first while full", "second while full"}) {
        clock.advance(1);
        history.saveTranscription(text, "en", 1);
    }
    history.finishWrites();
    EXPECT_EQ(history.unsavedTranscriptions(), 2);
    EXPECT_EQ(texts(history.fetchTranscriptions(7)),
              QStringList({"second while full", "first while full", "before the disk filled"}));
    // A retry while the disk is still full keeps both dictations unsaved and sends no second
    // notice.
    clock.advance(HistoryService::unsavedRetrySeconds);  // still full
    history.finishWrites();
    EXPECT_EQ(history.unsavedTranscriptions(), 2);
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].title, L10n::historyNotSavedTitle());

    // With space back, the next retry writes both kept dictations in their order, and no new
    // notice is sent.
    ASSERT_TRUE(QFile::remove(filler));
    clock.advance(HistoryService::unsavedRetrySeconds);
    history.finishWrites();
    EXPECT_EQ(history.unsavedTranscriptions(), 0);
    EXPECT_EQ(notifier.notices.size(), 1u);
    HistoryService reopened(path, clock, FakeNotifier::unheard());
    EXPECT_EQ(texts(reopened.fetchTranscriptions(0)),
              QStringList({"second while full", "first while full", "before the disk filled"}));
}

TEST(HistoryUnwritableDisk, AReadOnlyHomeAtLaunchKeepsDictationsUntilItIsWritable) {
    if (!testsupport::inPrivateMountNamespace()) return;
    const QString home = testsupport::root() + "/ro-home";
    // The third argument mounts this tmpfs read-only, so no folder of the store path below it can
    // be created.
    ASSERT_TRUE(testsupport::mountTmpfs(home, 1 << 20, true));
    const QString path = home + "/.local/share/Ormil/Ormil.sqlite";
    FakeClock clock;
    FakeNotifier notifier;
    HistoryService history(path, clock, notifier);
    history.saveTranscription("said while read-only", "en", 1);
    clock.advance(1);
    history.saveTranscription("said again", "en", 1);
    history.finishWrites();
    EXPECT_FALSE(history.isStoreLoaded());
    EXPECT_EQ(texts(history.fetchTranscriptions(7)),
              QStringList({"said again", "said while read-only"}));
    EXPECT_EQ(notifier.notices.size(), 1u);

    // remount with false makes the home writable. The next retry both loads the store and writes
    // the two kept dictations.
    ASSERT_TRUE(testsupport::remount(home, false));
    clock.advance(HistoryService::unsavedRetrySeconds);
    history.finishWrites();
    EXPECT_EQ(history.unsavedTranscriptions(), 0);
    EXPECT_TRUE(history.isStoreLoaded());
    EXPECT_EQ(texts(HistoryService(path, clock, FakeNotifier::unheard()).fetchTranscriptions(0)),
              QStringList({"said again", "said while read-only"}));

    // Full later on: a new spell of failures is told again, once.
    testsupport::fillDisk(home);
    history.saveTranscription("one", "en", 1);
    history.saveTranscription("two", "en", 1);
    history.finishWrites();
    EXPECT_EQ(history.unsavedTranscriptions(), 2);
    EXPECT_EQ(notifier.notices.size(), 2u);
}

}  // namespace
