// The History page: which records it lists and how it groups them, the
// row texts and figures, the Clear All buttons, and a retry of a failed
// recording through the stand-in that a rebuild of the page cannot repeat,
// and the rows as a screen reader reads and works them.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QToolButton>
#include <QtNumeric>

#include "MainWindowFixture.h"
#include "OfflineDelivery.h"
#include "audio/AacEncoder.h"
#include "audio/OggOpus.h"
#include "core/L10n.h"
#include "fakes/FakeNotifier.h"
#include "fakes/FakeOverlay.h"
#include "mainwindow/HistorySection.h"
#include "platform/Clock.h"
#include "platform/Threading.h"
#include "records/ClipboardHistoryService.h"
#include "records/RetryQueueService.h"
#include "service/TranscriptionService.h"
#include "support/DevService.h"
#include "support/ListProbe.h"
#include "support/PrivateMounts.h"
#include "support/Screenshots.h"
#include "support/StoreLock.h"
#include "support/VirtualMic.h"
#include "ui/EmptyState.h"
#include "ui/SearchField.h"

using testsupport::waitUntil;

namespace {

// Builds a local date and time on the given day and time of one fixed month; storeClock starts at
// at(9, 23, 59), while the page's clock in MainWindowFixture reads 14:30 on the 10th.
QDateTime at(int day, int hour, int minute) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

// Fixture for the History page. It puts a history store and a retry queue in the test's folder and
// wires both into the context before any page is opened. The store has its own clock, separate
// from the page's, so the day a record falls on and the day the page calls today can differ.
class HistoryPage : public MainWindowFixture {
protected:
    HistoryPage() {
        context.history = &history;
        // Every test starts with a queue that delivers nothing; a test that needs real retries
        // calls useQueue again with its own delivery.
        useQueue(noDelivery);
    }

    void useQueue(OfflineDelivery& delivery) {
        // The old queue is destroyed before the new one is made over the same failed_audio folder,
        // so two queues never exist at once, and the context is pointed at the new one right
        // after.
        queue.reset();
        queue = delivery.makeQueue(testsupport::root() + "/data/failed_audio", history, clipboard,
                                   appState, overlay, storeClock);
        context.retryQueue = queue.get();
    }

    // Saves texts oldest first, a minute apart, ending at the store's now.
    void save(const QStringList& texts, double seconds = 5) {
        for (const QString& t : texts) {
            history.saveTranscription(t, "en", seconds);
            storeClock.advance(60);
        }
        // Lets the events the saves posted run before the caller goes on.
        testsupport::processEvents();
    }
    // Puts one failed recording into the retry queue with the given error; by default the audio is
    // 3000 filler bytes, for tests whose queue never delivers it.
    void fail(const QString& error, const QByteArray& audio = QByteArray(3000, 'x')) {
        queue->save(audio, "wav", "en", "openai", "neutral", 75, error);
    }

    // Returns a page sized like the window, shown and told it appeared; tests read items() right
    // after this call.
    std::unique_ptr<HistorySection> open() {
        auto page = std::make_unique<HistorySection>(context);
        page->resize(720, 520);
        page->show();
        page->notifyAppeared();
        return page;
    }
    // The page's item texts in shown order, newest first.
    static QStringList texts(HistorySection& page) {
        QStringList out;
        for (const TranscriptionItem& i : page.items()) out << i.text;
        return out;
    }
    // Sets the query and waits for the worker's answer; the ASSERT inside only ends this helper,
    // so callers check the result themselves afterwards.
    static void search(HistorySection& page, const QString& text) {
        page.setSearchText(text);
        ASSERT_TRUE(waitUntil([&] { return !page.isSearching(); }));
    }
    // Finds the model row of the item with this text through its id, since header rows shift
    // positions; returns an empty ListRow when no item has the text.
    static ListRow rowOf(HistorySection& page, const QString& text) {
        for (const TranscriptionItem& i : page.items())
            if (i.text == text) return page.model()->rowAt(page.model()->rowOf(i.id));
        return {};
    }
    // Same lookup as rowOf but gives the row number, or -1 when missing; headers count as rows, so
    // under a single group the first dictation is at 1.
    static int indexOf(HistorySection& page, const QString& text) {
        for (const TranscriptionItem& i : page.items())
            if (i.text == text) return page.model()->rowOf(i.id);
        return -1;
    }

    // Records saved without advancing this clock land at 23:59 on the 9th, which the page, at
    // 14:30 on the 10th, groups under Yesterday.
    FakeClock storeClock{at(9, 23, 59)};
    HistoryService history{testsupport::root() + "/data/Ormil.sqlite", storeClock, FakeNotifier::unheard()};
    FakeOverlay overlay;
    // Uses the page's clock, not storeClock, and reads the same FakePasteboard the page copies to,
    // so a copy from a row can be seen in the clipboard history.
    ClipboardHistoryService clipboard{&pasteboard, clock};
    OfflineDelivery noDelivery;
    // Set only by useQueue, which also points context.retryQueue at it.
    std::unique_ptr<RetryQueueService> queue;
};

}  // namespace

// Durations truncate to whole seconds (59.9 gives 59s), minutes never roll into hours (3600 gives
// 60m 0s), a negative value keeps its sign and NaN counts as zero. Sizes switch to KB at 1024 and
// truncate, so 1500000 bytes, 1464.8 KB, shows as 1464 KB, and no larger unit exists: 5 GiB shows
// as 5242880 KB.
TEST(HistoryFormats, DurationAndSize) {
    const struct {
        double seconds;
        const char* text;
    } durations[] = {{0, "0s"},        {59.9, "59s"}, {60, "1m 0s"},  {75, "1m 15s"},
                     {3600, "60m 0s"}, {-3, "-3s"},   {qQNaN(), "0s"}};
    for (const auto& d : durations) EXPECT_EQ(formatDuration(d.seconds), d.text) << d.seconds;
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {{0, "0 B"},     {512, "512 B"},       {1023, "1023 B"},
                 {1024, "1 KB"}, {1500000, "1464 KB"}, {5LL << 30, "5242880 KB"}};
    for (const auto& s : sizes) EXPECT_EQ(formatSize(s.bytes), s.text) << s.bytes;
}

// now is one second past midnight on the 10th, so 00:00 that day is Today, 23:59 a minute earlier
// is Yesterday, and anything before the 9th is Earlier. Within a group the input order is kept:
// 00:00 stays ahead of 00:01 and nothing is re-sorted by time.
TEST(HistoryGroups, DayClassesFollowTheLocalCalendarOfNow) {
    const QDateTime now = at(10, 0, 1);
    QList<TranscriptionItem> items;
    for (const QDateTime& t :
         {at(10, 0, 0), at(9, 23, 59), at(8, 23, 59), at(10, 0, 1), at(9, 0, 0), at(1, 12, 0)})
        items << TranscriptionItem{QUuid::createUuid(), t.toString("dd HH:mm"), t, 1, 1};
    const QList<TranscriptionGroup> groups = HistorySection::groupedTranscriptions(items, now);
    ASSERT_EQ(groups.size(), 3);
    const auto textsOf = [](const TranscriptionGroup& g) {
        QStringList out;
        for (const auto& i : g.items) out << i.text;
        return out;
    };
    EXPECT_EQ(groups[0].key, "Today");
    EXPECT_EQ(textsOf(groups[0]), QStringList({"10 00:00", "10 00:01"}));
    EXPECT_EQ(groups[1].key, "Yesterday");
    EXPECT_EQ(textsOf(groups[1]), QStringList({"09 23:59", "09 00:00"}));
    EXPECT_EQ(groups[2].key, "Earlier");
    EXPECT_EQ(textsOf(groups[2]), QStringList({"08 23:59", "01 12:00"}));

    // Days without items make no group; the fixed order stays.
    const QList<TranscriptionGroup> two =
        HistorySection::groupedTranscriptions({items[2], items[0]}, now);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].key, "Today");
    EXPECT_EQ(two[1].key, "Earlier");
    EXPECT_TRUE(HistorySection::groupedTranscriptions({}, now).isEmpty());
}

// The limit counts characters, not UTF-16 units. 199 letters plus the thumb are 203 units but 200
// characters and stay whole. One more letter makes 201, and the text is cut right after the thumb,
// never inside it. Expanded text comes back unchanged in every case, and empty stays empty.
TEST(HistoryRows, CollapsedTextIsTwoHundredCharactersAndAMark) {
    const QString thumb = QString::fromUtf8("👍🏽");  // one character, four code units
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QString(200, 'a'), QString(200, 'a')},
        {QString(201, 'a'), QString(200, 'a') + "..."},
        {QString(199, 'a') + thumb, QString(199, 'a') + thumb},
        {QString(199, 'a') + thumb + "b", QString(199, 'a') + thumb + "..."},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranscriptionRow::displayText(c.text, false), c.shown) << c.text.size();
        EXPECT_EQ(TranscriptionRow::displayText(c.text, true), c.text);
    }
}

// Each of the five required keys gives one copy without the key and one with a string list in its
// place: ten broken records. With the good one and one lacking only language, twelve go in. Two
// come out, the good one first, so language is optional and input order is kept.
TEST(HistoryItems, RecordsWithAMissingOrMistypedKeyAreLeftOut) {
    const HistoryRecord good{
        {"id", QUuid::createUuid()}, {"text", "hello"}, {"timestamp", at(10, 9, 0)},
        {"duration", 2.5},           {"wordCount", 1},  {"language", "en"}};
    QList<HistoryRecord> records{good};
    for (const char* key : {"id", "text", "timestamp", "duration", "wordCount"}) {
        HistoryRecord missing = good;
        missing.remove(key);
        HistoryRecord mistyped = good;
        mistyped.insert(key, QVariant::fromValue(QStringList{"x"}));
        records << missing << mistyped;
    }
    HistoryRecord noLanguage = good;
    noLanguage.remove("language");
    records << noLanguage;
    const QList<TranscriptionItem> items = HistorySection::filteredTranscriptions(records);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].text, "hello");
    EXPECT_EQ(items[0].duration, 2.5);
}

// Of 250 notes, every fifth is a Zebra note (0, 5 … 245). Without a query the page holds the
// newest 200, notes 249 down to 50. With a query it lists all 50 matches, ignoring case, including
// notes 0 to 45, which the first 200 leave out.
TEST_F(HistoryPage, NewestTwoHundredWithoutSearchEveryMatchWithIt) {
    QStringList all;
    for (int i = 0; i < 250; ++i)
        all << (i % 5 == 0 ? QString("Zebra note %1").arg(i) : QString("plain note %1").arg(i));
    save(all);
    auto page = open();
    EXPECT_EQ(page->items().size(), 200);
    EXPECT_EQ(page->items().first().text, "plain note 249");
    EXPECT_TRUE(testsupport::debugLogText().contains("[History] loadData: 200 raw, 200 filtered"));

    page->searchField()->lineEdit()->setText("ZEBRA");
    ASSERT_TRUE(waitUntil([&] { return !page->isSearching(); }));
    EXPECT_EQ(page->items().size(), 50);
    EXPECT_EQ(page->items().first().text, "Zebra note 245");
    EXPECT_EQ(page->items().last().text, "Zebra note 0");  // older than the newest 200

    // The clear button empties the query and brings back the newest 200 at once, with no wait for
    // a worker.
    page->searchField()->clearButton()->click();
    EXPECT_EQ(page->searchText(), "");
    EXPECT_EQ(page->items().size(), 200);
}

TEST_F(HistoryPage, EveryMatchOfALargeSearchIsReachableByScrolling) {
    QStringList all;
    for (int i = 0; i < 450; ++i) all << QString("note %1").arg(i);
    save(all);
    auto page = open();
    search(*page, "note");
    // 450 matches, more than twice the 200 loaded without a query.
    ASSERT_EQ(page->items().size(), 450);
    RecordListView* list = page->list();
    testsupport::processEvents();
    // Only the rows shown are measured, not every match.
    EXPECT_LT(list->measuredRows(), 40);
    QScrollBar* bar = list->verticalScrollBar();
    // Each jump to the end shows rows not measured before, whose real heights can move the
    // maximum; repeating lets the bar reach the true end.
    for (int i = 0; i < 40; ++i) {
        bar->setValue(bar->maximum());
        list->viewport()->repaint();
    }
    // Two pixels above the viewport's bottom edge is the last visible row, which must be the
    // model's last row, the oldest note.
    const QModelIndex last = list->indexAt(QPoint(40, list->viewport()->height() - 2));
    ASSERT_TRUE(last.isValid());
    EXPECT_EQ(page->model()->item(last.row()).text, "note 0");
    EXPECT_EQ(last.row(), page->model()->rowCount() - 1);
}

TEST_F(HistoryPage, AStaleSearchAnswerIsDropped) {
    // Here "al" matches alpha and alpine but "alph" only alpha, so a late "al" answer would show
    // up as an extra row.
    save({"alpha", "alpine", "beta"});
    auto page = open();
    // The answer to "al" is held back until the one to "alph" is shown.
    const QString path = history.databasePath();
    const QDateTime now = storeClock.currentDateTime();
    QSemaphore release;
    // The replacement search runs on the worker. It captures the path and time by value and calls
    // the static searchStore, and for "al" it blocks on the semaphore until the test releases it.
    page->setSearch([&release, path, now](const QString& query, int limit) {
        if (query == "al") release.acquire();
        return HistoryService::searchStore(path, query, now, limit);
    });
    page->setSearchText("al");
    // The search is in progress at once, before any answer has come.
    EXPECT_TRUE(page->isSearching());
    page->setSearchText("alph");
    ASSERT_TRUE(waitUntil([&] { return !page->isSearching(); }));
    EXPECT_EQ(texts(*page), QStringList{"alpha"});
    // Only after "alph" is shown does the "al" answer return; waitForAsyncWork lets that worker
    // end and processEvents delivers its result, which must be dropped.
    release.release();
    ASSERT_TRUE(waitForAsyncWork(20000));
    testsupport::processEvents();
    EXPECT_EQ(texts(*page), QStringList{"alpha"});
    EXPECT_FALSE(page->isSearching());
}

// A dictation the full disk did not take is kept in memory, not in the
// file the search reads on its worker: the search finds it all the same.
TEST_F(HistoryPage, ASearchFindsTheDictationsTheDiskDidNotTake) {
    // Mounting a tmpfs needs a private mount namespace; outside one the test returns and passes.
    if (!testsupport::inPrivateMountNamespace()) return;
    const QString disk = testsupport::root() + "/disk";
    // 1 << 20 bytes is a 1 MiB disk, small enough for fillDisk to fill.
    ASSERT_TRUE(testsupport::mountTmpfs(disk, 1 << 20));
    HistoryService full(disk + "/Ormil.sqlite", storeClock, FakeNotifier::unheard());
    full.saveTranscription("alpha written", "en", 5);
    // finishWrites puts "alpha written" in the file before the disk fills; the two later saves
    // cannot be written but, as the asserts show, stay counted as unsaved while the store stays
    // loaded.
    full.finishWrites();
    storeClock.advance(60);
    testsupport::fillDisk(disk);
    full.saveTranscription("alpha kept", "en", 5);
    full.saveTranscription("beta kept", "en", 5);
    ASSERT_EQ(full.unsavedTranscriptions(), 2);
    ASSERT_TRUE(full.isStoreLoaded());
    context.history = &full;
    auto page = open();
    search(*page, "ALPHA");
    // "alpha kept" was saved a minute after "alpha written", so it comes first; the uppercase
    // query still matches both.
    EXPECT_EQ(texts(*page), QStringList({"alpha kept", "alpha written"}));
    search(*page, "kept");
    EXPECT_EQ(texts(*page), QStringList({"beta kept", "alpha kept"}));
}

TEST_F(HistoryPage, GroupsRowsAndTheirFigures) {
    // One yesterday at 23:59, two today (the page's now is 14:30 on the 10th).
    save({"late yesterday"}, 75);
    // storeClock gave "late yesterday" 23:59 on the 9th and moved on to 00:00; eight hours on it
    // reads 08:00, so the next two take 08:00 and 08:01, both Today against the page's 14:30 on
    // the 10th.
    storeClock.advance(8 * 3600);
    save({"this morning", "a bit later"});
    auto page = open();
    EXPECT_EQ(page->groupTitles(), QStringList({"Today", "Yesterday"}));
    // Headers are rows of the same list: Today, two rows, Yesterday, one.
    HistoryListModel* model = page->model();
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_TRUE(model->isHeader(0));
    EXPECT_TRUE(model->isHeader(3));
    EXPECT_EQ(model->item(4).text, "late yesterday");
    // The 75 seconds passed to save show as 1m 15s, and the text's two words as 2 words.
    const ListRow row = model->rowAt(4);
    const QStringList shown = listprobe::texts(row);
    EXPECT_TRUE(shown.contains("1m 15s"));
    EXPECT_TRUE(shown.contains("2 words"));
    // The icon buttons have names a screen reader reads, and tooltips.
    const ListPart* copy = listprobe::part(row, TranscriptionRow::copyAction);
    const ListPart* remove = listprobe::part(row, TranscriptionRow::deleteAction);
    ASSERT_TRUE(copy && remove);
    EXPECT_EQ(copy->toolTip, "Copy");
    EXPECT_EQ(copy->accessibleName, "Copy");
    EXPECT_EQ(remove->toolTip, "Delete");
    EXPECT_EQ(remove->accessibleName, "Delete");
    // The accessible description lists the row's actions joined by a comma, in the same order as
    // the context menu.
    EXPECT_EQ(model->data(model->index(4), Qt::AccessibleDescriptionRole).toString(),
              "Copy, Delete");
    EXPECT_EQ(page->list()->menuActions(4), QStringList({"Copy", "Delete"}));
}

TEST_F(HistoryPage, RowsExpandOneAtATimeCopyAndDelete) {
    // Sixty copies of "word " make 300 characters, and trimming drops the last space; that is well
    // over the 200 shown collapsed.
    const QString longText = QString("word ").repeated(60).trimmed();  // 299 characters
    save({longText, "short one"});
    auto page = open();
    RecordListView* list = page->list();
    ASSERT_TRUE(listprobe::texts(rowOf(*page, longText)).first().endsWith("..."));
    // A click anywhere on the row's text toggles it; only its row grows.
    const QRect shortBefore = list->visualRect(page->model()->index(indexOf(*page, "short one")));
    const int longHeight =
        list->visualRect(page->model()->index(indexOf(*page, longText))).height();
    ASSERT_TRUE(listprobe::clickRow(list, indexOf(*page, longText)));
    EXPECT_EQ(listprobe::texts(rowOf(*page, longText)).first(), longText);
    list->viewport()->repaint();
    EXPECT_GT(list->visualRect(page->model()->index(indexOf(*page, longText))).height(),
              longHeight);
    EXPECT_EQ(list->visualRect(page->model()->index(indexOf(*page, "short one"))), shortBefore);

    // "short one" is the newest, items()[0]; expanding it collapses the long row, since the page
    // keeps a single expanded id.
    ASSERT_TRUE(listprobe::clickRow(list, indexOf(*page, "short one")));
    EXPECT_EQ(page->expandedId(), page->items()[0].id);
    EXPECT_TRUE(listprobe::texts(rowOf(*page, longText)).first().endsWith("..."));
    // A second click on the expanded row collapses it and leaves no expanded id.
    ASSERT_TRUE(listprobe::clickRow(list, indexOf(*page, "short one")));
    EXPECT_FALSE(page->expandedId());

    // Copy is a plain copy: no marker, so the clipboard history records it.
    pasteboard.setString("before");
    ASSERT_TRUE(
        listprobe::clickAction(list, indexOf(*page, "short one"), TranscriptionRow::copyAction));
    EXPECT_EQ(pasteboard.string(), "short one");
    EXPECT_FALSE(page->expandedId());  // a button is not a click on the row
    // checkClipboard reads the pasteboard now, so the copy shows in history() without waiting.
    clipboard.checkClipboard();
    ASSERT_FALSE(clipboard.history().isEmpty());
    EXPECT_EQ(clipboard.history().first().text, "short one");

    ASSERT_TRUE(
        listprobe::clickAction(list, indexOf(*page, "short one"), TranscriptionRow::deleteAction));
    // Delete acts at once, with no confirmation, and removes the record from the store as well as
    // from the page.
    EXPECT_EQ(texts(*page), QStringList{longText});
    EXPECT_EQ(history.fetchTranscriptions(0).size(), 1);
}

TEST_F(HistoryPage, RowActionsByKeyboard) {
    save({"first", "second"});
    auto page = open();
    RecordListView* list = page->list();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);  // from no row to the first (headers are skipped)
    // "second" is the newest, so it is the first dictation row.
    ASSERT_EQ(list->currentIndex().row(), indexOf(*page, "second"));
    // Return expands the current row and Space then collapses it.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(page->expandedId(), page->items()[0].id);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(page->expandedId());
    // Ctrl+C copies the current row's text.
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(pasteboard.string(), "second");
    // Down moves to "first", and Delete removes it without asking.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(texts(*page), QStringList{"second"});
}

// While another program holds the store, a deletion and a clear wait for
// the file; a search, read from the file on a worker, must not bring back
// what the user has just removed.
TEST_F(HistoryPage, ASearchLeavesOutWhatIsStillOnItsWayOutOfTheFile) {
    save({"alpha one", "beta", "alpha two", "alpha three"});
    // All four records are in the file before the lock is taken, so the file really holds what is
    // removed below.
    history.finishWrites();
    auto page = open();
    search(*page, "alpha");
    ASSERT_EQ(texts(*page), QStringList({"alpha three", "alpha two", "alpha one"}));

    // With the database locked by another holder, the deletion and the clear below stay pending,
    // and the file the worker searches still has those rows.
    testsupport::StoreLock lock(history.databasePath());
    ASSERT_TRUE(lock.locked());
    for (const TranscriptionItem& i : page->items())
        if (i.text == "alpha two") history.deleteTranscription(i.id);
    // A new query, so a fresh worker search runs against the locked file.
    search(*page, "alph");
    EXPECT_EQ(texts(*page), QStringList({"alpha three", "alpha one"}));
    history.clearAllTranscriptions();
    search(*page, "alpha");
    EXPECT_EQ(texts(*page), QStringList());

    // Once the lock is gone and the writes are done, the file itself is empty and a search still
    // finds nothing.
    lock.release();
    history.finishWrites();
    search(*page, "al");
    EXPECT_EQ(texts(*page), QStringList());
    EXPECT_TRUE(history.fetchTranscriptions(0).isEmpty());
}

TEST_F(HistoryPage, HeaderClearAllEmptiesTheWholeHistoryNotTheQueue) {
    save({"alpha one", "beta", "alpha two", "gamma", "alpha three"});
    fail("The request timed out.");
    auto page = open();
    // The query shows three of the five records, but Clear All removes all five and leaves the
    // failed recording in the queue.
    search(*page, "alpha");
    ASSERT_EQ(page->items().size(), 3);
    ASSERT_TRUE(page->clearAllButton()->isVisible());
    page->clearAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !page->isSearching(); }));
    EXPECT_TRUE(history.fetchTranscriptions(0).isEmpty());
    EXPECT_EQ(queue->queue().size(), 1);
    // With nothing left in history the button is hidden, though the queue still holds an entry.
    EXPECT_FALSE(page->clearAllButton()->isVisible());

    // With the queue empty too, the empty page names the hotkey.
    queue->clearAll();
    page->setSearchText("");
    // The hint names the fixture's hotkeyName.
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_EQ(page->emptyState()->title(), "No recordings yet");
    EXPECT_EQ(page->emptyState()->hint(), "Hold Right ⌥ Option to start recording");
}

TEST_F(HistoryPage, FailedGroupOffersClearAllFromTwoEntries) {
    fail("The request timed out.");
    auto page = open();
    HistoryListModel* model = page->model();
    RecordListView* list = page->list();
    EXPECT_FALSE(page->showsEmptyState());
    EXPECT_EQ(page->groupTitles(), QStringList{"Failed to Recognize"});
    // Row 0 is the group header and row 1 the single entry.
    ASSERT_EQ(model->failedCount(), 1);
    EXPECT_TRUE(listprobe::texts(model->rowAt(1)).contains("The request timed out."));
    EXPECT_TRUE(model->rowAt(0).actions().isEmpty());  // no Clear All for one entry

    // The queue redraws the page directly; the failed group comes first.
    save({"a dictation"});
    // loadData shows the new dictation; the next fail() changes the page with no further call.
    page->loadData();
    fail("No connection.");
    ASSERT_EQ(model->failedCount(), 2);
    // storeClock saved the dictation at 23:59 on the 9th, so it groups under Yesterday, after the
    // failed group.
    EXPECT_EQ(page->groupTitles(), QStringList({"Failed to Recognize", "Yesterday"}));
    // The newest failure takes row 1, just below the header.
    EXPECT_TRUE(listprobe::texts(model->rowAt(1)).contains("No connection."));
    const ListRow retry = model->rowAt(1);
    ASSERT_TRUE(listprobe::part(retry, FailedTranscriptionRow::retryAction));
    EXPECT_EQ(listprobe::part(retry, FailedTranscriptionRow::deleteAction)->accessibleName,
              "Delete");
    // clearFailed is the header's action, offered now that two entries exist; it empties the whole
    // queue without asking.
    ASSERT_TRUE(listprobe::clickAction(list, 0, "clearFailed"));
    EXPECT_TRUE(queue->queue().isEmpty());
    EXPECT_EQ(page->groupTitles(), QStringList{"Yesterday"});

    // Delete removes one entry without asking.
    fail("Again.");
    ASSERT_EQ(model->failedCount(), 1);
    ASSERT_TRUE(listprobe::clickAction(list, 1, FailedTranscriptionRow::deleteAction));
    EXPECT_TRUE(queue->queue().isEmpty());
}

TEST_F(HistoryPage, RetryThroughTheStandInRemovesTheRowAndARebuildNeverRetriesTwice) {
    DevService stand;
    const DevService::Tokens tokens =
        stand.createSignedInAccount({{"email", "history@ormil.test"}, {"password", "pw"}});
    // A real HttpClient on the system clock, since the request goes over the network to the
    // DevService.
    HttpClient http(Clock::system());
    TranscriptionService::Collaborators c;
    c.http = &http;
    // No tone override, and every refresh fails, so the one access token is all the client has.
    c.toneOverride = [](const QString&) { return std::optional<QString>(); };
    c.clock = &Clock::system();
    c.appState = &appState;
    c.overlay = &overlay;
    c.apiBase = [&] { return stand.baseUrl(); };
    c.auth.accessToken = [&]() -> std::optional<QString> { return tokens.access; };
    c.auth.refresh = [] {
        return std::optional<TranscriptionService::Auth::Failure>(
            TranscriptionService::Auth::Failure{true, "no refresh here"});
    };
    c.encoders = {&OggOpus::encode, &AacEncoder::encode};
    TranscriptionService client(SettingsStore::shared(), std::move(c));
    // The real transcription client against the stand-in.
    OfflineDelivery delivery;
    delivery.transcribe = [&client](const QByteArray& audio, const QString& language,
                                    const QString& provider, const QString& toneStyle,
                                    const QString& format) {
        return client.transcribe(audio, language, provider, toneStyle, format, std::nullopt);
    };
    // The queue is rebuilt with this delivery before the failure is saved, so this queue holds the
    // entry it retries.
    useQueue(delivery);
    fail("The request timed out.", VirtualMic::speechWav("retry from the history page"));

    DevService::Answer ok;
    ok.json = QJsonObject{{"success", true}, {"text", "retried from history"}, {"word_count", 3}};
    // One answer is queued and held, so the request stays in flight until release(); meanwhile the
    // test checks the row and rebuilds the page.
    stand.queue("/transcribe", ok);
    stand.hold("/transcribe");
    auto page = open();
    ASSERT_EQ(page->model()->failedCount(), 1);
    // Row 1 is the failed entry under its header.
    ASSERT_TRUE(listprobe::clickAction(page->list(), 1, FailedTranscriptionRow::retryAction));
    ASSERT_TRUE(waitUntil([&] { return stand.inFlight() == 1; }));
    // While the retry runs, the entry stays in the queue, and its row shows a spinner instead of a
    // retry button.
    const auto showsSpinner = [&] {
        const ListRow row = page->model()->rowAt(1);
        return page->model()->failedCount() == 1 &&
               listprobe::hasPart(row, ListPart::Kind::spinner) &&
               !listprobe::part(row, FailedTranscriptionRow::retryAction);
    };
    EXPECT_TRUE(waitUntil(showsSpinner));

    // The frame rebuilds the page while the retry runs: the new row knows,
    // and a second retry through it starts nothing.
    page->notifyDisappeared();
    page.reset();
    page = open();
    ASSERT_EQ(page->model()->failedCount(), 1);
    EXPECT_TRUE(waitUntil(showsSpinner));
    // Triggered on the list directly, though the row shows no retry button; it must start no
    // second request.
    page->list()->trigger(1, FailedTranscriptionRow::retryAction);

    stand.release();
    // Waits up to 60 seconds for the answer to be taken and the entry to leave the queue.
    ASSERT_TRUE(waitUntil([&] { return queue->queue().isEmpty(); }, 60000));
    // Exactly one request reached /transcribe, so the second trigger did nothing.
    EXPECT_EQ(stand.requests("/transcribe").size(), 1);
    EXPECT_EQ(page->model()->failedCount(), 0);
    // The retried text is a dictation like any other.
    page->loadData();
    EXPECT_EQ(texts(*page), QStringList{"retried from history"});
}

// A screen reader walks the page's rows and acts on them as the buttons do.
TEST_F(HistoryPage, ARowsTextStateAndActionsReachAScreenReader) {
    fail("The request timed out.");
    save({"buy milk"});
    auto page = open();
    HistoryListModel* model = page->model();
    // The list's accessible interface; the assert below makes its children match the model's rows
    // one for one, headers included.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page->list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), L10n::history());
    ASSERT_EQ(list->childCount(), model->rowCount());
    const int dictation = indexOf(*page, "buy milk");
    // Child 1 is the failed entry, since the queue's group comes first and row 0 is its header.
    QAccessibleInterface* failed = list->child(1);
    QAccessibleInterface* done = list->child(dictation);
    EXPECT_EQ(failed->text(QAccessible::Name),
              L10n::failedTranscription() + ": The request timed out.");
    EXPECT_EQ(done->text(QAccessible::Name), "buy milk");
    EXPECT_TRUE(failed->actionInterface()->actionNames().contains(L10n::retry()));
    EXPECT_TRUE(done->actionInterface()->actionNames().contains("Copy"));
    EXPECT_TRUE(done->state().collapsed);

    // The toggle action expands the row as a click would; the child is then looked up again by
    // text for its new state.
    done->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->expandedId().has_value(); }));
    EXPECT_TRUE(list->child(indexOf(*page, "buy milk"))->state().expanded);

    // Delete on the failed row's interface removes the entry from the queue.
    list->child(1)->actionInterface()->doAction("Delete");
    EXPECT_TRUE(testsupport::waitUntil([&] { return queue->queue().isEmpty(); }));
}
