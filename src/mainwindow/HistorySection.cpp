/*
 * The History page: a list of failed transcriptions from the retry queue, followed by the user's
 * transcriptions grouped by day. HistoryListModel flattens this into rows: row 0 is the failed
 * header when failures exist, then one row per failure, then for each group a header row followed
 * by its items. HistorySection loads records either at once or, when searching a loaded store, on
 * a worker in two stages. Each load is tagged with a sequence number, and only the newest one is
 * applied; when a full result follows its own partial result, the model is extended instead of
 * reset. Lists that are replaced are freed on a worker through letGo, and triggered routes row
 * actions by entry kind.
 */
#include "mainwindow/HistorySection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "core/L10n.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/Pasteboard.h"
#include "platform/Required.h"
#include "platform/Threading.h"
#include "records/RetryQueueService.h"
#include "ui/Colors.h"
#include "ui/EmptyState.h"
#include "ui/FocusRing.h"
#include "ui/Labels.h"
#include "ui/Metrics.h"
#include "ui/RecordListPage.h"
#include "ui/SearchField.h"
#include "ui/Texts.h"
#include "ui/Typography.h"

namespace {

// Action name of the failed group's Clear All button, matched in triggered.
const QString kClearFailed = QStringLiteral("clearFailed");

// A flat button with a focus ring, a pointing-hand cursor and red text; the page's Clear All is
// made with it.
QPushButton* redTextButton(TextStyle style, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    FocusRing::attach(button);
    button->setFont(Typography::font(style));
    button->setCursor(Qt::PointingHandCursor);
    Labels::setTextColor(button, Colors::red());
    return button;
}

// The top header gets no extra padding and later headers get rowInset. The trailing stretch comes
// before any part appended later, such as the failed group's Clear All.
ListRow groupHeader(const QString& title, bool first) {
    ListRow row;
    row.header = true;
    row.verticalPadding = first ? 0 : Metrics::rowInset;
    ListPart label = ListPart::label(title, TextStyle::Subheadline, QFont::DemiBold);
    label.secondary = true;
    row.lines << ListLine{{label, ListPart::stretch()}};
    return row;
}

}  // namespace

// -------------------------------------------------------- HistoryListModel

HistoryListModel::HistoryListModel(QObject* parent) : RecordListModel(parent) {}

// Resets the whole model and returns the previous groups so the caller can free them off the main
// thread. With a failed header and two failures (three failed rows) and groups of 3 and 1 items,
// the groups start at rows 3 and 7 and there are 9 rows in total.
QList<TranscriptionGroup> HistoryListModel::setContent(QList<FailedTranscription> failed,
                                                       QList<TranscriptionGroup> groups) {
    beginResetModel();
    QList<TranscriptionGroup> before = std::exchange(m_groups, std::move(groups));
    m_failed = std::move(failed);
    m_groupStart.clear();
    int row = failedRows();
    for (const TranscriptionGroup& g : m_groups) {
        m_groupStart << row;
        row += 1 + int(g.items.size());
    }
    m_rows = row;
    endResetModel();
    return before;
}

void HistoryListModel::setFailed(QList<FailedTranscription> failed) {
    // Keeps the groups and swaps only the failures, but still resets the whole model. The groups
    // that come back are dropped.
    setContent(std::move(failed), m_groups);
}

void HistoryListModel::extend(QList<TranscriptionGroup> groups) {
    // The rows shown are the start of the new ones when every group but
    // the last keeps its items and the last only gains some.
    bool prefix = groups.size() >= m_groups.size();
    // For example, showing Today(50) and then receiving Today(80) and Earlier(20) is a prefix, so
    // rows are appended. A group whose key changed, or an earlier group whose count changed,
    // forces a full reset.
    for (int g = 0; prefix && g < m_groups.size(); ++g) {
        const qsizetype had = m_groups[g].items.size();
        const qsizetype has = groups[g].items.size();
        prefix = groups[g].key == m_groups[g].key &&
                 (g == m_groups.size() - 1 ? has >= had : has == had);
    }
    if (!prefix || m_groups.isEmpty()) {
        setContent(m_failed, std::move(groups));
        return;
    }
    int rows = failedRows();
    QList<int> starts;
    for (const TranscriptionGroup& g : groups) {
        starts << rows;
        rows += 1 + int(g.items.size());
    }
    const int before = m_rows;
    // Rows are only inserted after the old end, and only when the total grew.
    if (rows > before) beginInsertRows({}, before, rows - 1);
    m_groups = std::move(groups);
    m_groupStart = starts;
    m_rows = rows;
    if (rows > before) endInsertRows();
    // The last row shown may no longer end its group.
    rowChanged(before - 1);
}

// Redraws both the old and the new expanded row. An id that is not shown gives -1, which
// rowChanged ignores.
void HistoryListModel::setExpanded(std::optional<QUuid> id) {
    const std::optional<QUuid> before = m_expanded;
    m_expanded = id;
    if (before) rowChanged(rowOf(*before));
    if (id && id != before) rowChanged(rowOf(*id));
}

void HistoryListModel::setRetrying(std::function<bool(const QString&)> isRetrying) {
    m_isRetrying = std::move(isRetrying);
}

void HistoryListModel::retryingChanged() {
    // Failed entries occupy rows 1 to size. The header at row 0 is not redrawn.
    if (!m_failed.isEmpty()) emit dataChanged(index(1), index(int(m_failed.size())));
}

void HistoryListModel::rowChanged(int row) {
    if (row >= 0) emit dataChanged(index(row), index(row));
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent index has no children.
    return parent.isValid() ? 0 : m_rows;
}

// Maps a row to its kind, group and index. The groups are scanned from the last one back to find
// the last start at or before the row. With starts at 3 and 7: row 7 is group 1's header, row 8 is
// its first item, and row 5 is item 1 of group 0.
HistoryListModel::Entry HistoryListModel::entry(int row) const {
    using Kind = Entry::Kind;
    if (row < failedRows())
        return row == 0 ? Entry{Kind::failedHeader} : Entry{Kind::failed, 0, row - 1};
    for (int g = int(m_groupStart.size()) - 1; g >= 0; --g) {
        if (row < m_groupStart[g]) continue;
        if (row == m_groupStart[g]) return Entry{Kind::dayHeader, g, 0};
        return Entry{Kind::item, g, row - m_groupStart[g] - 1};
    }
    // A row that falls in no group comes back as a day header. rowAt checks that group index
    // against the group count.
    return Entry{Kind::dayHeader};
}

// Both lookups expect the row to have the right kind. triggered checks the kind before it calls
// them.
const TranscriptionItem& HistoryListModel::item(int row) const {
    const Entry e = entry(row);
    return m_groups.at(e.group).items.at(e.index);
}

const FailedTranscription& HistoryListModel::failed(int row) const {
    return m_failed.at(entry(row).index);
}

bool HistoryListModel::isHeader(int row) const {
    const Entry::Kind kind = entry(row).kind;
    return kind == Entry::Kind::failedHeader || kind == Entry::Kind::dayHeader;
}

// A linear search over every item. It returns -1 when the id is not shown.
int HistoryListModel::rowOf(const QUuid& id) const {
    for (int g = 0; g < m_groups.size(); ++g) {
        const QList<TranscriptionItem>& items = m_groups[g].items;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].id == id) return m_groupStart[g] + 1 + i;
    }
    return -1;
}

int HistoryListModel::rowOfFailed(const QString& id) const {
    for (int i = 0; i < m_failed.size(); ++i)
        if (m_failed[i].id == id) return 1 + i;
    return -1;
}

// Titles in display order, with the failed group first when it has entries.
QStringList HistoryListModel::groupTitles() const {
    QStringList out;
    if (!m_failed.isEmpty()) out << L10n::failedToRecognize();
    for (const TranscriptionGroup& g : m_groups) out << g.key;
    return out;
}

ListRow HistoryListModel::rowAt(int row) const {
    using Kind = Entry::Kind;
    const Entry e = entry(row);
    switch (e.kind) {
        case Kind::failedHeader: {
            ListRow header = groupHeader(L10n::failedToRecognize(), true);
            // "Clear All" only from two entries on.
            if (m_failed.size() >= 2) {
                ListPart clear = ListPart::textButton(L10n::clearAll(), kClearFailed);
                clear.flat = true;
                clear.style = TextStyle::Caption;
                clear.color = Colors::red();
                header.lines[0].parts << clear;
            }
            return header;
        }
        case Kind::failed: {
            const FailedTranscription& f = m_failed.at(e.index);
            ListRow described =
                FailedTranscriptionRow::describe(f, m_isRetrying ? m_isRetrying(f.id) : false);
            described.firstInGroup = e.index == 0;
            described.lastInGroup = e.index == m_failed.size() - 1;
            return described;
        }
        case Kind::dayHeader:
            // A day header gets no top padding only when it is row 0, which happens when there are
            // no failed rows.
            return groupHeader(e.group < m_groups.size() ? m_groups[e.group].key : QString(),
                               row == 0);
        case Kind::item: {
            const TranscriptionGroup& g = m_groups.at(e.group);
            const TranscriptionItem& item = g.items.at(e.index);
            ListRow described = TranscriptionRow::describe(item, m_expanded == item.id);
            described.firstInGroup = e.index == 0;
            described.lastInGroup = e.index == g.items.size() - 1;
            return described;
        }
    }
    return {};
}

// ---------------------------------------------------------- HistorySection

HistorySection::HistorySection(const MainWindowContext& context, QWidget* parent)
    : Page(parent), m_c(context) {
    // The pasteboard is required because copy uses it without checking it.
    requireCollaborator(m_c.pasteboard, "HistorySection", "pasteboard");
    RecordListPage page(this);
    m_clearAll = redTextButton(TextStyle::Body, this);
    m_clearAll->setObjectName(QStringLiteral("clearAll"));
    page.addHeader(m_clearAll, false, Metrics::groupGap);
    m_title = page.title();
    m_search = page.addSearch();
    m_list = page.addList(QStringLiteral("mic.slash"));
    m_model = new HistoryListModel(this);
    // The retry queue is optional. When it is present, its retrying state redraws the failed rows
    // and queue changes replace them.
    if (m_c.retryQueue) {
        RetryQueueService* queue = m_c.retryQueue;
        m_model->setRetrying([queue](const QString& id) { return queue->isRetrying(id); });
        connect(queue, &RetryQueueService::retryingChanged, m_model,
                &HistoryListModel::retryingChanged);
        connect(queue, &RetryQueueService::queueChanged, this, &HistorySection::queueChanged);
    }
    m_list->view()->setModel(m_model);

    connect(m_clearAll, &QPushButton::clicked, this, &HistorySection::clearAll);
    // Every edit of the search text starts a new load.
    connect(m_search, &SearchField::textChanged, this, &HistorySection::loadData);
    connect(m_list->view(), &RecordListView::triggered, this, &HistorySection::triggered);
    refresh();
    // Fills in the failed rows before any history has been loaded.
    queueChanged();
}

void HistorySection::appeared() {
    refresh();
    loadData();
}

void HistorySection::refresh() {
    Texts::set(m_title, L10n::history());
    Texts::set(m_clearAll, L10n::clearAll());
    m_search->setPlaceholderText(L10n::searchTranscriptions());
    m_list->view()->setAccessibleName(L10n::history());
    EmptyState* empty = m_list->emptyState();
    empty->setTitle(L10n::noRecordingsYet());
    empty->setHint(
        L10n::holdHotkeyToStart(m_c.dictationHotkeyName ? m_c.dictationHotkeyName() : QString()));
    // Uses the raw record count, before filtering, so Clear All can show even when no row passes
    // the filter.
    m_clearAll->setVisible(m_raw > 0);
}

// A clock from the context, when one is set, decides what "today" means for grouping and
// searching.
QDateTime HistorySection::now() const {
    return m_c.clock ? m_c.clock->currentDateTime() : QDateTime::currentDateTime();
}

void HistorySection::setSearchText(const QString& text) {
    m_search->setText(text);
}

QString HistorySection::searchText() const {
    return m_search->text();
}

// Bumping m_loadSeq marks every earlier load as stale. The group titles are read here, on the main
// thread, because load can run on a worker.
void HistorySection::loadData() {
    const QString query = m_search->text();
    const int seq = ++m_loadSeq;
    const QDateTime now = this->now();
    const QStringList titles{L10n::today(), L10n::yesterday(), L10n::earlier()};
    const auto load = [now, titles](const QList<HistoryRecord>& records) {
        Loaded loaded;
        loaded.raw = int(records.size());
        loaded.items = filteredTranscriptions(records);
        loaded.groups = groupedTranscriptions(loaded.items, now, titles);
        return loaded;
    };
    // The first three paths load synchronously: without a history service the result is empty; an
    // empty query takes the newest pageLimit records; a store that is not yet loaded is searched
    // directly.
    if (!m_c.history) {
        apply({}, seq, true);
    } else if (query.isEmpty()) {
        apply(load(m_c.history->fetchTranscriptions(pageLimit, 0)), seq, true);
    } else if (!m_c.history->isStoreLoaded()) {
        apply(load(m_c.history->searchTranscriptions(query)), seq, true);
    } else {
        // Every match of a short query can be most of the store: read on a
        // worker, shown when it returns unless a newer load came first. The
        // newest matches come first, so the window fills at once.
        Search search = m_searchOverride;
        // m_searchOverride, when it is set, replaces the search of the database file.
        if (!search) {
            const QString path = m_c.history->databasePath();
            search = [path, now](const QString& q, int limit) {
                return HistoryService::searchStore(path, q, now, limit);
            };
        }
        // Dictations the disk did not take are only in memory: found here;
        // those whose deletion or clear is still on its way to the file are
        // left out (a page is read long enough to fill after them).
        search = [search, pending = m_c.history->pendingTranscriptions()](const QString& q,
                                                                          int limit) {
            // While a clear is pending, the file is ignored and only matches still held in memory
            // are shown.
            if (pending.clearing) return HistoryService::shownFrom(pending, {}, q, limit);
            // With a limit of 50 and 3 pending deletions, 53 records are read so that 50 remain
            // after those are dropped. A limit of 0, as in the full read, stays 0.
            const int more = limit > 0 ? limit + int(pending.deleting.size()) : 0;
            return HistoryService::shownFrom(pending, search(q, more), q, limit);
        };
        // The partial result is posted back through self, which becomes null if the page is
        // destroyed first.
        QPointer<HistorySection> self(this);
        runAsync(
            this,
            [self, search, query, load, seq] {
                // The first stage reads firstAnswer matches. Fewer than that means there are no
                // more, and the result goes back as a whole load; otherwise the partial result is
                // posted and the full read follows.
                const QList<HistoryRecord> first = search(query, firstAnswer);
                if (first.size() < firstAnswer) return load(first);  // that is all
                runOnMain(self, [self, seq, part = load(first)]() mutable {
                    if (self) self->apply(std::move(part), seq, false);
                });
                return load(search(query, 0));
            },
            [this, seq](Loaded loaded) { apply(std::move(loaded), seq, true); });
    }
}

namespace {

// Letting go of 100,000 rows takes a while: not on the main thread. Only
// the worker empties the lists; the holder itself is cheap to let go on
// either thread (a copy of the lists left here could otherwise free them
// here).
void letGo(QList<TranscriptionItem> items, QList<TranscriptionGroup> groups) {
    // Small results are freed here when the parameters go out of scope. Only results above
    // firstAnswer rows are handed to the worker.
    qsizetype rows = items.size();
    for (const TranscriptionGroup& g : groups) rows += g.items.size();
    if (rows <= HistorySection::firstAnswer) return;
    // Moved into a shared holder captured by the worker, so the lists are emptied there.
    auto doomed = std::make_shared<std::pair<QList<TranscriptionItem>, QList<TranscriptionGroup>>>(
        std::move(items), std::move(groups));
    runAsync([doomed] {
        doomed->first.clear();
        doomed->second.clear();
    });
}

}  // namespace

// Applies a load only if it is the newest. A whole load that follows its own partial load extends
// the rows already shown.
void HistorySection::apply(Loaded loaded, int seq, bool whole) {
    if (seq != m_loadSeq) {
        // Stale: a newer load is on its way or shown. A fast typist leaves
        // one of these per keystroke, each as large as its matches.
        letGo(std::move(loaded.items), std::move(loaded.groups));
        return;
    }
    // For example, when the partial result for load 5 has set m_partLoad to 5, the full result for
    // load 5 extends the model. A full result with no partial before it resets the model.
    const bool extends = whole && m_partLoad == seq;
    if (whole)
        m_shownLoad = seq;
    else
        m_partLoad = seq;
    m_raw = loaded.raw;
    // The previous items are swapped out so that letGo can free them.
    QList<TranscriptionItem> items = std::exchange(m_items, std::move(loaded.items));
    QList<TranscriptionGroup> groups;
    if (whole)
        debugLog(QStringLiteral("[History] loadData: %1 raw, %2 filtered")
                     .arg(m_raw)
                     .arg(m_items.size()));
    // extend returns nothing, so groups stays empty. setContent returns the groups it replaced.
    if (extends)
        m_model->extend(std::move(loaded.groups));
    else
        groups = m_model->setContent(
            m_c.retryQueue ? m_c.retryQueue->queue() : QList<FailedTranscription>{},
            std::move(loaded.groups));
    letGo(std::move(items), std::move(groups));
    // After a reset, the expanded item may sit on a different row or no longer be shown, so
    // expansion is applied again.
    m_model->setExpanded(m_expanded);
    m_clearAll->setVisible(m_raw > 0);
    updateEmpty();
}

void HistorySection::queueChanged() {
    m_model->setFailed(m_c.retryQueue ? m_c.retryQueue->queue() : QList<FailedTranscription>{});
    updateEmpty();
}

void HistorySection::updateEmpty() {
    // Failed rows count too, so the empty state shows only when there are no failures and no
    // transcriptions.
    m_list->setShowsEmpty(m_model->rowCount() == 0);
}

QList<TranscriptionItem> HistorySection::filteredTranscriptions(
    const QList<HistoryRecord>& records) {
    QList<TranscriptionItem> out;
    out.reserve(records.size());
    // Records that fromRecord rejects are dropped here, though they still count in the raw total.
    for (const HistoryRecord& r : records)
        if (auto item = TranscriptionItem::fromRecord(r)) out.append(std::move(*item));
    return out;
}

QList<TranscriptionGroup> HistorySection::groupedTranscriptions(
    const QList<TranscriptionItem>& items, const QDateTime& now) {
    return groupedTranscriptions(items, now, {L10n::today(), L10n::yesterday(), L10n::earlier()});
}

QList<TranscriptionGroup> HistorySection::groupedTranscriptions(
    const QList<TranscriptionItem>& items, const QDateTime& now, const QStringList& titles) {
    // Compares local calendar dates. Today's items go to group 0, the previous day's to group 1,
    // and everything else, future dates included, to group 2. Empty groups are dropped, so the
    // order stays today, yesterday, earlier, and a missing title becomes an empty string.
    const QDate today = now.toLocalTime().date();
    const QDate yesterday = today.addDays(-1);
    TranscriptionGroup groups[3] = {
        {titles.value(0), {}}, {titles.value(1), {}}, {titles.value(2), {}}};
    for (const TranscriptionItem& item : items) {
        const QDate day = item.timestamp.toLocalTime().date();
        groups[day == today ? 0 : day == yesterday ? 1 : 2].items.append(item);
    }
    QList<TranscriptionGroup> out;
    for (TranscriptionGroup& g : groups)
        if (!g.items.isEmpty()) out.append(std::move(g));
    return out;
}

void HistorySection::triggered(int row, const QString& action) {
    using Kind = HistoryListModel::Entry::Kind;
    // Actions are dispatched by the kind of the clicked row. A failed action needs the retry
    // queue, and Clear All on the failed header goes to the queue as well.
    const HistoryListModel::Entry e = m_model->entry(row);
    if (e.kind == Kind::item) {
        const TranscriptionItem item = m_model->item(row);
        if (action == TranscriptionRow::toggleAction)
            toggle(item.id);
        else if (action == TranscriptionRow::copyAction)
            copy(item.text);
        else if (action == TranscriptionRow::deleteAction)
            deleteTranscription(item.id);
    } else if (e.kind == Kind::failed && m_c.retryQueue) {
        // The id is copied out before the queue is called, because the queue's signals may replace
        // the failed rows.
        const QString id = m_model->failed(row).id;
        // The queue ignores a second retry of an entry already on its way;
        // the row shows what the queue knows, so it needs no completion.
        if (action == FailedTranscriptionRow::retryAction && !m_c.retryQueue->isRetrying(id))
            m_c.retryQueue->retry(id);
        else if (action == FailedTranscriptionRow::deleteAction)
            m_c.retryQueue->remove(id);
    } else if (e.kind == Kind::failedHeader && action == kClearFailed && m_c.retryQueue) {
        m_c.retryQueue->clearAll();
    }
}

// Both Clear All and deleting a transcription go through the service when there is one, then
// reload with the current query.
void HistorySection::clearAll() {
    if (m_c.history) m_c.history->clearAllTranscriptions();
    loadData();
}

void HistorySection::deleteTranscription(const QUuid& id) {
    if (m_c.history) m_c.history->deleteTranscription(id);
    loadData();
}

// One transcription is expanded at a time, and toggling it again collapses it.
void HistorySection::toggle(const QUuid& id) {
    if (m_expanded == id)
        m_expanded.reset();
    else
        m_expanded = id;
    m_model->setExpanded(m_expanded);
}

void HistorySection::copy(const QString& text) {
    // A plain copy: the clipboard history records it like any other.
    m_c.pasteboard->clearContents();
    // The contents are cleared before the new string is set.
    m_c.pasteboard->setString(text);
}

bool HistorySection::showsEmptyState() const {
    return m_list->showsEmpty();
}

EmptyState* HistorySection::emptyState() const {
    return m_list->emptyState();
}
