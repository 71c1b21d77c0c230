#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

// For the widget kit's custom-drawn controls that are no Qt control class:
// what a screen reader is told they are. Name them with setAccessibleName.
namespace Accessible {
// Exposes `widget` as a control of `role` (a page tab, a radio button...):
// `chosen` is its selected (tabs) or checked (buttons) state, `press` its
// one action, as the toolkit's own tabs and buttons offer them.
void expose(QWidget* widget, QAccessible::Role role, std::function<bool()> chosen,
            std::function<void()> press);
// Tells a screen reader that the state `chosen` reports has changed.
void chosenChanged(QWidget* widget);

// A widget that draws a row of choices itself (a segmented picker, a tab
// bar): to a screen reader a `role` (a grouping, a page tab list) holding one
// `childRole` (radio button, page tab) per choice, named by its title,
// checked or selected while chosen, and focused only while the widget has
// the keyboard focus.
struct Choices {
    QAccessible::Role role;
    QAccessible::Role childRole;
    std::function<int()> count;
    std::function<QString(int)> title;
    std::function<QRect(int)> rect;  // in the widget's coordinates
    std::function<int()> current;
    std::function<void(int)> choose;
};
void exposeChoices(QWidget* widget, Choices choices);
// Tells a screen reader that the chosen item moved from `previous` to
// `current` (and, with the focus in the widget, that it has the focus).
void choiceChanged(QWidget* widget, int previous, int current);
// Tells a screen reader that the widget's focus is on its chosen item.
void choiceFocused(QWidget* widget, int current);
}  // namespace Accessible
