/*
 * Follows one mouse gesture at a time. press only records where the button went down. drag turns
 * that into a range once the mouse passes the drag distance. release ends the gesture but keeps
 * the range, and selectWord sets a range in one step. The range is held as anchor and cursor
 * offsets plus a copy of the text, so rowsInserted can shift it and keepIf can check it against a
 * new description.
 */
#include "ui/RecordListSelection.h"

#include <QApplication>
#include <algorithm>

int RecordListSelection::selectablePartAt(const RowPlacement& at, const QPoint& point) {
    for (int i = 0; i < at.parts.size(); ++i) {
        const PlacedPart& pp = at.parts.at(i);
        // Only text parts marked selectable count, and the first in placement order wins.
        if (pp.part.kind == ListPart::Kind::text && pp.part.selectable && pp.rect.contains(point))
            return i;
    }
    return -1;
}

void RecordListSelection::press(int row, const RowPlacement& at, const QPoint& point) {
    // Any new press drops the old selection, even when it never becomes a drag.
    clear();
    m_pressRow = row;
    m_pressPart = selectablePartAt(at, point);
    m_pressPoint = point;
    m_dragging = false;
}

bool RecordListSelection::drag(const RowPlacement& pressedAt, const QPoint& point) {
    // A press outside selectable text never selects, and the bounds check covers a placement that
    // now has fewer parts than at the press.
    if (m_pressRow < 0 || m_pressPart < 0 || m_pressPart >= pressedAt.parts.size()) return false;
    // Below the start distance the press may still be a click. After the first move past it,
    // m_dragging keeps every later move selecting, even back near the press point.
    if (!m_dragging &&
        (point - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return false;
    m_dragging = true;
    // The range follows the mouse even outside its text or its row.
    const PlacedPart& pp = pressedAt.parts.at(m_pressPart);
    m_row = m_pressRow;
    m_part = m_pressPart;
    m_text = pp.part.text;
    // Both ends are recomputed on each move from the pressed part, so the anchor stays at the
    // press point while the cursor follows the mouse.
    m_anchor = ListRows::textPosition(pp, m_pressPoint);
    m_cursor = ListRows::textPosition(pp, point);
    return true;
}

bool RecordListSelection::release() {
    // Reports whether a drag happened but leaves the range in place.
    const bool dragged = m_dragging;
    m_pressRow = -1;
    m_pressPart = -1;
    m_dragging = false;
    return dragged;
}

bool RecordListSelection::selectWord(int row, const RowPlacement& at, const QPoint& point) {
    const int part = selectablePartAt(at, point);
    if (part < 0) return false;
    const PlacedPart& pp = at.parts.at(part);
    // wordAt turns the offset under the point into the start and end offsets of the word there.
    const auto [start, end] =
        ListRows::wordAt(pp.part.text, ListRows::textPosition(pp, point, true));
    m_row = row;
    m_part = part;
    m_text = pp.part.text;
    m_anchor = start;
    m_cursor = end;
    // The press state is cleared so the moves after a double click cannot start a drag.
    m_pressRow = -1;
    m_pressPart = -1;
    m_dragging = false;
    return true;
}

QString RecordListSelection::text() const {
    if (empty()) return {};
    // A drag to the left leaves the anchor after the cursor; with anchor 7 and cursor 3 this takes
    // mid(3, 4).
    const int start = std::min(m_anchor, m_cursor);
    return m_text.mid(start, std::max(m_anchor, m_cursor) - start);
}

bool RecordListSelection::shownIn(int row, SelectedText& out) const {
    if (row != m_row || empty()) return false;
    out = {m_part, std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor)};
    return true;
}

void RecordListSelection::clear() {
    m_row = -1;
    m_part = -1;
    m_text.clear();
    m_anchor = m_cursor = 0;
}

void RecordListSelection::rowsInserted(int start, int count) {
    // A selection on the row at start itself moves too, since the new rows go before it.
    if (m_row >= start) m_row += count;
    if (m_pressRow >= start) m_pressRow += count;
}

void RecordListSelection::keepIf(const ListRow& described) {
    int index = 0;
    for (const ListLine& line : described.lines)
        for (const ListPart& part : line.parts) {
            // The index counts parts across all lines in order, the order m_part is compared in.
            if (index++ != m_part) continue;
            if (part.kind == ListPart::Kind::text && part.text == m_text) return;
        }
    // A part that is gone, is no longer text or shows other text drops the selection.
    clear();
}
