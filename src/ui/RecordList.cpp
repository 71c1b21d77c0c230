/*
 * Stacks the list view and its empty state as two pages; the current page decides which of the two
 * shows.
 */
#include "ui/RecordList.h"

#include "ui/EmptyState.h"

RecordList::RecordList(const QString& emptySymbol, QWidget* parent) : QStackedWidget(parent) {
    m_view = new RecordListView(this);
    m_empty = new EmptyState(emptySymbol, {}, {}, this);
    addWidget(m_view);
    addWidget(m_empty);
}

void RecordList::setShowsEmpty(bool empty) {
    setCurrentWidget(empty ? static_cast<QWidget*>(m_empty) : m_view);
}

bool RecordList::showsEmpty() const {
    return currentWidget() == m_empty;
}
