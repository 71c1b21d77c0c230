// The history store held by another program (a backup tool, a second
// sqlite3 shell) with BEGIN EXCLUSIVE while the user dictates: every save,
// deletion and dictionary change returns at once and is listed as made,
// nothing is given up while the writer waits for the lock, and all of it
// lands in the file, in order, once the lock goes.
#include <gtest/gtest.h>

#include <QProcess>

#include "fakes/FakeClock.h"
#include "fakes/FakeNotifier.h"
#include "records/HistoryService.h"
#include "support/StoreLock.h"
#include "records/RecordsTestSupport.h"

namespace {

using recordstest::texts;

TEST(HistoryLockedStore, DictationsWhileAnotherProgramHoldsTheStoreLandInOrderWhenItLetsGo) {
    const QString dir = recordstest::freshDir("history-locked");
    const QString path = dir + "/Ormil/Ormil.sqlite";
    FakeClock clock;
    FakeNotifier notifier;
    HistoryService history(path, clock, notifier);
    history.saveTranscription("before the lock", "en", 1);
    history.saveTranscription("deleted while locked", "en", 1);
    history.finishWrites();
    const QUuid stored = history.fetchTranscriptions(1).first().value("id").toUuid();

    testsupport::StoreLock holder(path);
    ASSERT_TRUE(holder.locked());
    const qsizetype logBefore = testsupport::debugLogText().size();
    for (const char* text : {"first", "second", "kept then deleted", "third"}) {
        clock.advance(1);
        history.saveTranscription(text, "en", 1);
    }
    history.deleteTranscription(history.fetchTranscriptions(2).last().value("id").toUuid());
    history.deleteTranscription(stored);
    // A pulled or edited dictionary applies at once too.
    history.replaceAllDictionaryEntries({{"ormil", "Ormil"}});
    EXPECT_EQ(history.applyDictionary("said to ormil"), "said to Ormil");

    // The saves came back while the lock still holds: listed from memory,
    // none given up on, the user not told of a failure.
    EXPECT_EQ(texts(history.fetchTranscriptions(0)),
              QStringList({"third", "second", "first", "before the lock"}));
    EXPECT_EQ(history.unsavedTranscriptions(), 3);
    EXPECT_TRUE(notifier.notices.empty());
    const QString during = testsupport::debugLogText().mid(logBefore);
    EXPECT_FALSE(during.contains("kept in memory")) << during.toStdString();
    EXPECT_FALSE(during.contains("Transcription saved OK")) << during.toStdString();

    // The lock goes: the writer, still waiting on it, writes them without a
    // later try (the clock does not move).
    holder.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return history.unsavedTranscriptions() == 0; }));
    history.finishWrites();
    EXPECT_TRUE(notifier.notices.empty());
    EXPECT_EQ(clock.pendingTimers(), 0);
    const QStringList expected = {"third", "second", "first", "before the lock"};
    EXPECT_EQ(texts(history.fetchTranscriptions(0)), expected);
    HistoryService reopened(path, clock, FakeNotifier::unheard());
    EXPECT_EQ(texts(reopened.fetchTranscriptions(0)), expected);
    EXPECT_EQ(reopened.applyDictionary("said to ormil"), "said to Ormil");
}

}  // namespace
