/*
 * Shows the main window as a sidebar of sections beside a detail pane that holds one page at a
 * time. Choosing a sidebar row, or receiving a navigation notification, sets m_selected, marks the
 * matching row and replaces the page. A data-change notification rebuilds the page, but waits
 * while a modal dialog is open and builds only while the view is visible; otherwise the page is
 * marked stale and built on the next show. Show and hide events tell the page when it appears or
 * disappears. Every non-spontaneous show also asks for missing account data and the file limits.
 */
#include "mainwindow/MainWindowView.h"

#include <QApplication>
#include <QEvent>
#include <QShowEvent>
#include <QHideEvent>
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/L10n.h"
#include "mainwindow/SectionPages.h"
#include "core/AppState.h"
#include "platform/NotificationCenter.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "ui/Colors.h"
#include "ui/Icons.h"
#include "ui/Page.h"
#include "ui/Texts.h"
#include "ui/Typography.h"

namespace {
// Item data role holding a row's SidebarSection as an int. Header rows leave it unset, which is
// how the code here tells headers from sections.
constexpr int kSectionRole = Qt::UserRole + 1;

// The group headers cannot be chosen: a key that would land on one (Home
// and Page Up on the first row) goes on to the nearest row that can be, in
// the key's direction first.
class SidebarList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // When the key lands on a header, the search moves to the nearest selectable row. Example: the
    // header is row 0 and Home is pressed. The step is -1, and nothing lies above row 0, so the
    // search turns downward and returns row 1.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex to = QListWidget::moveCursor(action, modifiers);
        if (!to.isValid() || (to.flags() & Qt::ItemIsSelectable)) return to;
        const int step =
            action == MoveHome || action == MovePageUp || action == MoveUp || action == MovePrevious
                ? -1
                : 1;
        // The key's own direction is searched first, then the opposite one. If neither holds a
        // selectable row, the header's index is returned unchanged.
        for (const int direction : {step, -step})
            for (int row = to.row() + direction; row >= 0 && row < count(); row += direction)
                if (item(row)->flags() & Qt::ItemIsSelectable) return model()->index(row, 0);
        return to;
    }
};
}  // namespace

MainWindowView::MainWindowView(MainWindowContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be dragged down to zero width.
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    outer->addWidget(split);

    m_sidebar = new SidebarList(split);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setMinimumWidth(180);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setIconSize(QSize(18, 18));
    m_sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidebar->setSpacing(1);
    const QPalette pal = palette();
    m_sidebar->setStyleSheet(
        QStringLiteral(
            "QListWidget#sidebar { background: %1; padding: 8px 6px; outline: 0; }"
            "QListWidget#sidebar::item { padding: 5px 6px; border-radius: 6px; }"
            "QListWidget#sidebar::item:selected { background: %2; color: %3; }"
            // The row the keyboard is on, while the list has the focus.
            "QListWidget#sidebar::item:focus { border: 2px solid %4; padding: 3px 4px; }")
            .arg(Colors::windowBackground(pal).darker(104).name(),
                 Colors::withOpacity(Colors::accent(pal), 0.18).name(QColor::HexArgb),
                 pal.color(QPalette::WindowText).name(), Colors::accent(pal).name()));
    // The selection, not the current item: focus alone moves the current
    // item to the first row without selecting it.
    connect(m_sidebar, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = m_sidebar->selectedItems();
        // Headers carry no section role, so v is invalid for them and the shown section stays as
        // it is.
        if (selected.isEmpty()) return;
        const QVariant v = selected.first()->data(kSectionRole);
        if (v.isValid()) setSelectedSection(SidebarSection(v.toInt()));
    });

    m_detail = new QWidget(split);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detailLayout = new QVBoxLayout(m_detail);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    split->addWidget(m_sidebar);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // These are starting widths; the stretch factors above give any further width to the detail
    // pane.
    split->setSizes({200, 800});

    rebuildSidebar();
    // Called directly, so a page exists from construction; showEvent announces it later.
    installPage();

    if (m_context.notifications) {
        connect(m_context.notifications, &NotificationCenter::ormilDataChanged, this,
                &MainWindowView::renewDetail);
        connect(m_context.notifications, &NotificationCenter::ormilNavigateToSection, this,
                &MainWindowView::onNavigate);
    }
    if (m_context.settings) {
        connect(m_context.settings, &SettingsStore::changed, this, [this](const QString& key) {
            // Only the language setting changes the sidebar's titles and headers; other keys are
            // ignored here.
            if (key == SettingsKeys::interfaceLanguage) rebuildSidebar();
        });
    }
    if (m_context.appState) {
        // Turning Files on or off adds or removes its row. If Files is showing when the feature
        // goes off, syncSidebarSelection leaves no row selected.
        connect(m_context.appState, &AppState::filesFeatureEnabledChanged, this,
                &MainWindowView::rebuildSidebar);
    }
}

MainWindowView::~MainWindowView() {
    // Lets the page see itself disappear even when the view is destroyed while shown.
    if (m_page) m_page->notifyDisappeared();
}

// With Files off the list holds six sections; with it on, seven, with Files placed between
// Clipboard and Dictionary.
QList<SidebarSection> MainWindowView::mainSections() const {
    QList<SidebarSection> list{SidebarSection::home, SidebarSection::history,
                               SidebarSection::clipboard};
    if (m_context.appState && m_context.appState->filesFeatureEnabled())
        list << SidebarSection::files;
    list << SidebarSection::dictionary << SidebarSection::snippets << SidebarSection::products;
    return list;
}

// Returns one entry per sidebar row in order, with nullopt for each header. With Files off:
// header, six sections, header, Settings, Account.
QList<std::optional<SidebarSection>> MainWindowView::sidebarRows() const {
    QList<std::optional<SidebarSection>> rows;
    for (int i = 0; i < m_sidebar->count(); ++i) {
        const QVariant v = m_sidebar->item(i)->data(kSectionRole);
        rows << (v.isValid() ? std::optional(SidebarSection(v.toInt())) : std::nullopt);
    }
    return rows;
}

void MainWindowView::rebuildSidebar() {
    // Blocked so that clearing and refilling the list does not emit itemSelectionChanged and
    // change the shown section.
    const QSignalBlocker block(m_sidebar);
    m_sidebar->clear();
    const QPalette pal = palette();
    auto addHeader = [&](const QString& title) {
        auto* item = new QListWidgetItem(title, m_sidebar);
        // No flags means headers cannot be selected or clicked, and SidebarList::moveCursor relies
        // on that.
        item->setFlags(Qt::NoItemFlags);
        item->setFont(Typography::font(TextStyle::Caption, QFont::DemiBold));
        item->setForeground(Colors::secondary(pal));
    };
    auto addRow = [&](SidebarSection s) {
        auto* item = new QListWidgetItem(Icons::icon(sidebarIcon(s), Colors::accent(pal)),
                                         sidebarTitle(s), m_sidebar);
        item->setData(kSectionRole, int(s));
    };
    // The list of sections is one control to a screen reader: it is named.
    Texts::setAccessibleName(m_sidebar, L10n::sidebarSections());
    addHeader(L10n::sidebarMain());
    for (SidebarSection s : mainSections()) addRow(s);
    addHeader(L10n::sidebarSettings());
    addRow(SidebarSection::settings);
    addRow(SidebarSection::account);
    // Marks the row of the section still shown, since clear() dropped the selection.
    syncSidebarSelection();
}

void MainWindowView::syncSidebarSelection() {
    // Blocked so that setting the current item does not come back through itemSelectionChanged
    // into setSelectedSection.
    const QSignalBlocker block(m_sidebar);
    for (int i = 0; i < m_sidebar->count(); ++i) {
        QListWidgetItem* item = m_sidebar->item(i);
        const QVariant v = item->data(kSectionRole);
        if (v.isValid() && SidebarSection(v.toInt()) == m_selected) {
            m_sidebar->setCurrentItem(item);
            return;
        }
    }
    // The shown section has no row (Files while the feature is off).
    m_sidebar->setCurrentItem(nullptr);
    m_sidebar->clearSelection();
}

void MainWindowView::setSelectedSection(SidebarSection section) {
    ORMIL_ASSERT_MAIN_THREAD();
    // Choosing the section already shown keeps its page as it is.
    if (section == m_selected) return;
    m_selected = section;
    syncSidebarSelection();
    renewDetail();
}

void MainWindowView::onNavigate(const QString& raw) {
    // Raw values that name no section are ignored.
    if (const auto section = sidebarSectionFromRawValue(raw)) setSelectedSection(*section);
}

void MainWindowView::renewDetail() {
    ORMIL_ASSERT_MAIN_THREAD();
    // While any modal dialog runs, the rebuild is only remembered. It happens once that dialog
    // hides or is destroyed.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        m_rebuildPending = true;
        waitForModalToClose(modal);
        return;
    }
    rebuildDetail();
}

void MainWindowView::waitForModalToClose(QWidget* modal) {
    // Only one dialog is watched at a time. A new one replaces the earlier watch, and the same one
    // is not filtered twice.
    if (m_watchedModal == modal) return;
    if (m_watchedModal) m_watchedModal->removeEventFilter(this);
    m_watchedModal = modal;
    modal->installEventFilter(this);
}

bool MainWindowView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedModal &&
        (event->type() == QEvent::Hide || event->type() == QEvent::Destroy)) {
        m_watchedModal->removeEventFilter(this);
        m_watchedModal = nullptr;
        // After the dialog's own code has returned from its loop.
        runOnMain(this, [this] {
            // If another modal is active by then, renewDetail defers again and watches that dialog
            // instead.
            if (m_rebuildPending) renewDetail();
        });
    }
    // The event is never consumed; the dialog still receives its own Hide and Destroy events.
    return QWidget::eventFilter(watched, event);
}

void MainWindowView::rebuildDetail() {
    m_rebuildPending = false;
    // A fresh id is taken for every rebuild request, even when building the page is put off.
    m_refreshID = QUuid::createUuid();
    if (!isVisible()) {
        // Built when the window shows again, with what is stored then.
        m_stale = true;
        return;
    }
    installPage();
}

void MainWindowView::installPage() {
    m_stale = false;
    // The old page is told it is disappearing, taken out of the layout, and deleted from the event
    // loop rather than at once. This lets a call that came from inside the old page return first.
    if (Page* old = m_page) {
        old->notifyDisappeared();
        old->hide();
        m_detailLayout->removeWidget(old);
        old->deleteLater();
    }
    m_page = createSectionPage(m_selected, m_context, m_detail);
    m_page->setObjectName(QStringLiteral("page-") + rawValue(m_selected));
    m_detailLayout->addWidget(m_page);
    // A page built while the view is hidden is announced only when showEvent runs.
    if (isVisible()) {
        m_page->show();
        m_page->notifyAppeared();
    }
}

void MainWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale) {
        installPage();
    } else if (m_page && !m_page->isAppeared()) {
        m_page->notifyAppeared();
    }
    // Spontaneous shows come from the window system, such as restoring a minimised window. Only a
    // show requested by the application runs the start task.
    if (!event->spontaneous()) runStartTask();
}

void MainWindowView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Spontaneous hides, such as minimising, do not count as the page disappearing.
    if (m_page && !event->spontaneous()) m_page->notifyDisappeared();
}

// Asks for unknown account data first. Then, only when signed in and a limits fetcher exists,
// fetches the file limits off the main thread.
void MainWindowView::runStartTask() {
    m_context.askForAccountIfUnknown();
    AppState* state = m_context.appState;
    if (!state || !state->isAuthenticated() || !m_context.fetchFileLimits) return;
    // The limits belong to the application state, not to this view: they
    // are applied even when the window has gone meanwhile.
    runAsync(state, m_context.fetchFileLimits, [state](const std::optional<FileLimits>& limits) {
        if (limits) state->applyFileLimits(*limits);
    });
}
