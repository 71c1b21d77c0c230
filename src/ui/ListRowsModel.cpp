/*
 * Holds the rows in a QList and tells views how much changed: a reset only when the count differs,
 * otherwise a change signal over the rows touched.
 */
#include "ui/ListRowsModel.h"

#include <utility>

int ListRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

void ListRowsModel::setRows(QList<ListRow> rows) {
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    m_rows = std::move(rows);
    if (!m_rows.isEmpty()) emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void ListRowsModel::setRow(int row, ListRow described) {
    // An out-of-range row is ignored and no signal is sent.
    if (row < 0 || row >= m_rows.size()) return;
    m_rows[row] = std::move(described);
    emit dataChanged(index(row), index(row));
}
