/*
 * Shows the user's own clipboard copies as a list of rows. reload takes the history from the
 * clipboard service, drops transcriptions and rebuilds the model only when the items differ; while
 * the page is shown a repeating clock timer reloads every refreshInterval, and it is cancelled on
 * leaving and on destruction. Each row has a date line with a copy button, then the text held to
 * two lines unless it is the one expanded row, whose index m_expanded keeps. Clicks arrive through
 * triggered as named actions.
 */
#include "mainwindow/ClipboardSection.h"

#include <QLabel>

#include "core/L10n.h"
#include "ui/EmptyState.h"
#include "ui/Metrics.h"
#include "ui/RecordList.h"
#include "ui/RecordListPage.h"
#include "ui/Texts.h"

using ClipboardItem = ClipboardHistoryService::ClipboardItem;

namespace {
// Lists match only if they are equal item by item, in the same order, on text, timestamp and
// transcription flag.
bool sameItems(const QList<ClipboardItem>& a, const QList<ClipboardItem>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text || a[i].timestamp != b[i].timestamp ||
            a[i].isTranscription != b[i].isTranscription)
            return false;
    return true;
}
}  // namespace

// ------------------------------------------------------------ ClipboardRow

ListRow ClipboardRow::describe(const ClipboardItem& item, bool isExpanded) {
    ListRow row;
    row.clickAction = toggleAction;
    row.lineSpacing = Metrics::textGap;
    row.lines << ListLine{{ListPart::caption(ClipboardSection::formatDate(item.timestamp)),
                           ListPart::stretch(),
                           ListPart::textButton(L10n::filesCopy(), copyAction)}};
    ListPart text = ListPart::label(item.text);
    text.fill = true;
    text.maxLines = isExpanded ? 0 : 2;
    text.selectable = true;
    row.lines << ListLine{{text}};
    row.accessibleText = item.text;
    row.expandable = true;
    row.expanded = isExpanded;
    return row;
}

// -------------------------------------------------------- ClipboardSection

ClipboardSection::ClipboardSection(const MainWindowContext& context, QWidget* parent)
    : Page(parent), m_c(context) {
    RecordListPage page(this);
    page.addHeader(nullptr, true);
    m_title = page.title();
    m_subtitle = page.subtitle();
    m_list = page.addList(QStringLiteral("doc.on.clipboard"));
    m_model = new ListRowsModel(this);
    m_list->view()->setModel(m_model);
    connect(m_list->view(), &RecordListView::triggered, this, &ClipboardSection::triggered);
    // With no items yet, the list starts in its empty state until the first reload.
    refresh();
    rebuildList();
}

ClipboardSection::~ClipboardSection() {
    if (m_timer) m_timer->cancel();
}

void ClipboardSection::appeared() {
    refresh();
    reload();
    // A running timer is cancelled before a new one starts, so appearing twice still leaves a
    // single timer.
    if (m_timer) m_timer->cancel();
    if (m_c.clock) m_timer = m_c.clock->repeat(refreshInterval, this, [this] { reload(); });
}

void ClipboardSection::disappeared() {
    if (m_timer) m_timer->cancel();
    m_timer.reset();
}

void ClipboardSection::refresh() {
    Texts::set(m_title, L10n::clipboardSection());
    Texts::set(m_subtitle, L10n::clipboardSubtitle());
    m_list->emptyState()->setTitle(L10n::clipboardEmpty());
    m_list->view()->setAccessibleName(L10n::clipboardSection());
}

QList<ClipboardItem> ClipboardSection::userCopies(const QList<ClipboardItem>& history) {
    QList<ClipboardItem> out;
    for (const ClipboardItem& item : history)
        if (!item.isTranscription) out.append(item);
    return out;
}

QString ClipboardSection::formatDate(const QDateTime& when) {
    return when.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

void ClipboardSection::reload() {
    QList<ClipboardItem> items =
        m_c.clipboardHistory ? userCopies(m_c.clipboardHistory->history()) : QList<ClipboardItem>{};
    // Unchanged: the rows stay as they are.
    if (sameItems(items, m_items) && m_model->rowCount() == m_items.size()) return;
    m_items = std::move(items);
    rebuildList();
}

void ClipboardSection::toggle(int index) {
    const std::optional<int> before = m_expanded;
    // Toggling the expanded row collapses it and toggling another moves the expansion there, so at
    // most one row is expanded. Example: row 2 expanded, row 5 toggled: before is 2, m_expanded
    // becomes 5, and both rows are described again.
    m_expanded = m_expanded == index ? std::nullopt : std::optional<int>(index);
    // Only the rows whose state changed are described again.
    for (const std::optional<int>& row : {before, m_expanded})
        if (row && *row >= 0 && *row < m_items.size())
            m_model->setRow(*row, ClipboardRow::describe(m_items.at(*row), m_expanded == *row));
}

void ClipboardSection::triggered(int row, const QString& action) {
    if (action == ClipboardRow::toggleAction)
        toggle(row);
    else if (action == ClipboardRow::copyAction)
        copy(row);
}

void ClipboardSection::copy(int index) {
    // An out-of-range row or a missing service is ignored.
    if (index < 0 || index >= m_items.size() || !m_c.clipboardHistory) return;
    // Put back without being recorded as a new copy.
    m_c.clipboardHistory->copyToClipboard(m_items.at(index).text);
}

void ClipboardSection::rebuildList() {
    QList<ListRow> rows;
    for (int i = 0; i < m_items.size(); ++i) {
        ListRow row = ClipboardRow::describe(m_items.at(i), m_expanded == i);
        // The rows form one group; with a single item it is both first and last.
        row.firstInGroup = i == 0;
        row.lastInGroup = i == m_items.size() - 1;
        rows << row;
    }
    m_model->setRows(std::move(rows));
    m_list->setShowsEmpty(m_items.isEmpty());
}

RecordListView* ClipboardSection::list() const {
    return m_list->view();
}

bool ClipboardSection::showsEmptyState() const {
    return m_list->showsEmpty();
}
