#pragma once

#include <QPoint>
#include <QString>

#include "ui/ListRow.h"
#include "ui/RecordListDelegate.h"

// The text selected with the mouse in a record list, as in a label: a drag
// from a selectable text selects a range of it, a double click a word. One
// text of one row at a time; positions are offsets into that text, so the
// selection outlives a new placement of the row (a wider window, the row
// expanded) and goes when the row stops showing the text.
class RecordListSelection {
public:
    // The selectable text part of a placed row under `point` (-1: none).
    static int selectablePartAt(const RowPlacement& at, const QPoint& point);

    // A press at `point` on row `row`: a drag from there may select.
    void press(int row, const RowPlacement& at, const QPoint& point);
    // The mouse moved with the button held to `point`; true when that is a
    // drag selecting (from the first move past the drag distance on).
    bool drag(const RowPlacement& pressedAt, const QPoint& point);
    // The button went up: whether it ended a drag.
    bool release();
    int pressedRow() const { return m_pressRow; }
    // Selects the word under `point`; false when no selectable text is there.
    bool selectWord(int row, const RowPlacement& at, const QPoint& point);

    bool empty() const { return m_row < 0 || m_anchor == m_cursor; }
    int row() const { return m_row; }
    QString text() const;
    // What the row shows selected, when it is the selection's row.
    bool shownIn(int row, SelectedText& out) const;
    void clear();
    // Rows inserted before the selection move it down.
    void rowsInserted(int start, int count);
    // Keeps the selection only while its row still shows the same text.
    void keepIf(const ListRow& described);

private:
    int m_row = -1;
    int m_part = -1;  // index into the row's placed parts
    QString m_text;   // that part's whole text
    int m_anchor = 0;
    int m_cursor = 0;
    int m_pressRow = -1;
    int m_pressPart = -1;
    QPoint m_pressPoint;
    bool m_dragging = false;
};
