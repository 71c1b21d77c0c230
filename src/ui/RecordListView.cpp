/*
 * Shows a record list model as painted cards of varying height. Rows are measured lazily: each row
 * is placed once per width by ListRows::place and cached in m_placed, and its height goes into
 * m_heights when it first comes into view. The scroll range therefore corrects itself as rows are
 * seen, while measureShown keeps the first shown row where it was. Mouse presses record an action
 * and trigger it only on a release over the same action, unless a drag selected text instead; keys
 * and the context menu emit the same triggered signal.
 */
#include "ui/RecordListView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "ui/Metrics.h"
#include "ui/RecordListAccessible.h"
#include "ui/RecordListDelegate.h"

namespace {
// The scroll bar's single step, in pixels.
constexpr int kScrollStep = 20;
constexpr int kSpinInterval = 100;  // ms per spoke
}  // namespace

RecordListView::RecordListView(QWidget* parent) : QAbstractItemView(parent) {
    RecordListAccessible::install();
    m_delegate = new RecordListDelegate(this);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scroll bar values are pixel offsets into the content, which is what verticalOffset and every
    // height calculation assume.
    setVerticalScrollMode(ScrollPerPixel);
    // Items are never selected; only the current index is used, and text selection lives in
    // m_selection.
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Window);
    // The first and the last card keep off the list's edges.
    setViewportMargins(0, Metrics::itemGap, 0, Metrics::itemGap);
    // Rows are measured before they are painted, so the scroll bar is
    // right when the list shows.
    m_settle.setSingleShot(true);
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &RecordListView::measureShown);
    // The page below the view is measured when the loop is idle after a
    // scroll, so the next page's scroll finds its rows laid out.
    m_ahead.setSingleShot(true);
    m_ahead.setInterval(0);
    connect(&m_ahead, &QTimer::timeout, this, &RecordListView::measureAhead);
    m_spin.setInterval(kSpinInterval);
    // While a spinner shows, the viewport repaints every interval; paintEvent derives the bright
    // spoke from m_spinClock, not from a counter.
    connect(&m_spin, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    m_spinClock.start();
}

RecordListModel* RecordListView::rows() const {
    return qobject_cast<RecordListModel*>(model());
}

void RecordListView::setModel(QAbstractItemModel* model) {
    // Connections from the previous model are dropped so its signals no longer reach this view.
    if (this->model()) disconnect(this->model(), nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    if (model) {
        // Removals, layout changes and resets discard every height; insertions are kept
        // incremental in rowsInserted.
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { rebuild(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { rebuild(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { rebuild(); });
    }
    rebuild();
}

void RecordListView::rebuild() {
    // reset starts each row at the average measured so far, or the default when none was.
    m_heights.reset(model() ? model()->rowCount() : 0);
    m_placed.clear();
    m_hoverRow = -1;
    m_selection.clear();
    // release also clears the press state, so a drag in progress does not continue over the new
    // rows.
    m_selection.release();
    m_pressedRow = -1;
    updateGeometries();
    viewport()->update();
    // Rows are measured on the next turn of the event loop, after the change that caused the
    // rebuild.
    m_settle.start();
}

void RecordListView::doItemsLayout() {
    // Heights are measured as rows are shown; nothing to lay out ahead.
    updateGeometries();
    viewport()->update();
}

QStyleOptionViewItem RecordListView::optionFor(int row) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = rowRect(row);
    option.widget = this;
    // Only the current row gets the focus state, and only while the view has focus.
    if (hasFocus() && currentIndex().row() == row) option.state |= QStyle::State_HasFocus;
    if (row == m_hoverRow) option.state |= QStyle::State_MouseOver;
    return option;
}

QRect RecordListView::rowRect(int row) const {
    // Rows out of range give a null rect.
    if (row < 0 || row >= rowCount()) return {};
    // Converts the row's content offset into viewport coordinates by subtracting the scroll value.
    return QRect(0, m_heights.top(row) - verticalOffset(), viewport()->width(),
                 m_heights.height(row));
}

const RecordListView::Placed& RecordListView::placed(int row) {
    auto it = m_placed.find(row);
    if (it == m_placed.end()) {
        // Placed once at the top of the viewport's width; moved when used.
        Placed p;
        p.row = rows()->rowAt(row);
        // Placed at the viewport's width and the widget's font; the height the placement reports
        // becomes the row's measured height.
        p.at = ListRows::place(p.row, QRect(0, 0, viewport()->width(), 0), font());
        // An entry lives until the width changes, the row's data changes, rows are inserted or
        // paintEvent trims the cache.
        it = m_placed.insert(row, std::move(p));
    }
    return *it;
}

RowPlacement RecordListView::placedAt(int row) {
    // Copies the cached placement, moves it to the row's current top and gives the card the stored
    // height, which is still the estimate for a row not yet measured.
    RowPlacement out = placed(row).at;
    const int top = rowRect(row).top();
    out.card.translate(0, top);
    out.card.setHeight(m_heights.height(row));
    for (PlacedPart& p : out.parts) p.rect.translate(0, top);
    return out;
}

bool RecordListView::measure(int row) {
    if (m_heights.measured(row)) return false;
    // At least 1, so every row spans some offset that rowAt can return.
    m_heights.setMeasured(row, std::max(1, placed(row).at.height));
    return true;
}

int RecordListView::measuredRows() const {
    return m_heights.measuredCount();
}

void RecordListView::measureShown() {
    // Setting the scroll value below scrolls the view, and scrollContentsBy calls measureShown
    // again; the flag stops that re-entry.
    if (m_measuring) return;
    if (rowCount() == 0 || !rows()) return;
    // Up to four rounds, stopping at the first round that measures nothing new.
    m_measuring = true;
    // Anchoring the first row may bring other unmeasured rows into view:
    // measured too, a few rounds at most.
    for (int round = 0; round < 4 && measureShownOnce(); ++round) {
    }
    m_measuring = false;
}

bool RecordListView::measureShownOnce() {
    const int n = rowCount();
    const int viewH = viewport()->height();
    const int offset = verticalOffset();
    // first and within come from the heights as they were before this round, including estimates.
    const int first = m_heights.rowAt(offset);
    const int within = offset - m_heights.top(first);
    bool changed = false;
    int y = m_heights.top(first);
    // y grows by each row's height after that row is measured, so the walk stops at the real
    // bottom of the view.
    for (int r = first; r < n && y < offset + viewH; ++r) {
        changed = measure(r) || changed;
        y += m_heights.height(r);
    }
    // At the end of the list the rows above come into view too.
    for (int r = first - 1; r >= 0 && m_heights.total() - m_heights.top(r + 1) < viewH; --r)
        changed = measure(r) || changed;
    if (!changed) return false;
    // The range is updated before the value is set, so the anchored value is not clamped to the
    // old range.
    updateGeometries();
    // The first row shown stays where it was.
    const int anchored =
        m_heights.top(first) + std::min(within, std::max(m_heights.height(first) - 1, 0));
    if (verticalScrollBar()->value() != anchored) verticalScrollBar()->setValue(anchored);
    return true;
}

void RecordListView::measureAhead() {
    const int n = rowCount();
    // Skipped while measureShown runs, since that pass is still moving the view.
    if (n == 0 || !rows() || m_measuring) return;
    // Rows below the view: measuring them moves nothing shown.
    const int viewH = viewport()->height();
    const int bottom = verticalOffset() + viewH;
    // Starts at the row holding the last visible pixel and measures one more page of rows below
    // it.
    int r = m_heights.rowAt(std::max(bottom - 1, 0));
    bool changed = false;
    for (int y = m_heights.top(r); r < n && y < bottom + viewH; ++r) {
        changed = measure(r) || changed;
        y += m_heights.height(r);
    }
    // Only the range changes; rows below the view do not move the top of any row shown, so the
    // value stays valid.
    if (changed) updateGeometries();
}

int RecordListView::verticalOffset() const {
    return verticalScrollBar()->value();
}

void RecordListView::updateGeometries() {
    const int viewH = viewport()->height();
    verticalScrollBar()->setSingleStep(kScrollStep);
    verticalScrollBar()->setPageStep(viewH);
    // The maximum leaves one viewport of content showing at the end; a total of 1000 with a
    // viewport of 300 gives the range 0 to 700.
    verticalScrollBar()->setRange(0, std::max(0, m_heights.total() - viewH));
    QAbstractItemView::updateGeometries();
}

void RecordListView::scrollContentsBy(int, int) {
    // The rows coming into view are measured now, in the scroll's own
    // event, so the paint that follows only paints (and paints once: the
    // place a measured row moves the view to is the one painted).
    measureShown();
    // Measuring below the view waits until the loop is idle.
    m_ahead.start();
    // The wheel moves the rows under a mouse that stays put.
    if (m_hoverRow >= 0) hoverAt(viewport()->mapFromGlobal(QCursor::pos()));
    viewport()->update();
}

void RecordListView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    // Only a width change invalidates placements; a change of height alone changes the page step
    // and range.
    if (viewport()->width() != m_width) {
        // Every height depends on the width: measured again when shown.
        m_width = viewport()->width();
        m_placed.clear();
        // Heights are kept, so the scroll value still points near the same rows until they are
        // measured again.
        m_heights.forgetMeasures();
    }
    updateGeometries();
    m_settle.start();
}

QRect RecordListView::visualRect(const QModelIndex& index) const {
    return index.isValid() ? rowRect(index.row()) : QRect();
}

QModelIndex RecordListView::indexAt(const QPoint& point) const {
    if (!model() || rowCount() == 0) return {};
    const int y = point.y() + verticalOffset();
    // Points above the first row or past the last give no index, unlike rowAt, which clamps.
    if (y < 0 || y >= m_heights.total()) return {};
    return model()->index(m_heights.rowAt(y), 0);
}

void RecordListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.row() >= rowCount()) return;
    const int row = index.row();
    // The row is measured first so the target uses its real height; rows above it may still be
    // estimates.
    measure(row);
    updateGeometries();
    const int top = m_heights.top(row);
    const int h = m_heights.height(row);
    const int viewH = viewport()->height();
    const int offset = verticalOffset();
    int target = offset;
    switch (hint) {
        case PositionAtTop:
            target = top;
            break;
        case PositionAtBottom:
            target = top + h - viewH;
            break;
        case PositionAtCenter:
            target = top - (viewH - h) / 2;
            break;
        case EnsureVisible:
            // A row taller than the view goes to the top. With top 500, height 80 and a view of
            // 300, an offset of 600 gives 500; an offset of 100 has the bottom 580 past 400 and
            // gives 280.
            if (top < offset || h > viewH)
                target = top;
            else if (top + h > offset + viewH)
                target = top + h - viewH;
            break;
    }
    // The scroll bar clamps targets outside its range, such as a negative centre target near the
    // first row.
    verticalScrollBar()->setValue(target);
    viewport()->update();
}

QModelIndex RecordListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    RecordListModel* m = rows();
    const int n = rowCount();
    if (!m || n == 0) return {};
    int row = currentIndex().isValid() ? currentIndex().row() : -1;
    // Finds the first row that is not a header from `from` in direction dir, or -1 when the edge
    // comes first.
    const auto step = [&](int from, int dir) {
        for (int r = from; r >= 0 && r < n; r += dir)
            if (!m->isHeader(r)) return r;
        return -1;
    };
    const int page = viewport()->height();
    // Page moves count from the current row's top, or from row 0's top when no row is current.
    const int rowTop = m_heights.top(std::max(row, 0));
    int next = -1;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            next = step(row - 1, -1);
            break;
        case MoveDown:
        case MoveNext:
            next = step(row + 1, 1);
            break;
        case MovePageUp:
            // Both page moves land on the row a viewport away and then search downwards for a row
            // that is not a header.
            next = step(m_heights.rowAt(std::max(0, rowTop - page)), 1);
            break;
        case MovePageDown:
            next = step(m_heights.rowAt(rowTop + page), 1);
            break;
        case MoveHome:
            next = step(0, 1);
            break;
        case MoveEnd:
            next = step(n - 1, -1);
            break;
        default:
            break;
    }
    // Without a target the cursor stays put, or goes to the first row that is not a header when
    // none is current.
    if (next < 0) next = row >= 0 ? row : step(0, 1);
    return next >= 0 ? m->index(next, 0) : QModelIndex();
}

// Does nothing, as the selection mode is NoSelection.
void RecordListView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags) {}

QRegion RecordListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QModelIndex& index : selection.indexes()) region += visualRect(index);
    return region;
}

void RecordListView::paintEvent(QPaintEvent*) {
    if (!rows()) return;
    // Measured before painting, so the rows painted have their final heights and the view its
    // anchored place.
    measureShown();
    QPainter painter(viewport());
    const int n = rowCount();
    const int viewH = viewport()->height();
    // The spoke runs 0 to 7 from the elapsed time; 1250 ms gives 12 % 8 = 4.
    const int spoke = int(m_spinClock.elapsed() / kSpinInterval) % 8;
    bool spinning = false;
    // Starts at the row at the offset and stops once a row's top passes the viewport's bottom.
    for (int r = std::max(m_heights.rowAt(verticalOffset()), 0); r < n; ++r) {
        const QRect rect = rowRect(r);
        if (rect.top() >= viewH) break;
        const QStyleOptionViewItem option = optionFor(r);
        const RowPlacement at = placedAt(r);
        SelectedText selected;
        const bool hasSelection = m_selection.shownIn(r, selected);
        m_delegate->paintRow(&painter, option, placed(r).row, at, spoke,
                             hasSelection ? &selected : nullptr);
        for (const PlacedPart& pp : at.parts)
            spinning = spinning || pp.part.kind == ListPart::Kind::spinner;
    }
    // Only the rows near the view stay placed.
    if (m_placed.size() > 400) {
        const int first = m_heights.rowAt(verticalOffset());
        for (auto it = m_placed.begin(); it != m_placed.end();)
            it = std::abs(it.key() - first) > 100 ? m_placed.erase(it) : std::next(it);
    }
    // The timer runs only while some painted row shows a spinner.
    if (spinning && !m_spin.isActive()) m_spin.start();
    if (!spinning) m_spin.stop();
}

RowPlacement RecordListView::placement(int row) {
    if (!rows() || row < 0 || row >= rowCount()) return {};
    // The range is updated only when the row gets a new height.
    if (measure(row)) updateGeometries();
    return placedAt(row);
}

QRect RecordListView::actionRect(int row, const QString& action) {
    if (!rows() || row < 0 || row >= rowCount()) return {};
    // Measured so the rect lies within the row's measured card.
    measure(row);
    const RowPlacement at = placedAt(row);
    const PlacedPart* part = at.partFor(action);
    return part ? part->rect : QRect();
}

void RecordListView::trigger(int row, const QString& action) {
    // Rows out of range and empty action names are never emitted.
    if (row < 0 || row >= rowCount() || action.isEmpty()) return;
    emit triggered(row, action);
}

QStringList RecordListView::menuActions(int row) const {
    QStringList out;
    if (!rows() || row < 0 || row >= rowCount()) return out;
    const ListRow described = rows()->rowAt(row);
    for (const ListPart* p : described.actions())
        if (p->enabled) out << p->accessibleName;
    return out;
}

void RecordListView::openMenu(int row) {
    if (row < 0 || row >= rowCount()) return;
    // Scrolled into view first so the menu opens at the row's centre on screen.
    scrollTo(model()->index(row, 0));
    showMenu(row, viewport()->mapToGlobal(rowRect(row).center()));
}

void RecordListView::showMenu(int row, const QPoint& globalPos) {
    if (!rows() || row < 0 || row >= rowCount()) return;
    const ListRow described = rows()->rowAt(row);
    auto* menu = new QMenu(this);
    // The menu deletes itself once closed; each entry captures its own row and action string by
    // value.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ListPart* p : described.actions()) {
        if (!p->enabled) continue;
        const QString action = p->action;
        menu->addAction(p->accessibleName, this, [this, row, action] { trigger(row, action); });
    }
    // A row without enabled actions gets no menu at all.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(globalPos);
}

// ------------------------------------------------------------- the mouse

void RecordListView::mousePressEvent(QMouseEvent* event) {
    // Press state is reset first, so a press outside the rows or with another button cannot leave
    // a stale action for the release.
    m_pressedRow = -1;
    m_pressedAction.clear();
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || event->button() != Qt::LeftButton) {
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    clearTextSelection();
    // Header rows never become current.
    if (!rows()->isHeader(index.row()))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    const ListRow described = placed(index.row()).row;
    const RowPlacement at = placedAt(index.row());
    const PlacedPart* part = at.partAt(point);
    m_pressedRow = index.row();
    m_selection.press(index.row(), at, point);
    // A part with an action claims the press: when disabled, the press triggers nothing rather
    // than the row's click action; elsewhere on the card the row's click action applies.
    if (part && !part->part.action.isEmpty())
        m_pressedAction = part->part.enabled ? part->part.action : QString();
    else
        m_pressedAction = described.clickAction;
    event->accept();
}

void RecordListView::mouseReleaseEvent(QMouseEvent* event) {
    const int row = m_pressedRow;
    const QString action = m_pressedAction;
    m_pressedRow = -1;
    m_pressedAction.clear();
    if (event->button() != Qt::LeftButton) return;
    // A drag over a text selected it: no click.
    if (m_selection.release()) {
        offerSelection();
        return;
    }
    // The release triggers only over the same row and the same action as the press; pressing a
    // button and releasing on the card body does nothing.
    if (row < 0 || action.isEmpty()) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() != row) return;
    const ListRow described = placed(row).row;
    const RowPlacement at = placedAt(row);
    const PlacedPart* part = at.partAt(event->position().toPoint());
    const QString hit =
        part && !part->part.action.isEmpty() ? part->part.action : described.clickAction;
    if (hit == action) trigger(row, action);
}

void RecordListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (event->button() != Qt::LeftButton || !index.isValid()) return;
    // A double click on a text selects a word and does nothing else; a
    // second click anywhere else is a click as the first was.
    if (!m_selection.selectWord(index.row(), placedAt(index.row()), point)) {
        // Outside selectable text the second click is handled as a fresh press, so its release can
        // trigger as the first click's did.
        mousePressEvent(event);
        return;
    }
    viewport()->update();
    offerSelection();
    // Press state is cleared so the release after a word selection triggers nothing.
    m_pressedRow = -1;
    m_pressedAction.clear();
    event->accept();
}

void RecordListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int pressed = m_selection.pressedRow();
    if ((event->buttons() & Qt::LeftButton) && pressed >= 0 && pressed < rowCount() &&
        m_selection.drag(placedAt(pressed), point)) {
        // A drag that selects cancels the click the press would have made.
        m_pressedAction.clear();
        viewport()->update();
        return;
    }
    // Hover and cursor are updated only when the move is not a selecting drag.
    hoverAt(point);
    const QModelIndex index = indexAt(point);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (index.isValid() && rows()) {
        const ListRow described = placed(index.row()).row;
        const RowPlacement at = placedAt(index.row());
        // Cursor order: a hand over an enabled action part, an I-beam over selectable text, a hand
        // over a row with a click action, otherwise an arrow.
        const PlacedPart* part = at.partAt(point);
        if (part && !part->part.action.isEmpty() && part->part.enabled)
            shape = Qt::PointingHandCursor;
        else if (RecordListSelection::selectablePartAt(at, point) >= 0)
            shape = Qt::IBeamCursor;
        else if (!described.clickAction.isEmpty())
            shape = Qt::PointingHandCursor;
    }
    viewport()->setCursor(shape);
}

QString RecordListView::selectedText() const {
    return m_selection.text();
}

void RecordListView::clearTextSelection() {
    // Repaints only when some row held a selection.
    if (m_selection.row() >= 0) viewport()->update();
    m_selection.clear();
}

void RecordListView::offerSelection() {
    const QString text = m_selection.text();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only platforms with a selection clipboard get the text this way; the normal clipboard is
    // left alone.
    if (!text.isEmpty() && clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
}

// -------------------------------------------------------------- keyboard

void RecordListView::keyPressEvent(QKeyEvent* event) {
    // Copy takes the selected text first; with none it can still reach the row's copy action
    // below.
    if (event->matches(QKeySequence::Copy) && !selectedText().isEmpty()) {
        QGuiApplication::clipboard()->setText(selectedText());
        event->accept();
        return;
    }
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row >= 0 && rows()) {
        const ListRow described = rows()->rowAt(row);
        const auto has = [&](const QString& action) {
            for (const ListPart* p : described.actions())
                if (p->action == action && p->enabled) return true;
            return false;
        };
        QString action;
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                action = described.clickAction;
                break;
            case Qt::Key_Delete:
                if (has(QStringLiteral("delete"))) action = QStringLiteral("delete");
                break;
            case Qt::Key_F10:
                // Shift+F10 opens the menu as the Menu key does; plain F10 goes on to the base
                // class.
                if (!(event->modifiers() & Qt::ShiftModifier)) break;
                [[fallthrough]];
            case Qt::Key_Menu:
                openMenu(row);
                event->accept();
                return;
            default:
                if (event->matches(QKeySequence::Copy) && has(QStringLiteral("copy")))
                    action = QStringLiteral("copy");
                break;
        }
        if (!action.isEmpty()) {
            trigger(row, action);
            event->accept();
            return;
        }
    }
    // Keys not used here go to the base class, which moves the cursor through moveCursor.
    QAbstractItemView::keyPressEvent(event);
}

void RecordListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) return;
    showMenu(index.row(), event->globalPos());
}

bool RecordListView::viewportEvent(QEvent* event) {
    // Leaving the viewport clears the hover.
    if (event->type() == QEvent::Leave) setHoverRow(-1);
    if (event->type() == QEvent::ToolTip && rows()) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        QString tip;
        if (index.isValid()) {
            const RowPlacement at = placedAt(index.row());
            // The tip comes from the part under the pointer; with none, any shown tip is hidden,
            // and returning true keeps the base class from showing its own.
            if (const PlacedPart* part = at.partAt(help->pos())) tip = part->part.toolTip;
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QAbstractItemView::viewportEvent(event);
}

void RecordListView::setHoverRow(int row) {
    if (row == m_hoverRow) return;
    const int before = std::exchange(m_hoverRow, row);
    // Both the old and the new hover row are repainted.
    for (int r : {before, row})
        if (r >= 0 && r < rowCount()) viewport()->update(rowRect(r));
}

void RecordListView::hoverAt(const QPoint& point) {
    const QModelIndex index = indexAt(point);
    // Header rows never show hover.
    setHoverRow(index.isValid() && rows() && !rows()->isHeader(index.row()) ? index.row() : -1);
}

// ------------------------------------------------------------ the model

void RecordListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    // A screen reader follows the current row as the arrows move it.
    if (!current.isValid() || !hasFocus() || !QAccessible::isActive()) return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(current.row());
    QAccessible::updateAccessibility(&event);
}

void RecordListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles) {
    if (topLeft.isValid() && bottomRight.isValid()) {
        // The range is clamped to the rows present.
        const int last = std::min(bottomRight.row(), rowCount() - 1);
        for (int r = std::max(topLeft.row(), 0); r <= last; ++r) {
            m_placed.remove(r);
            // Changed rows are placed and measured again when next shown; until then they keep
            // their old height.
            m_heights.forget(r);
        }
        const int selected = m_selection.row();
        if (selected >= topLeft.row() && selected <= last && rows())
            m_selection.keepIf(rows()->rowAt(selected));
        const auto* list =
            QAccessible::isActive()
                ? dynamic_cast<RecordListAccessible*>(QAccessible::queryAccessibleInterface(this))
                : nullptr;
        if (list) {
            for (int r = std::max(topLeft.row(), 0); r <= last; ++r) {
                // NameChanged goes out only for rows whose name rowNameChanged reports as changed.
                if (!list->rowNameChanged(r)) continue;
                QAccessibleEvent event(this, QAccessible::NameChanged);
                event.setChild(r);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    viewport()->update();
    // Changed rows are measured again on the next turn of the loop.
    m_settle.start();
}

void RecordListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // The rows before keep their measured heights and the view its place.
    const int count = end - start + 1;
    // Child rows or an inconsistent range fall back to a full rebuild.
    if (parent.isValid() || start < 0 || start > rowCount() || count <= 0) {
        rebuild();
        return;
    }
    const int value = verticalScrollBar()->value();
    // The cache is keyed by row number, which the insertion shifts, so it is dropped whole.
    m_placed.clear();
    m_heights.insert(start, count);
    // The hover follows its row down past the new rows.
    if (m_hoverRow >= start) m_hoverRow += count;
    m_selection.rowsInserted(start, count);
    updateGeometries();
    // The pixel offset is restored after the range update, so the view stays at the same scroll
    // value.
    verticalScrollBar()->setValue(value);
    viewport()->update();
}
