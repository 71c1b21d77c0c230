#pragma once

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include "ui/ListRow.h"
#include "ui/RecordListHeights.h"
#include "ui/RecordListModel.h"
#include "ui/RecordListSelection.h"

class RecordListDelegate;

// The view of a record list (History, Clipboard, Dictionary, Snippets,
// Files): pixel scrolling over rows of their own heights. A row's height is
// measured when it is first shown (and again when it changes or the width
// does); rows not yet shown count with the average height so far, so the
// scroll bar spans every row from the start. Texts marked selectable are
// selected with the mouse as in a label; a screen reader sees a list whose
// rows have their texts, states and actions (RecordListAccessible).
class RecordListView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit RecordListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;

    RecordListModel* rows() const;
    // The row's placement in viewport coordinates (measuring it first).
    RowPlacement placement(int row);
    // Where a part of a row with `action` sits, in viewport coordinates;
    // empty when the row has no such part.
    QRect actionRect(int row, const QString& action);
    // Triggers a row's action as a click on it would.
    void trigger(int row, const QString& action);
    // Rows measured so far (tests: a list measures what it shows).
    int measuredRows() const;
    // The keyboard menu of the current row: its actions by name.
    QStringList menuActions(int row) const;
    // Opens a row's menu of actions over the row (the Menu key's).
    void openMenu(int row);
    // The row under the mouse, tinted (-1: none; never a header).
    int hoverRow() const { return m_hoverRow; }
    // The text selected with the mouse (empty: none).
    QString selectedText() const;
    // The row holding the selected text (-1: none).
    int selectedRow() const { return m_selection.row(); }
    void clearTextSelection();

signals:
    // A click (or the keyboard) on a row's part with `action`, or on the
    // row itself for its click action.
    void triggered(int row, const QString& action);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = {}) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    void rebuild();
    int rowCount() const { return m_heights.count(); }
    // Measures the rows that the viewport shows from `offset`, keeping the
    // first of them where it is.
    void measureShown();
    bool measureShownOnce();
    void measureAhead();
    // Measures a row not measured yet; says whether it did.
    bool measure(int row);
    QRect rowRect(int row) const;
    QStyleOptionViewItem optionFor(int row) const;
    void showMenu(int row, const QPoint& globalPos);
    void setHoverRow(int row);
    void hoverAt(const QPoint& point);
    // A row described and placed for the width (cached while it is near
    // the view), and that placement where the row is now.
    struct Placed {
        ListRow row;
        RowPlacement at;
    };
    const Placed& placed(int row);
    RowPlacement placedAt(int row);
    // The selection's text offered as the X primary selection.
    void offerSelection();

    RecordListDelegate* m_delegate;
    RecordListHeights m_heights;
    int m_width = -1;
    int m_pressedRow = -1;
    int m_hoverRow = -1;
    QString m_pressedAction;
    RecordListSelection m_selection;
    QHash<int, Placed> m_placed;
    QTimer m_settle;
    QTimer m_ahead;
    QTimer m_spin;
    QElapsedTimer m_spinClock;
    bool m_measuring = false;
};
