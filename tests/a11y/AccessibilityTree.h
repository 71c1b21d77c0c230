#pragma once

// The windows of this test process as a screen reader reads them: the
// AT-SPI tree (through tests/peers/atspi_reader.py, a client outside the
// process), the object holding the keyboard focus, and walks of the focus
// with Tab. The process runs under scripts/with-accessibility-bus, so the
// bus and its registry are this test's own.
#include <QList>
#include <QRect>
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

private:
    QByteArray ask(const QByteArray& command);
    std::unique_ptr<QProcess> m_peer;
};

// Presses Tab (or Shift+Tab) in `window` up to `presses` times and returns
// the focused object after each press, stopping after the first that
// `stop` accepts. The keys go through the window system's path, as a
// user's do (shortcuts, focus chain).
QList<Node> walkFocus(Reader& reader, QWidget* window, bool backwards, int presses,
                      const std::function<bool(const Node&)>& stop);

// Texts shown cut ("…" where the text does not fit its width) inside
// `root`: labels that do not wrap, buttons, combo boxes, tab bars and the
// widget kit's segmented pickers, each as "Class 'text' needs N, has M".
QStringList cutTexts(QWidget* root);

}  // namespace a11y
