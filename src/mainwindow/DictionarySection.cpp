/*
 * Manages the dictionary of trigger and replacement pairs. On appearing the section fetches all
 * records from the history store, filters them by the search text into m_shown and shows one row
 * each with edit and delete actions. Adding and editing go through DictEntrySheet, a window-modal
 * dialog that calls its save callback at most once with the two fields; the callback writes to the
 * store and calls changed, which fetches again, rebuilds the list and pushes the dictionary
 * through the context. Deleting asks for confirmation first.
 */
#include "mainwindow/DictionarySection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/ConfirmDeletion.h"
#include "mainwindow/EntryRows.h"
#include "mainwindow/SnippetTexts.h"
#include "ui/EmptyState.h"
#include "ui/FocusRing.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Metrics.h"
#include "ui/RecordList.h"
#include "ui/RecordListPage.h"
#include "ui/SearchField.h"
#include "ui/Texts.h"
#include "ui/Typography.h"

std::optional<DictEntry> DictEntry::fromRecord(const HistoryRecord& record) {
    const QVariant id = record.value(QStringLiteral("id"));
    const QVariant trigger = record.value(QStringLiteral("trigger"));
    const QVariant replacement = record.value(QStringLiteral("replacement"));
    // A record with a field missing or of another type gives no entry, and filteredEntries skips
    // it instead of showing empty values.
    if (id.typeId() != QMetaType::QUuid || trigger.typeId() != QMetaType::QString ||
        replacement.typeId() != QMetaType::QString)
        return std::nullopt;
    return DictEntry{id.toUuid(), trigger.toString(), replacement.toString()};
}

DictEntrySheet::DictEntrySheet(std::optional<DictEntry> editing,
                               std::function<void(const QString&, const QString&)> onSave,
                               QWidget* parent)
    : QDialog(parent), m_onSave(std::move(onSave)) {
    setWindowModality(Qt::WindowModal);
    setFixedWidth(Typography::pixels(350));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(Metrics::sectionGap);
    layout->setContentsMargins(Metrics::around(Metrics::pageMargin));
    const QString title = editing ? SnippetTexts::editEntry() : SnippetTexts::addEntry();
    setWindowTitle(title);
    layout->addWidget(Labels::create(title, TextStyle::Headline, this));
    m_trigger = new QLineEdit(this);
    m_trigger->setPlaceholderText(SnippetTexts::triggerWord());
    m_replacement = new QLineEdit(this);
    m_replacement->setPlaceholderText(SnippetTexts::replacement());
    // The placeholders are the fields' only labels: they name them for a
    // screen reader too, also once the user has typed over them.
    for (QLineEdit* field : {m_trigger, m_replacement})
        field->setAccessibleName(field->placeholderText());
    layout->addWidget(m_trigger);
    layout->addWidget(m_replacement);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(SnippetTexts::cancel(), this);
    cancel->setAutoDefault(false);
    m_confirm = new QPushButton(editing ? SnippetTexts::save() : SnippetTexts::add(), this);
    m_confirm->setDefault(true);
    FocusRing::attach(m_confirm);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &DictEntrySheet::save);
    auto update = [this] { m_confirm->setEnabled(canSave()); };
    connect(m_trigger, &QLineEdit::textChanged, this, update);
    connect(m_replacement, &QLineEdit::textChanged, this, update);
    if (editing) {
        m_trigger->setText(editing->trigger);
        m_replacement->setText(editing->replacement);
    }
    // Needed for adding, where no text changes: both fields start empty and the confirm button
    // starts disabled.
    update();
}

bool DictEntrySheet::canSave() const {
    // The trigger must contain non-space text, while the replacement only needs to be non-empty: a
    // trigger of " " disables saving, a replacement of " " does not.
    return !m_trigger->text().trimmed().isEmpty() && !m_replacement->text().isEmpty();
}

void DictEntrySheet::save() {
    // m_saved lets the callback run at most once per sheet, even if save is reached again before
    // the dialog closes.
    if (m_saved || !canSave()) return;
    m_saved = true;
    if (m_onSave) m_onSave(m_trigger->text(), m_replacement->text());
    accept();
}

DictionarySection::DictionarySection(const MainWindowContext& context, QWidget* parent)
    : Page(parent), m_c(context) {
    RecordListPage page(this);
    m_add = page.makeAddButton();
    page.addHeader(m_add);
    m_title = page.title();
    m_search = page.addSearch();
    m_list = page.addList(QStringLiteral("book.closed"));
    m_empty = m_list->emptyState();
    m_model = new ListRowsModel(this);
    m_list->view()->setModel(m_model);
    connect(m_list->view(), &RecordListView::triggered, this, &DictionarySection::triggered);

    connect(m_add, &QPushButton::clicked, this, &DictionarySection::openAddSheet);
    // Each edit of the search text filters m_entries again without fetching from the store.
    connect(m_search, &SearchField::textChanged, this, [this] { rebuildList(); });
}

void DictionarySection::appeared() {
    if (m_c.history) m_entries = m_c.history->fetchDictionary();
    refresh();
}

void DictionarySection::refresh() {
    Texts::set(m_title, SnippetTexts::dictionary());
    Texts::set(m_add, SnippetTexts::addEntry());
    m_search->setPlaceholderText(SnippetTexts::searchDictionary());
    m_empty->setTitle(SnippetTexts::dictionaryEmpty());
    m_empty->setHint(SnippetTexts::dictionaryEmptyHint());
    m_add->setAccessibleName(SnippetTexts::addEntry());
    m_list->view()->setAccessibleName(SnippetTexts::dictionary());
    // The list is rebuilt here too, so rows drawn from the entries just fetched in appeared show
    // at once.
    rebuildList();
}

void DictionarySection::setSearchText(const QString& text) {
    m_search->setText(text);
}

QList<DictEntry> DictionarySection::filteredEntries(const QList<HistoryRecord>& records,
                                                    const QString& search) {
    QList<DictEntry> out;
    for (const HistoryRecord& r : records) {
        const std::optional<DictEntry> e = DictEntry::fromRecord(r);
        if (!e) continue;
        // An empty search keeps every valid entry; otherwise an entry stays when
        // EntryRows::contains finds the search in its trigger or its replacement.
        if (search.isEmpty() || EntryRows::contains(e->trigger, search) ||
            EntryRows::contains(e->replacement, search))
            out << *e;
    }
    return out;
}

void DictionarySection::rebuildList() {
    m_shown = filteredEntries(m_entries, m_search->text());
    QList<ListRow> rows;
    for (const DictEntry& e : m_shown) {
        EntryRows::Row row;
        row.trigger = e.trigger;
        row.text = e.replacement;
        ListRow described = EntryRows::describe(row);
        described.firstInGroup = rows.isEmpty();
        // Before appending, rows.size() is this entry's index, so only the last entry of m_shown
        // is marked last.
        described.lastInGroup = rows.size() == m_shown.size() - 1;
        rows << described;
    }
    m_model->setRows(std::move(rows));
    m_list->setShowsEmpty(m_shown.isEmpty());
}

void DictionarySection::triggered(int row, const QString& action) {
    // The row indexes m_shown, the filtered list, and the entry is copied out because deleting
    // calls changed, which replaces m_shown while the id is still in use.
    if (row < 0 || row >= m_shown.size()) return;
    const DictEntry entry = m_shown.at(row);
    if (action == EntryRows::editAction)
        openEditSheet(entry);
    else if (action == EntryRows::deleteAction)
        deleteEntry(entry.id);
}

RecordListView* DictionarySection::rows() const {
    return m_list->view();
}

void DictionarySection::openAddSheet() {
    // Only one sheet is open at a time: an open one is closed before m_sheet is replaced.
    if (m_sheet) m_sheet->close();
    // Through the QPointer the callback does nothing once the section has been destroyed.
    QPointer<DictionarySection> self(this);
    m_sheet = new DictEntrySheet(
        std::nullopt,
        [self](const QString& t, const QString& r) {
            if (!self || !self->m_c.history) return;
            self->m_c.history->saveDictionaryEntry(t, r);
            self->changed();
        },
        this);
    // The sheet is deleted when it closes, whether saved or cancelled.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

void DictionarySection::openEditSheet(const DictEntry& entry) {
    if (m_sheet) m_sheet->close();
    QPointer<DictionarySection> self(this);
    // The id is captured by value, so the callback does not depend on the entry passed in.
    const QUuid id = entry.id;
    m_sheet = new DictEntrySheet(
        entry,
        [self, id](const QString& t, const QString& r) {
            if (!self || !self->m_c.history) return;
            self->m_c.history->updateDictionaryEntry(id, t, r);
            self->changed();
        },
        this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

void DictionarySection::deleteEntry(const QUuid& id) {
    if (!confirmDeletion(SnippetTexts::deleteDictionaryEntry())) return;
    if (!m_c.history) return;
    m_c.history->deleteDictionaryEntry(id);
    changed();
}

void DictionarySection::changed() {
    // Reads the store without a check; every caller shown has checked m_c.history first.
    m_entries = m_c.history->fetchDictionary();
    rebuildList();
    if (m_c.pushDictionary) m_c.pushDictionary();
}
