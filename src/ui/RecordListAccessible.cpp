/*
 * Presents a RecordListView to screen readers as a list whose children are row interfaces made on
 * first request. child() reuses a registered row interface while it still reports the same row,
 * and otherwise registers a new one. Every id made is kept in m_made, so the destructor and a
 * periodic sweep in child() can delete those Qt still holds.
 */
#include "ui/RecordListAccessible.h"

#include "ui/RecordListView.h"
#include "ui/RecordRowAccessible.h"

namespace {

// Returning null for any other class leaves the object to Qt's other factories.
QAccessibleInterface* recordListFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("RecordListView") && object && object->isWidgetType())
        return new RecordListAccessible(static_cast<RecordListView*>(object));
    return nullptr;
}

}  // namespace

RecordListAccessible::RecordListAccessible(RecordListView* view)
    : QAccessibleWidget(view, QAccessible::List) {}

RecordListAccessible::~RecordListAccessible() {
    // Ids whose interface Qt no longer holds are skipped, so none is deleted twice.
    for (QAccessible::Id id : std::as_const(m_made))
        if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
}

void RecordListAccessible::install() {
    // The local static runs the lambda once, so repeated calls install the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(recordListFactory);
        return true;
    }();
    (void)installed;
}

RecordListView* RecordListAccessible::view() const {
    return static_cast<RecordListView*>(widget());
}

int RecordListAccessible::childCount() const {
    return view()->model() ? view()->model()->rowCount() : 0;
}

QAccessibleInterface* RecordListAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    const auto it = m_rows.constFind(index);
    if (it != m_rows.constEnd()) {
        auto* known = static_cast<RecordRowAccessible*>(QAccessible::accessibleInterface(*it));
        // A cached entry counts only while it is valid and still on this row; otherwise it is
        // dropped and a new interface is made below.
        if (known && known->isValid() && known->row() == index) return known;
        m_rows.remove(index);
    }
    // Rows that went are let go now and then; those that moved stay alive
    // for a reader that still holds them.
    if (m_made.size() > 4 * std::max<qsizetype>(m_rows.size(), 256)) {
        QList<QAccessible::Id> alive;
        for (QAccessible::Id id : std::as_const(m_made)) {
            QAccessibleInterface* made = QAccessible::accessibleInterface(id);
            if (made && made->isValid())
                alive << id;
            else if (made)
                QAccessible::deleteAccessibleInterface(id);
        }
        m_made = std::move(alive);
    }
    // childCount() is zero without a model, so passing the range check above means model() is set.
    auto* made = new RecordRowAccessible(view(), view()->model()->index(index, 0));
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(made);
    m_rows.insert(index, id);
    m_made << id;
    return made;
}

bool RecordListAccessible::rowNameChanged(int index) const {
    const auto it = m_rows.constFind(index);
    if (it == m_rows.constEnd()) return false;
    auto* known = static_cast<RecordRowAccessible*>(QAccessible::accessibleInterface(*it));
    return known && known->isValid() && known->row() == index && known->takeNameChange();
}

int RecordListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* row = dynamic_cast<const RecordRowAccessible*>(child);
    return row && row->view() == view() && row->isValid() ? row->row() : -1;
}

QAccessibleInterface* RecordListAccessible::childAt(int x, int y) const {
    // A point outside the viewport, such as one over a scroll bar, yields no child.
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    if (!view()->viewport()->rect().contains(local)) return nullptr;
    const QModelIndex index = view()->indexAt(local);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* RecordListAccessible::focusChild() const {
    const QModelIndex current = view()->currentIndex();
    return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}
