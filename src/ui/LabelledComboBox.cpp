/*
 * Gives LabelledComboBox its own accessible interface through a factory installed once, when the
 * first box is built. The interface keeps QAccessibleWidget's name, reports the current text as
 * its value and the popup's visibility as its expanded state, offers the popup list as its only
 * child, and lets both of its actions toggle the popup.
 */
#include "ui/LabelledComboBox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

namespace {

class LabelledComboBoxAccessible : public QAccessibleWidget {
public:
    explicit LabelledComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    // The name is QAccessibleWidget's: the accessible name, else the text
    // of the label whose buddy the box is.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return box()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Follows the view's visibility, so it flips as the popup opens and closes.
        s.expanded = box()->view()->isVisible();
        return s;
    }

    // The list of choices, as Qt's own combo box offers it.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) return;
        // Both actions toggle rather than only open, so pressing twice closes the popup again.
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    // Qt passes the class name it is trying; only LabelledComboBox's yields an interface, and
    // everything else falls through to other factories.
    if (className != QLatin1String(LabelledComboBox::staticMetaObject.className()) || !object)
        return nullptr;
    return new LabelledComboBoxAccessible(static_cast<LabelledComboBox*>(object));
}

}  // namespace

LabelledComboBox::LabelledComboBox(QWidget* parent) : QComboBox(parent) {
    // The static initializer installs the factory once per process, however many boxes are built.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}
