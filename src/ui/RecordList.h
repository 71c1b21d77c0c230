#pragma once

#include <QStackedWidget>

#include "ui/ListRowsModel.h"
#include "ui/RecordListView.h"

class EmptyState;

// The list every record page shows (History, Clipboard, Dictionary,
// Snippets, Files), with its empty state in its place while it has no
// rows. Rows are described by a model (RecordListModel), painted by a
// delegate (RecordListDelegate) and scrolled by a view (RecordListView)
// that measures only the rows it shows, so a list of 100,000 rows opens,
// scrolls and changes one row as quickly as a short one.
class RecordList : public QStackedWidget {
    Q_OBJECT
public:
    explicit RecordList(const QString& emptySymbol, QWidget* parent = nullptr);
    RecordListView* view() const { return m_view; }
    EmptyState* emptyState() const { return m_empty; }
    void setShowsEmpty(bool empty);
    bool showsEmpty() const;

private:
    RecordListView* m_view;
    EmptyState* m_empty;
};
