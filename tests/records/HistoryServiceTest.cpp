/*
 * Exercises HistoryService against a real SQLite file made fresh for each test. It covers
 * whole-word replacement through the dictionary and snippet collections, their ordering and edits,
 * paging and search of transcriptions, and the data-changed posts each change makes. It also
 * covers what happens when the store cannot open, is damaged, or refuses a write. A FakeClock
 * drives both record timestamps and the retry timer, so tests advance time by hand and call
 * finishWrites before checking what was written or posted. A second raw QSQLITE connection lets a
 * test change the file behind the service.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "core/L10n.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeNotifier.h"
#include "records/HistoryService.h"
#include "records/RecordsTestSupport.h"

using recordstest::DataChangedCounter;

namespace {

class HistoryServiceTest : public ::testing::Test {
protected:
    // The folder name carries the test's name, so each test starts from its own empty directory.
    // The store path sits one folder deeper than that directory, so the service has to create that
    // folder itself on its first write.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = recordstest::freshDir(QStringLiteral("history-") + info->name());
        path = dir + QStringLiteral("/Ormil/Ormil.sqlite");
        // FakeNotifier::unheard() is passed where notices are not checked; tests that count
        // notices build their own FakeNotifier.
        history = std::make_unique<HistoryService>(path, clock, FakeNotifier::unheard());
    }

    // Returns the "text" field of each record in list order. A record without that field gives an
    // empty string, because an invalid QVariant converts to an empty QString.
    QStringList texts(const QList<HistoryRecord>& records) {
        QStringList out;
        for (const HistoryRecord& r : records) out << r.value("text").toString();
        return out;
    }

    // Runs sql on a second connection to the same file (as another writer would).
    void execOnSecondConnection(const QString& sql) {
        {
            // The inner block destroys the QSqlDatabase and QSqlQuery handles before
            // removeDatabase runs; Qt warns and keeps the connection if handles to it are still
            // alive. The fixed name "second" allows only one such connection at a time.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "second");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase("second");
    }

    // One clock is shared by every service a test builds, so a reopened service reads the same
    // time.
    FakeClock clock;
    QString dir;
    QString path;
    // Held by pointer so a test can reset it, closing the store before the same file is checked or
    // reopened.
    std::unique_ptr<HistoryService> history;
};

// One table row: entries are (trigger, replacement) pairs loaded in one go, and input must come
// out as expected. name labels failures through SCOPED_TRACE.
struct ReplacementCase {
    const char* name;
    QList<QPair<QString, QString>> entries;
    QString input;
    QString expected;
};

// Worked rows. "chains apply in trigger order": a→b runs before b→c, so "a" becomes "b" and then
// "c". "capitals sort first": "X" (U+58) runs before "x" (U+78) and matches "x" regardless of
// case, giving "upper"; the "x" entry then finds no word in "upper". "$05" is "$0" followed by a
// plain "5", so "v" gives "v5". The C++ literal "C:\\\\dir\\n" is C:\\dir\n: the escaped backslash
// gives one "\" and "\n" gives a plain "n".
const ReplacementCase kReplacementCases[] = {
    {"whole words, any case", {{"ai", "AI"}}, "Ai and ai, but not aim", "AI and AI, but not aim"},
    {"Cyrillic whole words",
     {{"привет", "Здравствуйте"}},
     "Привет, приветствие и ПРИВЕТ",
     "Здравствуйте, приветствие и Здравствуйте"},
    {"digits and underscore are word characters",
     {{"ai", "AI"}},
     "ai_model ai2 2ai ai",
     "ai_model ai2 2ai AI"},
    {"metacharacters are literal", {{"c.t", "X"}}, "cat c.t", "cat X"},
    // Word boundaries: punctuation at a trigger's edge needs a word character
    // beyond it.
    {"trailing punctuation", {{"c++", "C++"}}, "c++ code, c++. c++x", "c++ code, c++. C++x"},
    {"leading punctuation", {{".net", ".NET"}}, "use .net; not asp.net", "use .net; not asp.NET"},
    {"combining marks belong to their word",
     {{"क", "X"}, {"ma", "Y"}},
     "क कि का ma ma\u0300",
     "X कि का Y ma\u0300"},
    {"phrase trigger", {{"new line", "\n"}}, "one New Line two", "one \n two"},
    {"chains apply in trigger order", {{"b", "c"}, {"a", "b"}}, "a", "c"},
    {"capitals sort first", {{"x", "lower"}, {"X", "upper"}}, "x", "upper"},
    {"empty replacement deletes the word", {{"um", ""}}, "so um yes", "so  yes"},
    {"blank triggers are skipped", {{"", "X"}, {"  ", "Y"}, {"\t", "Z"}}, "a  b\tc", "a  b\tc"},
    {"replacement keeps its own case", {{"NASA", "nasa"}}, "Nasa NASA", "nasa nasa"},
    {"no entries", {}, "left as is", "left as is"},
    // The replacement is a template over the match: "$0" is the matched text
    // as typed, a backslash makes the next character plain, and a group the
    // pattern does not have (it has only the whole match) is text.
    {"$0 keeps the typed case", {{"gpt", "[$0]"}}, "Gpt, GPT, gpt", "[Gpt], [GPT], [gpt]"},
    {"$0 in Cyrillic and twice", {{"да", "$0-$0"}}, "ДА", "ДА-ДА"},
    {"an escaped dollar is text", {{"zero", "\\$0"}}, "zero", "$0"},
    {"a backslash keeps the next character", {{"dir", "C:\\\\dir\\n"}}, "dir", "C:\\dirn"},
    {"an escaped backslash before a group", {{"x", "\\\\$0"}}, "x", "\\x"},
    {"a last backslash stays", {{"back", "back\\"}}, "back", "back\\"},
    {"groups the pattern lacks stay as written",
     {{"price", "$5, $1 or $10"}},
     "price",
     "$5, $1 or $10"},
    {"a dollar without a digit is text", {{"usd", "US$ $x $"}}, "usd", "US$ $x $"},
    {"digits after $0 are text", {{"v", "$05"}}, "v", "v5"},
};

}  // namespace

// Each row runs twice, once as a dictionary and once as snippets, with the other collection
// emptied each time. A pass shows that the same rules hold in both collections and that one
// collection never feeds the other's apply call.
TEST_F(HistoryServiceTest, DictionaryAndSnippetsReplaceWholeWordsByTemplates) {
    for (const ReplacementCase& c : kReplacementCases) {
        SCOPED_TRACE(c.name);
        // replaceAllDictionaryEntries swaps out the whole collection, so entries from the previous
        // row leave nothing behind.
        history->replaceAllDictionaryEntries(c.entries);
        EXPECT_EQ(history->applyDictionary(c.input), c.expected);
        // Snippets run through the same rules on their own collection.
        history->replaceAllSnippets(c.entries);
        // Emptying the dictionary before applySnippets keeps the snippet result from depending on
        // both collections.
        history->replaceAllDictionaryEntries({});
        EXPECT_EQ(history->applySnippets(c.input), c.expected);
        EXPECT_EQ(history->applyDictionary(c.input), c.input);
        history->replaceAllSnippets({});
    }
}

TEST_F(HistoryServiceTest, EditsTakeEffectInTheNextReplacement) {
    history->saveDictionaryEntry("gpt", "GPT");
    EXPECT_EQ(history->applyDictionary("gpt"), "GPT");
    // The record id is the handle that updates and deletes take.
    const QUuid id = history->fetchDictionary().first().value("id").toUuid();
    history->updateDictionaryEntry(id, "gpt", "ChatGPT");
    EXPECT_EQ(history->applyDictionary("gpt"), "ChatGPT");
    history->saveDictionaryEntry("ok", "OK");
    EXPECT_EQ(history->applyDictionary("gpt ok"), "ChatGPT OK");
    history->deleteDictionaryEntry(id);
    EXPECT_EQ(history->applyDictionary("gpt ok"), "gpt OK");
    // Removes the remaining "ok" entry, so the entry saved through the other service below is the
    // only one.
    history->deleteDictionaryEntry(history->fetchDictionary().first().value("id").toUuid());

    // A change made through another connection to the same file counts too.
    HistoryService other(path, clock, FakeNotifier::unheard());
    other.saveDictionaryEntry("ok", "Okay");
    // finishWrites makes the other service's write reach the file before history reads it.
    // Whatever history keeps in memory must therefore reflect writes made through another
    // connection.
    other.finishWrites();
    EXPECT_EQ(history->applyDictionary("gpt ok"), "gpt Okay");

    history->saveSnippet("адрес", "ул. Садовая, 1");
    EXPECT_EQ(history->applySnippets("Мой адрес."), "Мой ул. Садовая, 1.");
    const QUuid snippetId = history->fetchSnippets().first().value("id").toUuid();
    // An update may change a snippet's trigger: after the rename, the old trigger "адрес" is left
    // as typed.
    history->updateSnippet(snippetId, "почта", "me@example.org");
    EXPECT_EQ(history->applySnippets("адрес, почта"), "адрес, me@example.org");
}

TEST_F(HistoryServiceTest, CollectionsSortInCodePointOrderAndUpdateTheFirstMatch) {
    for (const char* t : {"b", "B", "a", "A", "Ä"}) history->saveDictionaryEntry(t, t);
    QStringList triggers;
    for (const HistoryRecord& r : history->fetchDictionary())
        triggers << r.value("trigger").toString();
    // Code point order: "A" (U+41), "B" (U+42), "a" (U+61), "b" (U+62), "Ä" (U+C4). A locale
    // collation would instead group each letter's cases together.
    EXPECT_EQ(triggers, QStringList({"A", "B", "a", "b", "Ä"}));

    const HistoryRecord first = history->fetchDictionary().first();
    EXPECT_TRUE(first.value("id").toUuid() != QUuid());
    // The update keeps the entry's id but changes its trigger, so the entry moves: "A" becomes "Z"
    // and now sorts between "B" and "a".
    history->updateDictionaryEntry(first.value("id").toUuid(), "Z", "zed");
    QStringList after;
    for (const HistoryRecord& r : history->fetchDictionary())
        after << r.value("trigger").toString() + "=" + r.value("replacement").toString();
    EXPECT_EQ(after, QStringList({"B=B", "Z=zed", "a=a", "b=b", "Ä=Ä"}));
}

TEST_F(HistoryServiceTest, WordCounts) {
    // Only the space character separates words. "one\ntwo" and "tab\tseparated" count as one word
    // each. Runs of spaces and leading or trailing spaces add no empty words, so " lead and trail
    // " gives 3.
    const std::pair<QString, int> cases[] = {
        {"a  b c", 3},
        {"", 0},
        {"   ", 0},
        {"one\ntwo", 1},
        {"tab\tseparated", 1},
        {" lead and trail ", 3},
        {"Привет, мир", 2},
    };
    for (const auto& [text, count] : cases)
        EXPECT_EQ(HistoryService::wordCount(text), count) << text.toStdString();

    // The stored record carries the word count computed from its text and the FakeClock's current
    // time as its timestamp.
    history->saveTranscription("one two  three", "en", 2.5);
    const HistoryRecord r = history->fetchTranscriptions(1).first();
    EXPECT_EQ(r.value("wordCount").toInt(), 3);
    EXPECT_EQ(r.value("language").toString(), "en");
    EXPECT_DOUBLE_EQ(r.value("duration").toDouble(), 2.5);
    EXPECT_EQ(r.value("timestamp").toDateTime(), clock.currentDateTime());
}

TEST_F(HistoryServiceTest, FetchesNewestFirstInPages) {
    // Ten saves one minute apart give t0 as the oldest and t9 as the newest.
    for (int i = 0; i < 10; ++i) {
        history->saveTranscription(QString("t%1").arg(i), "en", 1);
        clock.advance(60);
    }
    // Two saves within the same millisecond still come back newest first.
    history->saveTranscription("same-1", "en", 1);
    history->saveTranscription("same-2", "en", 1);

    // The arguments are (limit, offset). (3, 3) skips the first three records. (5, 10) on twelve
    // records returns only the last two. A limit of 0 returns all twelve, and an offset past the
    // end gives an empty list.
    EXPECT_EQ(texts(history->fetchTranscriptions(3, 0)), QStringList({"same-2", "same-1", "t9"}));
    EXPECT_EQ(texts(history->fetchTranscriptions(3, 3)), QStringList({"t8", "t7", "t6"}));
    EXPECT_EQ(texts(history->fetchTranscriptions(5, 10)), QStringList({"t1", "t0"}));
    EXPECT_EQ(history->fetchTranscriptions(0).size(), 12);
    EXPECT_TRUE(history->fetchTranscriptions(7, 50).isEmpty());
}

TEST_F(HistoryServiceTest, SearchIgnoresCaseAndAccentsAndTakesQueriesLiterally) {
    // Saves are one second apart and results come newest first. That is why "cafe creme brûlée"
    // lists before "Café crème", and why "nothing here" is the newest record.
    const char* stored[] = {"Café crème", "cafe creme brûlée",     "Ёлка в лесу", "100% sure",
                            "file_name",  "he said \"hi*\" twice", "nothing here"};
    for (const char* t : stored) {
        history->saveTranscription(QString::fromUtf8(t), "ru", 1);
        clock.advance(1);
    }
    // Queries match as substrings, ignoring case and accents. "CAFÉ" finds both café records,
    // "елка" finds "Ёлка", and "E CR" matches across the space in "cafe creme". "%", "_", quotes
    // and "*" match only themselves; a wildcard reading of "_" would match every record.
    const std::pair<QString, QStringList> cases[] = {
        {"CAFÉ", {"cafe creme brûlée", "Café crème"}},
        {"CREME", {"cafe creme brûlée", "Café crème"}},
        {"елка", {"Ёлка в лесу"}},
        {"ЛЕС", {"Ёлка в лесу"}},
        {"%", {"100% sure"}},
        {"_", {"file_name"}},
        {"ёл", {"Ёлка в лесу"}},
        {"\"HI*\"", {"he said \"hi*\" twice"}},
        {"E CR", {"cafe creme brûlée", "Café crème"}},
        {"absent", {}},
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(texts(history->searchTranscriptions(query)), expected) << query.toStdString();
    // An empty query matches every record, newest first.
    EXPECT_EQ(history->searchTranscriptions("").size(), 7);
    EXPECT_EQ(texts(history->searchTranscriptions("")).first(), "nothing here");

    // Deleted records leave the search too, even when a new record takes
    // over the storage slot of the deleted one.
    history->deleteTranscription(history->fetchTranscriptions(1).first().value("id").toUuid());
    history->saveTranscription("fresh words", "en", 1);
    // The deleted record was "nothing here", the newest one; its words must not be found through
    // "fresh words", which was saved after the delete.
    EXPECT_TRUE(history->searchTranscriptions("nothing").isEmpty());
    EXPECT_EQ(texts(history->searchTranscriptions("fresh")), QStringList({"fresh words"}));
    history->clearAllTranscriptions();
    history->saveTranscription("after clearing", "en", 1);
    // After clearing, texts held only by cleared records are no longer found, "%" included.
    EXPECT_TRUE(history->searchTranscriptions("café").isEmpty());
    EXPECT_TRUE(history->searchTranscriptions("%").isEmpty());
    // The search index still agrees with the records it was built from.
    execOnSecondConnection(
        "INSERT INTO transcription_search (transcription_search) VALUES ('integrity-check')");
}

TEST_F(HistoryServiceTest, DataChangedOncePerChangeNeverForANoOpAndAfterTheCall) {
    history->saveTranscription("keep", "en", 1);
    history->saveDictionaryEntry("a", "b");
    history->finishWrites();
    // reset first drains posts still queued from the setup saves, so they are not counted against
    // the first step.
    DataChangedCounter counter;
    counter.reset();

    // A freshly generated id matches no record, so steps that use it must post nothing.
    const QUuid unknown = QUuid::createUuid();
    const QUuid transcription = history->fetchTranscriptions(1).first().value("id").toUuid();
    const QUuid entry = history->fetchDictionary().first().value("id").toUuid();
    struct Step {
        const char* name;
        std::function<void()> run;
        int posts;
    };
    const Step steps[] = {
        {"save transcription", [&] { history->saveTranscription("x", "en", 1); }, 1},
        {"delete unknown transcription", [&] { history->deleteTranscription(unknown); }, 0},
        {"delete transcription", [&] { history->deleteTranscription(transcription); }, 1},
        {"update unknown entry", [&] { history->updateDictionaryEntry(unknown, "q", "r"); }, 0},
        {"update to the same values", [&] { history->updateDictionaryEntry(entry, "a", "b"); }, 0},
        {"update entry", [&] { history->updateDictionaryEntry(entry, "a", "c"); }, 1},
        {"replace with three",
         [&] {
             history->replaceAllDictionaryEntries({{"1", "1"}, {"2", "2"}, {"3", "3"}});
         },
         1},
        {"replace with none", [&] { history->replaceAllDictionaryEntries({}); }, 1},
        {"replace none with none", [&] { history->replaceAllDictionaryEntries({}); }, 0},
        {"delete unknown snippet", [&] { history->deleteSnippet(unknown); }, 0},
        {"save snippet", [&] { history->saveSnippet("s", "t"); }, 1},
        {"clear transcriptions", [&] { history->clearAllTranscriptions(); }, 1},
        {"clear empty history", [&] { history->clearAllTranscriptions(); }, 0},
    };
    // Each step ends with finishWrites before counting. soFar, read without running the event
    // loop, must still be 0 because posts are queued rather than delivered inside the call.
    // settled then runs the loop and returns the real count. Updating to equal values, or
    // replacing an empty collection with an empty one, counts as no change.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        counter.reset();
        s.run();
        history->finishWrites();
        EXPECT_EQ(counter.soFar(), 0) << "posted inside the call";
        EXPECT_EQ(counter.settled(), s.posts);
    }
    // "keep" was deleted by the third step and "x" by the clear, so no transcription remains.
    EXPECT_TRUE(history->fetchTranscriptions(0).isEmpty());
}

TEST_F(HistoryServiceTest, AWriteBeforeAnyReadOpensTheStore) {
    history->saveTranscription("first words", "en", 1);
    history->finishWrites();
    // debugLogText returns the log written so far; the service's log wording is checked word for
    // word.
    const QString log = testsupport::debugLogText();
    EXPECT_TRUE(log.contains("[CoreData] Store loaded OK: " + path));
    EXPECT_TRUE(log.contains("[CoreData] saveTranscription called, isStoreLoaded=true"));
    EXPECT_TRUE(log.contains("[CoreData] Transcription saved OK"));
    EXPECT_EQ(texts(history->fetchTranscriptions(7)), QStringList({"first words"}));

    // A store in a folder that already exists: writes to both collections also succeed before any
    // fetch.
    HistoryService other(dir + "/other.sqlite", clock, FakeNotifier::unheard());
    other.saveDictionaryEntry("x", "y");
    other.saveSnippet("s", "t");
    EXPECT_EQ(other.fetchDictionary().size(), 1);
    EXPECT_EQ(other.fetchSnippets().size(), 1);
}

TEST_F(HistoryServiceTest, RecordsSurviveReopeningAndTheFileIsPrivate) {
    history->saveTranscription("kept", "de", 3);
    history->saveDictionaryEntry("k", "v");
    // Resetting the pointer destroys the service and closes its connection before the permission
    // check and the reopen.
    history.reset();
    // In Qt's permission flags, 0x0077 covers the group and other bits. All of them must be clear,
    // leaving access to the owner alone.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);

    HistoryService again(path, clock, FakeNotifier::unheard());
    EXPECT_EQ(texts(again.fetchTranscriptions(7)), QStringList({"kept"}));
    EXPECT_EQ(again.applyDictionary("k"), "v");
}

TEST_F(HistoryServiceTest, AStoreThatCannotOpenKeepsDictationsUntilItCan) {
    // A regular file where the folder should be: no user, not even root,
    // can create the store below it.
    testsupport::writeFile(dir + "/blocked", "not a folder");
    const QString blockedPath = dir + "/blocked/Ormil.sqlite";
    FakeNotifier notifier;
    HistoryService broken(blockedPath, clock, notifier);
    DataChangedCounter counter;
    counter.reset();

    // Read before the first save, because a late write must keep the dictation's own time rather
    // than the time it finally lands.
    const QDateTime firstTime = clock.currentDateTime();
    broken.saveTranscription("kept one", "en", 1);
    clock.advance(1);
    broken.saveTranscription("kept two", "de", 2);
    // Dictionary and snippet writes are not kept for later: the dictionary stays empty and
    // applyDictionary leaves "a" as it is.
    broken.saveDictionaryEntry("a", "b");
    broken.replaceAllSnippets({{"s", "t"}});
    broken.finishWrites();
    EXPECT_FALSE(broken.isStoreLoaded());
    EXPECT_EQ(broken.unsavedTranscriptions(), 2);
    // Listed with the stored records meanwhile, each at once.
    EXPECT_EQ(counter.settled(), 2);
    EXPECT_EQ(texts(broken.fetchTranscriptions(7)), QStringList({"kept two", "kept one"}));
    // Paging and search run over the kept dictations the same way they run over stored ones.
    EXPECT_EQ(texts(broken.fetchTranscriptions(1, 1)), QStringList({"kept one"}));
    EXPECT_EQ(texts(broken.searchTranscriptions("KEPT ONE")), QStringList({"kept one"}));
    EXPECT_TRUE(broken.fetchDictionary().isEmpty());
    EXPECT_EQ(broken.applyDictionary("a"), "a");
    // Told once, not at every dictation.
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].title, L10n::historyNotSavedTitle());
    EXPECT_EQ(notifier.notices[0].body, L10n::historyNotSavedText());

    QString log = testsupport::debugLogText();
    EXPECT_TRUE(log.contains("[CoreData] FAILED to load: "));
    EXPECT_TRUE(log.contains("[CoreData] After loadPersistentStores, isStoreLoaded=false"));
    EXPECT_FALSE(log.contains("[CoreData] Transcription saved OK"));
    // Four writes make one load attempt: after the failure, later writes do not each try to load
    // again, and the next attempt waits for the retry timer.
    EXPECT_EQ(recordstest::occurrences(log, "[CoreData] Loading persistent stores..."), 1);

    // The way is free again: the next try writes them, with their own times.
    QFile::remove(dir + "/blocked");
    // Advancing by unsavedRetrySeconds fires the retry on the FakeClock, and finishWrites lets its
    // write complete. Once nothing is unsaved, no timer is left pending.
    clock.advance(HistoryService::unsavedRetrySeconds);
    broken.finishWrites();
    EXPECT_EQ(broken.unsavedTranscriptions(), 0);
    EXPECT_TRUE(broken.isStoreLoaded());
    EXPECT_EQ(clock.pendingTimers(), 0);
    HistoryService reopened(blockedPath, clock, FakeNotifier::unheard());
    const QList<HistoryRecord> stored = reopened.fetchTranscriptions(0);
    EXPECT_EQ(texts(stored), QStringList({"kept two", "kept one"}));
    ASSERT_EQ(stored.size(), 2);
    // stored[1] is the older "kept one". Its timestamp is the time of its save, although the write
    // happened a full retry interval later.
    EXPECT_EQ(stored[1].value("timestamp").toDateTime(), firstTime);
    EXPECT_EQ(stored[1].value("language").toString(), "en");
    // Recovery sends no second notice.
    EXPECT_EQ(notifier.notices.size(), 1u);
}

TEST_F(HistoryServiceTest, AQuitWritesTheKeptDictationsWithoutWaitingForTheNextTry) {
    testsupport::writeFile(dir + "/blocked", "not a folder");
    const QString blockedPath = dir + "/blocked/Ormil.sqlite";
    FakeNotifier notifier;
    HistoryService broken(blockedPath, clock, notifier);
    broken.saveTranscription("kept at quit", "en", 1);
    ASSERT_EQ(broken.unsavedTranscriptions(), 1);

    QFile::remove(dir + "/blocked");
    // writeUnsavedNow writes the kept dictation at once, without advancing the clock to the retry
    // time, and leaves no retry timer pending.
    broken.writeUnsavedNow();
    EXPECT_EQ(broken.unsavedTranscriptions(), 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
    HistoryService reopened(blockedPath, clock, FakeNotifier::unheard());
    EXPECT_EQ(texts(reopened.fetchTranscriptions(0)), QStringList({"kept at quit"}));
}

TEST_F(HistoryServiceTest, ADamagedStoreIsKeptAsideAndAFreshOneTakesTheDictations) {
    // A store whose whole file is noise, and one whose first page is
    // damaged behind an intact header.
    {
        // Made in its own scope, so the service closes the file before its first 100 bytes, the
        // SQLite header, are copied.
        HistoryService earlier(dir + "/real.sqlite", clock, FakeNotifier::unheard());
        earlier.saveTranscription("older words", "en", 1);
    }
    QByteArray header = testsupport::readFile(dir + "/real.sqlite").left(100);
    struct Case {
        const char* name;
        QByteArray content;
    };
    // Both contents are 8192 bytes long: one is all noise, the other is the intact header followed
    // by 0xff bytes.
    const Case cases[] = {
        {"noise", QByteArray(8192, 'x')},
        {"damaged first page", header + QByteArray(8192 - 100, '\xff')},
    };
    for (const Case& c : cases) {
        // Each case uses its own folder named after the case, so the two ".bad" copies do not
        // collide.
        const QString damaged = dir + "/" + c.name + "/Ormil.sqlite";
        testsupport::writeFile(damaged, c.content);
        FakeNotifier notifier;
        HistoryService service(damaged, clock, notifier);
        service.saveTranscription("after the damage", "en", 1);
        service.finishWrites();
        EXPECT_TRUE(service.isStoreLoaded()) << c.name;
        EXPECT_EQ(service.unsavedTranscriptions(), 0) << c.name;
        // Replacing a damaged store is not reported as a failure: there is no notice, and the
        // dictation lands in the fresh store.
        EXPECT_TRUE(notifier.notices.empty()) << c.name;
        // The damaged bytes are kept unchanged beside the new store under the ".bad" suffix, and
        // the move is logged exactly once.
        EXPECT_EQ(testsupport::readFile(damaged + ".bad"), c.content) << c.name;
        EXPECT_EQ(
            recordstest::occurrences(testsupport::debugLogText(),
                                     "[CoreData] Kept the damaged store as " + damaged + ".bad"),
            1)
            << c.name;
        HistoryService again(damaged, clock, FakeNotifier::unheard());
        EXPECT_EQ(texts(again.fetchTranscriptions(0)), QStringList({"after the damage"})) << c.name;
    }
}

TEST_F(HistoryServiceTest, AFailedSaveRollsBackAndKeepsTheDictationInMemory) {
    history->saveTranscription("before", "en", 1);
    history->replaceAllDictionaryEntries({{"old1", "x"}, {"old2", "y"}});
    history->finishWrites();
    // Triggers created on a second connection abort inserts of one chosen value. The failure
    // therefore comes from inside SQLite while the store itself stays open.
    execOnSecondConnection(
        "CREATE TRIGGER refuse_t BEFORE INSERT ON transcriptions WHEN NEW.text = 'refused' "
        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    execOnSecondConnection(
        "CREATE TRIGGER refuse_d BEFORE INSERT ON dictionary_entries WHEN NEW.\"trigger\" = "
        "'refused' BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    // The count is taken before the refused save, so the later check compares against it rather
    // than zero.
    const int savedBefore =
        recordstest::occurrences(testsupport::debugLogText(), "[CoreData] Transcription saved OK");
    DataChangedCounter counter;
    counter.reset();

    history->saveTranscription("refused", "en", 1);
    history->finishWrites();
    // The aborted save is kept in memory and listed ahead of "before", but a fresh service on the
    // same file sees only "before".
    EXPECT_EQ(history->unsavedTranscriptions(), 1);
    EXPECT_EQ(texts(history->fetchTranscriptions(0)), QStringList({"refused", "before"}));
    EXPECT_EQ(texts(HistoryService(path, clock, FakeNotifier::unheard()).fetchTranscriptions(0)), QStringList({"before"}));
    EXPECT_EQ(
        recordstest::occurrences(testsupport::debugLogText(), "[CoreData] Transcription saved OK"),
        savedBefore);
    EXPECT_EQ(counter.settled(), 1);  // listed from memory
    counter.reset();

    // A sync pull that fails half-way keeps the old collection: neither
    // emptied nor doubled.
    history->replaceAllDictionaryEntries({{"new1", "a"}, {"refused", "b"}});
    history->finishWrites();
    QStringList triggers;
    for (const HistoryRecord& r : history->fetchDictionary())
        triggers << r.value("trigger").toString();
    EXPECT_EQ(triggers, QStringList({"old1", "old2"}));
    EXPECT_EQ(history->applyDictionary("old1 new1"), "x new1");
    // Listed while the writer tried it: the old one is listed again.
    EXPECT_EQ(counter.settled(), 1);
    counter.reset();

    // The store still works for what the trigger lets through; the refused
    // record does not hold it back.
    history->saveTranscription("after", "en", 1);
    history->finishWrites();
    EXPECT_EQ(texts(HistoryService(path, clock, FakeNotifier::unheard()).fetchTranscriptions(0)),
              QStringList({"after", "before"}));
    EXPECT_EQ(history->unsavedTranscriptions(), 1);
    EXPECT_EQ(history->fetchTranscriptions(0).size(), 3);
    EXPECT_EQ(counter.settled(), 1);
}
