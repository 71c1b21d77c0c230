#pragma once

#include <QAbstractListModel>

#include "ui/ListRow.h"

// A model of described rows for a record list. Subclasses say what row
// `row` shows; the list paints, measures and reads out that description.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    virtual ListRow rowAt(int row) const = 0;
    // Whether a row is a group header (without describing it).
    virtual bool isHeader(int row) const { return rowAt(row).header; }
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};
