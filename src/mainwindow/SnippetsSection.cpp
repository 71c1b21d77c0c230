/*
 * Shows a two-tab list page: the keyboard tab lists text expansions taken from the text expansion
 * service, the voice tab lists snippets fetched from the history store. rebuildList filters the
 * current tab's source by the search text and fills the row model. It also keeps the filtered
 * items in m_shownExpansions or m_shownSnippets, in row order, so triggered can map a row index
 * back to its item. Adding or editing opens a TriggerTextSheet whose save callbacks write to the
 * matching store and then call the matching push callback. Deleting and toggling work on the
 * stores directly and push the same way.
 */
#include "mainwindow/SnippetsSection.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/L10n.h"
#include "mainwindow/ConfirmDeletion.h"
#include "mainwindow/EntryRows.h"
#include "mainwindow/SnippetTexts.h"
#include "records/TextExpansionService.h"
#include "ui/Colors.h"
#include "ui/EmptyState.h"
#include "ui/Icons.h"
#include "ui/Accessible.h"
#include "ui/Labels.h"
#include "ui/Metrics.h"
#include "ui/RecordList.h"
#include "ui/RecordListPage.h"
#include "ui/SearchField.h"
#include "ui/SymbolLabel.h"
#include "ui/Texts.h"
#include "ui/Typography.h"

// One tab of the page's tab bar: symbol and title, and a 2-point accent bar
// under the selected one. A click selects it (also when it is selected).
class TabButton : public QWidget {
    Q_OBJECT
public:
    // The title row sits above a 2-pixel bar that setSelected fills with the accent colour or
    // leaves transparent.
    TabButton(const QString& symbol, QWidget* parent) : QWidget(parent), m_symbol(symbol) {
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(Metrics::around(Metrics::textGap));
        row->setSpacing(Metrics::textGap);
        m_icon = new SymbolLabel(symbol, Typography::pixels(13), this);
        m_title = new QLabel(this);
        row->addWidget(m_icon);
        row->addWidget(m_title);
        v->addLayout(row);
        m_bar = new QWidget(this);
        m_bar->setFixedHeight(2);
        m_bar->setAutoFillBackground(true);
        v->addWidget(m_bar);
        setCursor(Qt::PointingHandCursor);
        // A tab of the page's tab row, as a toolkit's tab is: reached by Tab,
        // chosen with Space or Enter, the arrows move to the next tab.
        setFocusPolicy(Qt::StrongFocus);
        // The first callback reports the chosen state and the second acts like a click.
        Accessible::expose(this, QAccessible::PageTab, [this] { return m_selected; },
                           [this] { emit clicked(); });
    }
    void setTitle(const QString& title) {
        Texts::set(m_title, title);
        Texts::setAccessibleName(this, title);
    }
    void setSelected(bool selected) {
        // Assistive tools are told only when the state really changes, while the fonts and colours
        // are applied on every call; the focus handlers rely on that to redraw the underline.
        const bool changed = selected != m_selected;
        m_selected = selected;
        if (changed) Accessible::chosenChanged(this);
        QFont f = Typography::systemFont(13);
        f.setUnderline(hasFocus());
        f.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        m_title->setFont(f);
        const QColor c = selected ? Colors::accent(palette()) : Colors::secondary(palette());
        Labels::setTextColor(m_title, c);
        m_icon->setColor(c);
        QPalette p = m_bar->palette();
        p.setColor(QPalette::Window, selected ? Colors::accent(palette()) : Qt::transparent);
        m_bar->setPalette(p);
    }
signals:
    void clicked();
    // An arrow key: to the next tab (forward) or the previous one.
    void stepped(bool forward);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release counts as a click only if the pointer is still over the tab, so dragging off
        // it cancels.
        if (rect().contains(e->position().toPoint())) emit clicked();
    }
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                emit clicked();
                return;
            case Qt::Key_Left:
            case Qt::Key_Right:
                // In a right-to-left layout the arrows swap meaning: Left there gives (false !=
                // true), which is forward.
                emit stepped((e->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft));
                return;
            default:
                QWidget::keyPressEvent(e);
        }
    }
    // The focus shows as an underlined title.
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        setSelected(m_selected);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        setSelected(m_selected);
    }

private:
    bool m_selected = false;
    QString m_symbol;
    SymbolLabel* m_icon;
    QLabel* m_title;
    QWidget* m_bar;
};

// Accepts a record only if all three values have exactly the expected types, with no conversion:
// an id stored as a string gives nullopt. Callers drop such records.
std::optional<SnippetItem> SnippetItem::fromRecord(const HistoryRecord& record) {
    const QVariant id = record.value(QStringLiteral("id"));
    const QVariant shortcut = record.value(QStringLiteral("shortcut"));
    const QVariant text = record.value(QStringLiteral("text"));
    if (id.typeId() != QMetaType::QUuid || shortcut.typeId() != QMetaType::QString ||
        text.typeId() != QMetaType::QString)
        return std::nullopt;
    return SnippetItem{id.toUuid(), shortcut.toString(), text.toString()};
}

// Used as the sheet's object name in openSheet. Edit routes include the item's id, so each edited
// item gets its own name.
QString SnippetsSheetRoute::id() const {
    switch (kind) {
        case Kind::editExpansion:
            return "edit-expansion-" + expansion.idString();
        case Kind::editSnippet:
            return "edit-snippet-" + TextExpansionItem::idString(snippet.id);
        case Kind::addExpansion:
            return QStringLiteral("add-expansion");
        case Kind::addSnippet:
            return QStringLiteral("add-snippet");
    }
    // Reached only for a kind value outside the four cases.
    return {};
}

SnippetsSection::SnippetsSection(const MainWindowContext& context, QWidget* parent)
    : Page(parent), m_c(context) {
    // The page helper only builds the header, title, search and list into this widget; the
    // pointers kept from it stay valid because the widgets are children of this section.
    RecordListPage page(this);
    m_add = page.makeAddButton();
    page.addHeader(m_add);
    m_title = page.title();
    QVBoxLayout* layout = page.layout();

    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(Metrics::listInset, 0, Metrics::listInset, 0);
    tabs->setSpacing(Metrics::tabGap);
    m_keyboardTab = new TabButton(QStringLiteral("keyboard"), this);
    m_voiceTab = new TabButton(QStringLiteral("mic"), this);
    tabs->addWidget(m_keyboardTab);
    tabs->addWidget(m_voiceTab);
    tabs->addStretch();
    layout->addLayout(tabs);
    layout->addWidget(Labels::divider(this));

    m_hint = Labels::create({}, TextStyle::Caption, this, true);
    m_hint->setObjectName(QStringLiteral("snippetsHint"));
    m_hint->setWordWrap(true);
    m_hint->setContentsMargins(Metrics::listInset, Metrics::rowInset, Metrics::listInset,
                               Metrics::textGap);
    layout->addWidget(m_hint);

    m_search = page.addSearch();
    m_list = page.addList(QStringLiteral("keyboard"));
    m_empty = m_list->emptyState();
    m_model = new ListRowsModel(this);
    m_list->view()->setModel(m_model);
    connect(m_list->view(), &RecordListView::triggered, this, &SnippetsSection::triggered);

    // The add button's meaning follows the current tab: voice adds a snippet, keyboard adds an
    // expansion.
    connect(m_add, &QPushButton::clicked, this, [this] {
        SnippetsSheetRoute route;
        route.kind = m_tab == SnippetsTab::voice ? SnippetsSheetRoute::Kind::addSnippet
                                                 : SnippetsSheetRoute::Kind::addExpansion;
        openSheet(route);
    });
    connect(m_keyboardTab, &TabButton::clicked, this, [this] { setTab(SnippetsTab::keyboard); });
    connect(m_voiceTab, &TabButton::clicked, this, [this] { setTab(SnippetsTab::voice); });
    // With two tabs, only a forward step leaves the keyboard tab. A backward step does nothing, so
    // the arrows never wrap around.
    connect(m_keyboardTab, &TabButton::stepped, this, [this](bool forward) {
        if (!forward) return;
        setTab(SnippetsTab::voice);
        m_voiceTab->setFocus(Qt::TabFocusReason);
    });
    connect(m_voiceTab, &TabButton::stepped, this, [this](bool forward) {
        if (forward) return;
        setTab(SnippetsTab::keyboard);
        m_keyboardTab->setFocus(Qt::TabFocusReason);
    });
    // Every edit of the search text filters the list again.
    connect(m_search, &SearchField::textChanged, this, [this] { rebuildList(); });
    // The keyboard list follows the service, whoever changes it.
    if (m_c.textExpansions)
        connect(m_c.textExpansions, &TextExpansionService::itemsChanged, this,
                [this] { rebuildList(); });
}

void SnippetsSection::appeared() {
    // Voice snippets are fetched here and after this section's own changes to them; between those
    // times the voice tab shows the last fetch.
    if (m_c.history) m_snippets = m_c.history->fetchSnippets();
    refresh();
}

// Sets every visible and accessible text again, then rebuilds the list, so one call brings the
// whole page in line with m_tab and the current texts.
void SnippetsSection::refresh() {
    Texts::set(m_title, SnippetTexts::snippets());
    Texts::set(m_add, SnippetTexts::add());
    m_keyboardTab->setTitle(SnippetTexts::keyboard());
    m_voiceTab->setTitle(SnippetTexts::voice());
    m_keyboardTab->setSelected(m_tab == SnippetsTab::keyboard);
    m_voiceTab->setSelected(m_tab == SnippetsTab::voice);
    QString hint =
        m_tab == SnippetsTab::keyboard ? SnippetTexts::keyboardHint() : SnippetTexts::voiceHint();
    // Typed shortcuts need the keys of other windows, which a Wayland
    // desktop keeps to itself.
    if (m_tab == SnippetsTab::keyboard && m_c.typedKeysHidden)
        hint += QLatin1Char('\n') + L10n::textExpansionWaylandNote();
    Texts::set(m_hint, hint);
    m_search->setPlaceholderText(SnippetTexts::searchSnippets());
    m_add->setAccessibleName(SnippetTexts::add());
    m_list->view()->setAccessibleName(SnippetTexts::snippets());
    rebuildList();
}

// The search is cleared before refresh, so the new tab's list starts unfiltered.
void SnippetsSection::setTab(SnippetsTab tab) {
    m_tab = tab;
    m_search->setText({});
    refresh();
}

QString SnippetsSection::searchText() const {
    return m_search->text();
}

void SnippetsSection::setSearchText(const QString& text) {
    m_search->setText(text);
}

QList<TextExpansionItem> SnippetsSection::filteredExpansions(const QList<TextExpansionItem>& items,
                                                             const QString& search) {
    // An empty search returns the input list unchanged. Otherwise an item is kept if its trigger
    // or its expanded text contains the search.
    if (search.isEmpty()) return items;
    QList<TextExpansionItem> out;
    for (const TextExpansionItem& i : items)
        if (EntryRows::contains(i.trigger, search) || EntryRows::contains(i.expandedText, search))
            out << i;
    return out;
}

// Unlike filteredExpansions, this filters even when the search is empty, because records that
// SnippetItem::fromRecord rejects are always dropped.
QList<SnippetItem> SnippetsSection::filteredSnippets(const QList<HistoryRecord>& records,
                                                     const QString& search) {
    QList<SnippetItem> out;
    for (const HistoryRecord& r : records) {
        const std::optional<SnippetItem> item = SnippetItem::fromRecord(r);
        if (!item) continue;
        if (search.isEmpty() || EntryRows::contains(item->shortcut, search) ||
            EntryRows::contains(item->text, search))
            out << *item;
    }
    return out;
}

void SnippetsSection::rebuildList() {
    const QString search = m_search->text();
    QList<EntryRows::Row> described;
    // Both shown lists are cleared and only the current tab's one is refilled, so triggered never
    // finds a row of the other tab.
    m_shownExpansions.clear();
    m_shownSnippets.clear();
    if (m_tab == SnippetsTab::keyboard) {
        m_shownExpansions = filteredExpansions(
            m_c.textExpansions ? m_c.textExpansions->items() : QList<TextExpansionItem>{}, search);
        for (const TextExpansionItem& item : m_shownExpansions)
            described << EntryRows::Row{item.trigger, item.expandedText, true, true,
                                        true,         item.isEnabled};
        m_empty->setSymbol(QStringLiteral("keyboard"));
        // The empty state reads "nothing found" only while a search is active.
        m_empty->setTitle(search.isEmpty() ? SnippetTexts::noSnippetsYet()
                                           : SnippetTexts::nothingFound());
        m_empty->setHint(SnippetTexts::keyboardEmptyHint());
    } else {
        m_shownSnippets = filteredSnippets(m_snippets, search);
        for (const SnippetItem& item : m_shownSnippets)
            described << EntryRows::Row{item.shortcut, item.text, true, true, false, true};
        m_empty->setSymbol(QStringLiteral("mic"));
        m_empty->setTitle(search.isEmpty() ? SnippetTexts::noVoiceSnippetsYet()
                                           : SnippetTexts::nothingFound());
        m_empty->setHint(SnippetTexts::voiceEmptyHint());
    }
    QList<ListRow> rows;
    for (const EntryRows::Row& row : described) {
        ListRow r = EntryRows::describe(row);
        // These flags mark the ends of one group. With three rows, row 0 is first and row 2 is
        // last, because rows.size() is 2 when it is appended; a single row is both.
        r.firstInGroup = rows.isEmpty();
        r.lastInGroup = rows.size() == described.size() - 1;
        rows << r;
    }
    m_model->setRows(std::move(rows));
    m_list->setShowsEmpty(described.isEmpty());
}

// The row is an index into the list shown for the current tab; an index outside it is ignored.
void SnippetsSection::triggered(int row, const QString& action) {
    SnippetsSheetRoute route;
    if (m_tab == SnippetsTab::keyboard) {
        if (row < 0 || row >= m_shownExpansions.size()) return;
        // A copy is taken because deleting or toggling can make the service change its items,
        // which rebuilds the list and clears m_shownExpansions.
        const TextExpansionItem item = m_shownExpansions.at(row);
        if (action == EntryRows::editAction) {
            route.kind = SnippetsSheetRoute::Kind::editExpansion;
            route.expansion = item;
            openSheet(route);
        } else if (action == EntryRows::deleteAction) {
            deleteExpansion(item.id);
        } else if (action == EntryRows::toggleAction) {
            // Toggling exists only on the keyboard tab; the voice branch below ignores that
            // action.
            setExpansionEnabled(item.id, !item.isEnabled);
        }
        return;
    }
    if (row < 0 || row >= m_shownSnippets.size()) return;
    const SnippetItem item = m_shownSnippets.at(row);
    if (action == EntryRows::editAction) {
        route.kind = SnippetsSheetRoute::Kind::editSnippet;
        route.snippet = item;
        openSheet(route);
    } else if (action == EntryRows::deleteAction) {
        deleteSnippet(item.id);
    }
}

RecordListView* SnippetsSection::rows() const {
    return m_list->view();
}

TriggerTextSheet::Arguments SnippetsSection::sheetArguments(const SnippetsSheetRoute& route) {
    using Kind = SnippetsSheetRoute::Kind;
    TriggerTextSheet::Arguments a;
    const bool editing = route.kind == Kind::editExpansion || route.kind == Kind::editSnippet;
    a.title = editing ? SnippetTexts::editSnippet() : SnippetTexts::addSnippet();
    a.isEditing = editing;
    // The callbacks check this pointer, so they do nothing once the section is gone.
    QPointer<SnippetsSection> self(this);
    switch (route.kind) {
        case Kind::editExpansion: {
            a.trigger = route.expansion.trigger;
            a.text = route.expansion.expandedText;
            a.supportsWindowsVariant = true;
            // A missing Windows text shows as an empty field; the sheet then leaves the checkbox
            // unticked.
            a.textWindows = route.expansion.expandedTextWindows.value_or(QString());
            // A no-op, because the sheet calls onSaveWithWindows instead whenever that is set.
            a.onSave = [](const QString&, const QString&) {};
            const QUuid id = route.expansion.id;
            a.onSaveWithWindows = [self, id](const QString& t, const QString& x,
                                             const std::optional<QString>& w) {
                if (!self || !self->m_c.textExpansions) return;
                self->m_c.textExpansions->updateItem(id, t, x, w);
                self->pushKeyboard();
            };
            break;
        }
        case Kind::addExpansion:
            a.supportsWindowsVariant = true;
            a.onSave = [](const QString&, const QString&) {};
            a.onSaveWithWindows = [self](const QString& t, const QString& x,
                                         const std::optional<QString>& w) {
                if (!self || !self->m_c.textExpansions) return;
                self->m_c.textExpansions->addItem(t, x, w);
                self->pushKeyboard();
            };
            break;
        case Kind::editSnippet: {
            a.trigger = route.snippet.shortcut;
            a.text = route.snippet.text;
            const QUuid id = route.snippet.id;
            a.onSave = [self, id](const QString& t, const QString& x) {
                if (!self || !self->m_c.history) return;
                self->m_c.history->updateSnippet(id, t, x);
                // Snippets are fetched again after each write, so m_snippets reflects the store.
                self->m_snippets = self->m_c.history->fetchSnippets();
                self->pushVoice();
            };
            break;
        }
        case Kind::addSnippet:
            a.onSave = [self](const QString& t, const QString& x) {
                if (!self || !self->m_c.history) return;
                self->m_c.history->saveSnippet(t, x);
                self->m_snippets = self->m_c.history->fetchSnippets();
                self->pushVoice();
            };
            break;
    }
    return a;
}

void SnippetsSection::openSheet(const SnippetsSheetRoute& route) {
    // Only one sheet is open at a time: a previous one is closed first and deletes itself on
    // close.
    if (m_sheet) m_sheet->close();
    m_sheet = new TriggerTextSheet(sheetArguments(route), this);
    m_sheet->setObjectName(route.id());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

void SnippetsSection::deleteExpansion(const QUuid& id) {
    // Nothing changes if the user declines the confirmation.
    if (!confirmDeletion(SnippetTexts::deleteTextExpansion())) return;
    if (!m_c.textExpansions) return;
    m_c.textExpansions->deleteItem(id);
    pushKeyboard();
}

void SnippetsSection::deleteSnippet(const QUuid& id) {
    if (!confirmDeletion(SnippetTexts::deleteSnippet())) return;
    if (!m_c.history) return;
    m_c.history->deleteSnippet(id);
    m_snippets = m_c.history->fetchSnippets();
    pushVoice();
}

void SnippetsSection::setExpansionEnabled(const QUuid& id, bool enabled) {
    if (!m_c.textExpansions) return;
    // The service's list is changed through a copy: the matching item's flag is set and the whole
    // list is set back and saved. An id that is not found changes nothing.
    QList<TextExpansionItem> items = m_c.textExpansions->items();
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const TextExpansionItem& i) { return i.id == id; });
    if (it == items.end()) return;
    it->isEnabled = enabled;
    m_c.textExpansions->setItems(items);
    m_c.textExpansions->saveToFile();
    pushKeyboard();
}

// Each push callback may be unset; it is then skipped.
void SnippetsSection::pushKeyboard() {
    if (m_c.pushTextExpansions) m_c.pushTextExpansions();
}

void SnippetsSection::pushVoice() {
    if (m_c.pushSnippets) m_c.pushSnippets();
}

#include "SnippetsSection.moc"
