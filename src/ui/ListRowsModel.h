#pragma once

#include <QList>

#include "ui/RecordListModel.h"

// A record list model holding its rows: for the short lists.
class ListRowsModel : public RecordListModel {
    Q_OBJECT
public:
    using RecordListModel::RecordListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    ListRow rowAt(int row) const override { return m_rows.value(row); }
    bool isHeader(int row) const override { return m_rows.value(row).header; }
    // Replaces the rows: a reset when their number changed, else a change
    // of every row (the view keeps its place).
    void setRows(QList<ListRow> rows);
    // Replaces one row: only it is measured and painted again.
    void setRow(int row, ListRow described);

private:
    QList<ListRow> m_rows;
};
