/*
 * Tells screen readers what custom-drawn widgets are. expose and exposeChoices record a widget in
 * one of two process-wide tables keyed by its pointer, install one factory, and drop any interface
 * Qt cached earlier so that the next query reaches that factory. The factory builds an
 * ExposedAccessible for a single control or a ChoicesAccessible for a row, whose ChoiceAccessible
 * children are made on first request and kept by registered id. The change functions post events
 * only while a client is active and only for registered widgets.
 */
#include "ui/Accessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace {
// What expose recorded: an empty `chosen` leaves a non-tab control without a checkable state, and
// an empty `press` leaves it with no action.
struct Exposed {
    QAccessible::Role role;
    std::function<bool()> chosen;
    std::function<void()> press;
};

// Built on first use; entries are erased by the destroyed connection made in expose.
QHash<const QObject*, Exposed>& exposed() {
    static QHash<const QObject*, Exposed> table;
    return table;
}

bool isTab(QAccessible::Role role) {
    return role == QAccessible::PageTab;
}

class ExposedAccessible : public QAccessibleWidget {
public:
    ExposedAccessible(QWidget* widget, const Exposed& spec)
        : QAccessibleWidget(widget, spec.role), m_spec(spec) {}

    // Adds the chosen flags to the widget's own state: a tab whose chosen() returns true is
    // selectable and selected, while a button with no chosen callback keeps the base state.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const bool chosen = m_spec.chosen && m_spec.chosen();
        if (isTab(m_spec.role)) {
            s.selectable = true;
            s.selected = chosen;
        } else if (m_spec.chosen) {
            s.checkable = true;
            s.checked = chosen;
        }
        return s;
    }
    QStringList actionNames() const override {
        return m_spec.press ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        // Runs press only for the press action and only while the widget is enabled, so a disabled
        // control ignores activation from a screen reader.
        if (name == pressAction() && m_spec.press && widget()->isEnabled()) m_spec.press();
    }

private:
    Exposed m_spec;
};

QHash<const QObject*, Accessible::Choices>& choiceWidgets() {
    static QHash<const QObject*, Accessible::Choices> table;
    return table;
}

// One choice of a row, as a child of the row's interface.
class ChoiceAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Keeps a guarded pointer, so once the widget is gone isValid is false and queries answer
    // empty instead of reaching it.
    ChoiceAccessible(QWidget* widget, const Accessible::Choices& choices, int index)
        : m_widget(widget), m_choices(choices), m_index(index) {}

    bool isValid() const override { return m_widget && m_index < m_choices.count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_widget ? m_widget->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_widget.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? m_choices.title(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Choices rects are in widget coordinates: local (10,0,40,20) on a widget at screen (100,200)
    // gives (110,200,40,20).
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = m_choices.rect(m_index);
        return QRect(m_widget->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return m_choices.childRole; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool chosen = m_choices.current() == m_index;
        if (isTab(m_choices.childRole)) {
            s.selectable = true;
            s.selected = chosen;
        } else {
            s.checkable = true;
            s.checked = chosen;
        }
        s.focusable = m_widget->focusPolicy() != Qt::NoFocus;
        // Only the current choice reports focus, and only while the widget has the keyboard focus,
        // so at most one child does.
        s.focused = chosen && m_widget->hasFocus();
        s.disabled = !m_widget->isEnabled();
        s.invisible = !m_widget->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Chooses through the row's own callback, only while the child is valid and the widget
        // enabled.
        if (name == pressAction() && isValid() && m_widget->isEnabled()) m_choices.choose(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> m_widget;
    Accessible::Choices m_choices;
    int m_index;
};

class ChoicesAccessible : public QAccessibleWidget {
public:
    ChoicesAccessible(QWidget* widget, const Accessible::Choices& choices)
        : QAccessibleWidget(widget, choices.role), m_choices(choices) {}
    // The children were registered by id in child(); deleting them here keeps them from outliving
    // the row's interface.
    ~ChoicesAccessible() override {
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return m_choices.count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // An index never built has no stored id and yields 0, so each child is made and registered
        // once; later calls return that same interface.
        if (QAccessible::Id id = m_children.value(index))
            return QAccessible::accessibleInterface(id);
        auto* choice = new ChoiceAccessible(widget(), m_choices, index);
        m_children.insert(index, QAccessible::registerAccessibleInterface(choice));
        return choice;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Takes a screen point, maps it into the widget and returns the first choice whose rect
        // holds it.
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (m_choices.rect(i).contains(local)) return child(i);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return widget()->hasFocus() ? child(m_choices.current()) : nullptr;
    }

private:
    Accessible::Choices m_choices;
    mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // A widget in both tables is served as a single exposed control; anything unregistered yields
    // nullptr.
    if (const auto it = exposed().constFind(object); it != exposed().cend())
        return new ExposedAccessible(widget, *it);
    if (const auto it = choiceWidgets().constFind(object); it != choiceWidgets().cend())
        return new ChoicesAccessible(widget, *it);
    return nullptr;
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

// An interface Qt made for the widget before it was exposed would stay in
// its cache: dropped, so that the next query builds ours.
void dropEarlierInterface(QWidget* widget) {
    // Skipped while no client is active, where querying would only build an interface to throw
    // away.
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    // Our own interfaces are kept; any other one is deleted by its id, so the next query goes
    // through factory.
    if (iface && !dynamic_cast<ExposedAccessible*>(iface) && !dynamic_cast<ChoicesAccessible*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void notifyChild(QWidget* widget, QAccessible::Event type, int child) {
    QAccessibleEvent event(widget, type);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}
}  // namespace

void Accessible::exposeChoices(QWidget* widget, Choices choices) {
    installFactory();
    // The entry must exist before the cached interface is dropped, since the next query reads it;
    // a second call replaces it.
    choiceWidgets().insert(widget, std::move(choices));
    QObject::connect(widget, &QObject::destroyed,
                     [](QObject* gone) { choiceWidgets().remove(gone); });
    dropEarlierInterface(widget);
}

void Accessible::choiceChanged(QWidget* widget, int previous, int current) {
    if (!QAccessible::isActive()) return;
    const auto it = choiceWidgets().constFind(widget);
    if (it == choiceWidgets().cend()) return;
    QAccessible::State changed;
    if (isTab(it->childRole))
        changed.selected = true;
    else
        changed.checked = true;
    // One change for the child that lost the choice and one for the child that gained it, skipping
    // negatives: previous 2, current 0 posts child 2, then child 0, then Focus on 0 if focused.
    for (int i : {previous, current}) {
        if (i < 0) continue;
        QAccessibleStateChangeEvent event(widget, changed);
        event.setChild(i);
        QAccessible::updateAccessibility(&event);
    }
    if (widget->hasFocus() && current >= 0) notifyChild(widget, QAccessible::Focus, current);
}

void Accessible::choiceFocused(QWidget* widget, int current) {
    if (QAccessible::isActive() && current >= 0 && choiceWidgets().contains(widget))
        notifyChild(widget, QAccessible::Focus, current);
}

void Accessible::expose(QWidget* widget, QAccessible::Role role, std::function<bool()> chosen,
                        std::function<void()> press) {
    installFactory();
    // Same order as exposeChoices; a second call replaces the spec.
    exposed().insert(widget, {role, std::move(chosen), std::move(press)});
    QObject::connect(widget, &QObject::destroyed, [](QObject* gone) { exposed().remove(gone); });
    dropEarlierInterface(widget);
}

void Accessible::chosenChanged(QWidget* widget) {
    if (!QAccessible::isActive()) return;
    const auto it = exposed().constFind(widget);
    if (it == exposed().cend()) return;
    QAccessible::State changed;
    if (isTab(it->role))
        changed.selected = true;
    else
        changed.checked = true;
    // The event names only which flag changed, on the widget itself; the value is read again
    // through state().
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}
