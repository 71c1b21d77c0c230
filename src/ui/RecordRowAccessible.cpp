/*
 * Presents one row of a RecordListView to accessibility clients. Its name and description come
 * from the model's accessible roles, and its header, expandable and action parts come from the
 * ListRow the view's model builds for the index. Each query checks isValid first, which fails once
 * the view is destroyed (the QPointer then reads null) or the index no longer belongs to the
 * view's current model. An action name is mapped to a row action string and posted to the view
 * through the event loop, where trigger or openMenu run it as a click or the Menu key would.
 */
#include "ui/RecordRowAccessible.h"

#include <QKeySequence>
#include <QWidget>
#include <QWindow>

#include "ui/RecordListView.h"

RecordRowAccessible::RecordRowAccessible(RecordListView* view, const QModelIndex& index)
    : m_view(view), m_index(index) {}

bool RecordRowAccessible::isValid() const {
    // The model comparison catches a view that has been given another model since this interface
    // was made, because the persistent index still refers to the old one.
    return m_view && m_index.isValid() && m_index.model() == m_view->model();
}

QWindow* RecordRowAccessible::window() const {
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* RecordRowAccessible::parent() const {
    return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
}

ListRow RecordRowAccessible::described() const {
    return isValid() && m_view->rows() ? m_view->rows()->rowAt(m_index.row()) : ListRow{};
}

QString RecordRowAccessible::text(QAccessible::Text t) const {
    if (!isValid()) return {};
    switch (t) {
        case QAccessible::Name:
            // Reading the name also records it as told, so takeNameChange compares against what
            // the reader last received.
            m_toldName = m_index.data(Qt::AccessibleTextRole).toString();
            return m_toldName;
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
    }
}

bool RecordRowAccessible::takeNameChange() const {
    // The told name is copied before calling text, because text overwrites m_toldName. For
    // example, if "a" was told and the name is now "b", this returns true and "b" counts as told.
    const QString told = m_toldName;
    return text(QAccessible::Name) != told;
}

QRect RecordRowAccessible::rect() const {
    if (!isValid()) return {};
    const QRect r = m_view->visualRect(m_index);
    // visualRect is in viewport coordinates, so it is mapped to global screen coordinates, which
    // accessibility clients expect.
    return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::Role RecordRowAccessible::role() const {
    return QAccessible::ListItem;
}

QAccessible::State RecordRowAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    const ListRow row = described();
    // A header row is neither focusable nor selectable, and it is never marked current.
    if (!row.header) {
        s.focusable = true;
        s.selectable = true;
        // One current row, as a list with single selection has.
        if (m_view->currentIndex() == m_index) {
            s.selected = true;
            s.focused = m_view->hasFocus();
        }
    }
    if (row.expandable) {
        s.expandable = true;
        s.expanded = row.expanded;
        s.collapsed = !row.expanded;
    }
    if (!m_view->isVisible()) s.invisible = true;
    // A row scrolled out of the viewport counts as offscreen even while the view itself is
    // visible.
    if (!m_view->visualRect(m_index).intersects(m_view->viewport()->rect())) s.offscreen = true;
    return s;
}

void* RecordRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QString RecordRowAccessible::clickName(const ListRow& row) const {
    if (row.clickAction.isEmpty()) return {};
    // Expanding is the row's toggle; any other click is its press.
    return row.expandable ? toggleAction() : pressAction();
}

QStringList RecordRowAccessible::actionNames() const {
    QStringList names;
    const ListRow row = described();
    if (row.header) return names;
    // The order is the click, then each enabled part with a name not yet listed, then the menu if
    // anything came before, and set-focus always last. For example, a row with a click, Copy and
    // Delete gives press, Copy, Delete, showMenu, setFocus. A header gives an empty list.
    if (const QString click = clickName(row); !click.isEmpty()) names << click;
    for (const ListPart* part : row.actions())
        if (part->enabled && !part->accessibleName.isEmpty() &&
            !names.contains(part->accessibleName))
            names << part->accessibleName;
    if (!names.isEmpty()) names << showMenuAction();
    names << setFocusAction();
    return names;
}

void RecordRowAccessible::doAction(const QString& actionName) {
    if (!isValid()) return;
    const ListRow row = described();
    // These are copied into locals for the queued lambdas. The persistent index follows row moves,
    // and the check inside later skips the run if the row was removed or the model replaced in the
    // meantime.
    RecordListView* view = m_view;
    const QPersistentModelIndex index = m_index;
    // Set-focus runs at once, since it opens nothing and changes no rows.
    if (actionName == setFocusAction()) {
        view->setFocus(Qt::OtherFocusReason);
        view->setCurrentIndex(index);
        return;
    }
    // Run from the event loop as a click is: an action may open a dialog
    // or change the rows, and the reader's call returns first.
    const auto later = [view, index](auto run) {
        QMetaObject::invokeMethod(
            view,
            [view, index, run] {
                if (index.isValid() && index.model() == view->model()) run(view, index.row());
            },
            Qt::QueuedConnection);
    };
    if (actionName == showMenuAction()) {
        later([](RecordListView* v, int r) { v->openMenu(r); });
        return;
    }
    QString action;
    // The click name is tried first. Otherwise the first enabled part with a matching name
    // supplies the action, so a repeated name resolves to the earliest part, matching the single
    // entry actionNames lists.
    if (actionName == clickName(row)) action = row.clickAction;
    for (const ListPart* part : row.actions())
        if (action.isEmpty() && part->enabled && part->accessibleName == actionName)
            action = part->action;
    // A name that is unknown or belongs to a disabled part does nothing.
    if (action.isEmpty()) return;
    later([action](RecordListView* v, int r) { v->trigger(r, action); });
}

QStringList RecordRowAccessible::keyBindingsForAction(const QString& actionName) const {
    const ListRow row = described();
    QKeySequence keys;
    // Menu maps to the Menu key and the click to Return. Among the parts, only the first part with
    // a matching name is considered, because keys is then no longer empty. Set-focus and any other
    // part actions get no binding.
    if (actionName == showMenuAction())
        keys = QKeySequence(Qt::Key_Menu);
    else if (actionName == clickName(row))
        keys = QKeySequence(Qt::Key_Return);
    for (const ListPart* part : row.actions()) {
        if (part->accessibleName != actionName || !keys.isEmpty()) continue;
        if (part->action == QLatin1String("delete")) keys = QKeySequence(Qt::Key_Delete);
        if (part->action == QLatin1String("copy")) keys = QKeySequence(QKeySequence::Copy);
    }
    return keys.isEmpty() ? QStringList{} : QStringList{keys.toString(QKeySequence::NativeText)};
}
