#pragma once

// The windows of this test process as a screen reader reads them: the
// AT-SPI tree (through tests/peers/atspi_reader.py, a client outside the
// process), the object holding the keyboard focus, and walks of the focus
// with Tab. The process runs under scripts/with-accessibility-bus, so the
// bus and its registry are this test's own.
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QProcess;
class QWidget;

namespace a11y {

// One accessible object as read from the bus.
struct Node {
    QString role;  // AT-SPI's role name: "push button", "radio button", ...
    QString name;
    QString description;
    QString path;  // the object's D-Bus path: its identity between reads
    QString text;  // a text object's contents
    QStringList states;
    QStringList actions;
    QStringList labelledBy;
    QRect rect;
    QList<Node> children;

    bool has(const QString& state) const { return states.contains(state); }
    // "push button 'Change' at 10,20" for a failure message.
    QString describe() const;
};

// Every node of the subtree, the root first, depth first.
QList<const Node*> flatten(const Node& root);
// The first node of the subtree that matches.
const Node* find(const Node& root, const std::function<bool(const Node&)>& match);
// Whether objects of this role are controls a user operates (a focusable
// panel or viewport is a container the toolkit lets hold the focus).
bool isControl(const QString& role);
// Controls the keyboard can focus that have no name (and no label pointing at
// them; for a combo box, whose name is its value, no label), each described:
// what a screen reader announces as a bare role or by its value alone.
QStringList unnamedControls(const Node& root);

class Reader {
public:
    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // False with a reason when the bus or the client is missing.
    bool ready(QString* why);
    // The showing windows of this process, or of the process `pid`.
    QList<Node> windows(qint64 pid = 0);
    // The showing window of that name (its title).
    std::optional<Node> window(const QString& name, qint64 pid = 0);
    // The object that holds the keyboard focus, if any.
    std::optional<Node> focused();
    // The objects a screen reader was told gained the focus since the last
    // call, in the order told (role, name and path only).
    QList<Node> focusEvents();

private:
    QByteArray ask(const QByteArray& command);
    std::unique_ptr<QProcess> m_peer;
};

// Presses Tab (or Shift+Tab) in `window` up to `presses` times and returns
// the focused object after each press, stopping after the first that
// `stop` accepts. The keys go through the window system's path, as a
// user's do (shortcuts, focus chain). `pressed`, when given, is told after
// each press which widget the focus left (or null) and which has it now.
QList<Node> walkFocus(Reader& reader, QWidget* window, bool backwards, int presses,
                      const std::function<bool(const Node&)>& stop,
                      const std::function<void(QWidget* left, QWidget* now)>& pressed = {});

// What is wrong with the Tab stops of a walk in `window` (its tree read
// before the walk), each described: a stop on nothing, on a container (a
// pane, a panel, a filler: no control and no group of choices), or on a
// control a screen reader can give no name.
QStringList faultyStops(const Node& window, const QList<Node>& stops);

// The widgets of a Tab walk drawn with and without the keyboard focus:
// feed it walkFocus's `pressed`; unmarked() names those that look the same
// either way, or were out of sight (scrolled away) while focused.
class FocusMarks {
public:
    void pressed(QWidget* left, QWidget* now);
    QStringList unmarked() const;
    // The widgets seen both ways, for screenshots.
    QList<QWidget*> widgets() const;
    QImage focusedLook(QWidget* widget) const;
    QImage unfocusedLook(QWidget* widget) const;

private:
    QList<QWidget*> m_order;
    QHash<QWidget*, QImage> m_focused;
    QHash<QWidget*, QImage> m_unfocused;
    QSet<QWidget*> m_hidden;
};

// Texts shown cut ("…" where the text does not fit its width) inside
// `root`: labels that do not wrap, buttons, combo boxes, tab bars and the
// widget kit's segmented pickers, each as "Class 'text' needs N, has M".
QStringList cutTexts(QWidget* root);

}  // namespace a11y
