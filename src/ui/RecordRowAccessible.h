#pragma once

#include <QAccessibleActionInterface>
#include <QPersistentModelIndex>
#include <QPointer>

#include "ui/ListRow.h"

class RecordListView;

// One row of a record list to a screen reader: a list item named by the
// row's text, with the states the row shows (current, expanded, off the
// screen) and its buttons as actions (Copy, Delete, Edit, Retry, ...),
// besides the row's own click (expanding it) and its menu. An action runs
// as the click on the button would.
class RecordRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RecordRowAccessible(RecordListView* view, const QModelIndex& index);
    int row() const { return m_index.row(); }
    RecordListView* view() const { return m_view; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // Whether the name differs from the one last read or told; it counts
    // as told from now on.
    bool takeNameChange() const;

private:
    ListRow described() const;
    // The row's click as an action name (none: the row takes no click).
    QString clickName(const ListRow& row) const;
    QPointer<RecordListView> m_view;
    QPersistentModelIndex m_index;
    mutable QString m_toldName;
};
