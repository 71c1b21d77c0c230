/*
 * Reads this process's AT-SPI tree through a python3 client run as a child process. Each command
 * is one line and each answer one JSON line, which is turned into Node trees. Helpers flatten a
 * tree depth first, find nodes, and list focusable controls that have neither a name nor a label.
 * walkFocus presses Tab and asks the reader for the focus after each press. cutTexts measures
 * widget texts against the room their widgets give them. A Reader is checked with ready, which
 * waits for the client to start and for one good tree answer, before tests query it.
 */
#include "AccessibilityTree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>
#include <QTextLayout>
#include <QWindow>

#include "support/TestSupport.h"
#include "ui/SegmentedControl.h"

namespace a11y {
namespace {

// Missing keys read as empty strings, empty lists or zero, so a malformed answer yields an empty
// node instead of failing. The recursion follows "children" to any depth.
Node parse(const QJsonObject& o) {
    Node n;
    n.role = o.value("role").toString();
    n.name = o.value("name").toString();
    n.description = o.value("description").toString();
    n.path = o.value("path").toString();
    n.text = o.value("text").toString();
    for (const QJsonValue& s : o.value("states").toArray()) n.states << s.toString();
    for (const QJsonValue& s : o.value("actions").toArray()) n.actions << s.toString();
    for (const QJsonValue& s : o.value("labelled_by").toArray()) n.labelledBy << s.toString();
    n.rect = QRect(o.value("x").toInt(), o.value("y").toInt(), o.value("w").toInt(),
                   o.value("h").toInt());
    for (const QJsonValue& c : o.value("children").toArray()) n.children << parse(c.toObject());
    return n;
}

// Pre-order: each node comes before its children. The pointers refer into the tree passed in and
// are valid only while that tree lives.
void collect(const Node& node, QList<const Node*>& out) {
    out << &node;
    for (const Node& child : node.children) collect(child, out);
}

}  // namespace

// The list is built once. The match is exact and case-sensitive.
bool isControl(const QString& role) {
    static const QStringList roles = {
        "push button", "toggle button", "check box", "radio button", "combo box", "text",
        "entry", "password text", "slider", "spin button", "page tab", "page tab list", "list",
        "list box", "table", "tree", "tree table", "menu button", "link", "scroll bar",
        "check menu item", "radio menu item", "menu item"};
    return roles.contains(role);
}

// Example: role "push button", name "Change" and rect (10,20,80,30) give "push button 'Change' at
// 10,20 80x30". arg(role, name) fills %1 and %2 in one pass, so a "%3" inside the name is not
// replaced again.
QString Node::describe() const {
    return QStringLiteral("%1 '%2' at %3,%4 %5x%6")
        .arg(role, name)
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

QList<const Node*> flatten(const Node& root) {
    QList<const Node*> out;
    collect(root, out);
    return out;
}

// Returns the first match in pre-order; the pointer lives inside root.
const Node* find(const Node& root, const std::function<bool(const Node&)>& match) {
    for (const Node* n : flatten(root))
        if (match(*n)) return n;
    return nullptr;
}

QStringList unnamedControls(const Node& root) {
    QStringList out;
    for (const Node* n : flatten(root)) {
        // A focusable panel or viewport, whose role is not a control role, is skipped.
        if (!n->has("focusable") || !isControl(n->role)) continue;
        bool labelled = false;
        // Any non-blank labelled_by entry counts; entries that are only spaces do not.
        for (const QString& label : n->labelledBy) labelled |= !label.trimmed().isEmpty();
        // A combo box's name on this desktop is the item it shows (Qt's
        // choice, as GTK's): what it is for comes from its label relation.
        const bool named = n->role == QLatin1String("combo box") ? false
                                                                  : !n->name.trimmed().isEmpty();
        // Example: a combo box showing "English" with no label relation is reported, while a push
        // button named "OK" is not.
        if (!named && !labelled) out << n->describe();
    }
    return out;
}

// start is asynchronous; ready waits for it. The client's stderr goes to the test's stderr.
Reader::Reader() : m_peer(std::make_unique<QProcess>()) {
    m_peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_peer->start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORMIL_ATSPI_READER)});
}

Reader::~Reader() {
    // Closing stdin tells the client its input has ended. If it is still running after 5 s it is
    // killed, so destruction never blocks longer than that.
    m_peer->closeWriteChannel();
    if (!m_peer->waitForFinished(5000)) m_peer->kill();
}

// The checks run in order: the environment variable, the process start within 10 s, then a real
// tree query for this pid. On failure `why` receives the reason, so it must not be null.
bool Reader::ready(QString* why) {
    if (qEnvironmentVariableIsEmpty("ORMIL_ACCESSIBILITY_BUS")) {
        *why = QStringLiteral("no accessibility bus (run under scripts/with-accessibility-bus)");
        return false;
    }
    if (!m_peer->waitForStarted(10000)) {
        *why = QStringLiteral("the AT-SPI reader did not start");
        return false;
    }
    const QByteArray reply = ask("tree " + QByteArray::number(QCoreApplication::applicationPid()));
    const QJsonObject o = QJsonDocument::fromJson(reply).object();
    // An answer that is not JSON parses to an empty object and fails here as well, with the raw
    // reply reported.
    if (o.contains("error") || !o.contains("windows")) {
        *why = QStringLiteral("the AT-SPI reader failed: ") + QString::fromUtf8(reply);
        return false;
    }
    return true;
}

QByteArray Reader::ask(const QByteArray& command) {
    // One command per line, one answer per line, so the commands and answers pair up in order.
    m_peer->write(command + '\n');
    // The answers come from this process's own event loop (Qt's bridge
    // serves the bus from it), so it keeps turning while the reader asks.
    testsupport::waitUntil([&] { return m_peer->canReadLine(); }, 60000);
    // If no line arrives within 60 s, readLine returns whatever is buffered, possibly nothing.
    // That parses to an empty object, so callers see no windows or no focus.
    return m_peer->readLine().trimmed();
}

QList<Node> Reader::windows(qint64 pid) {
    // A pid of 0 stands for this process.
    if (pid == 0) pid = QCoreApplication::applicationPid();
    const QJsonObject o = QJsonDocument::fromJson(ask("tree " + QByteArray::number(pid))).object();
    QList<Node> out;
    for (const QJsonValue& w : o.value("windows").toArray()) out << parse(w.toObject());
    return out;
}

// Each call asks the bus afresh and returns the first window whose name equals `name` exactly.
std::optional<Node> Reader::window(const QString& name, qint64 pid) {
    for (const Node& w : windows(pid))
        if (w.name == name) return w;
    return std::nullopt;
}

std::optional<Node> Reader::focused() {
    const QJsonObject o =
        QJsonDocument::fromJson(
            ask("focused " + QByteArray::number(QCoreApplication::applicationPid())))
            .object();
    // A missing or null "focused" value means nothing holds the focus.
    if (!o.value("focused").isObject()) return std::nullopt;
    return parse(o.value("focused").toObject());
}

// Each press adds exactly one entry. The last entry is either the one `stop` accepted or the
// result of the final press.
QList<Node> walkFocus(Reader& reader, QWidget* window, bool backwards, int presses,
                      const std::function<bool(const Node&)>& stop) {
    QList<Node> stops;
    for (int i = 0; i < presses; ++i) {
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(window->windowHandle(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        // The key is delivered at once; a focus that stays put (a control that
        // keeps Tab) is read as it is after a short wait.
        testsupport::waitUntil([&] { return QApplication::focusWidget() != before; }, 500);
        std::optional<Node> now = reader.focused();
        // An empty Node is recorded when the bus reports no focus, so the list still has one entry
        // per press.
        if (!now) now = Node{};
        stops << *now;
        if (stop(*now)) break;
    }
    return stops;
}

namespace {
// Example: "QLabel 'Save' needs 40, has 32".
QString cut(QWidget* w, const QString& text, int need, int have) {
    return QStringLiteral("%1 '%2' needs %3, has %4")
        .arg(QString::fromLatin1(w->metaObject()->className()), text)
        .arg(need)
        .arg(have);
}
}  // namespace

QStringList cutTexts(QWidget* root) {
    QStringList out;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // The root is prepended so that it is measured too.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        // Hidden widgets and widgets of zero width are skipped.
        if (!w->isVisibleTo(root->window()) || w->width() <= 0) continue;
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A single-line text advance cannot measure wrapped text, pixmaps or rich text, so
            // those labels are skipped.
            if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
            if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) continue;
            // Example: a contents width of 100 with a margin of 4 and an indent of 0 gives 92.
            const int have = label->contentsRect().width() - 2 * label->margin() - label->indent();
            for (const QString& line : label->text().split('\n')) {
                const int need = fm.horizontalAdvance(line);
                if (need > have) out << cut(w, line, need, have);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            // A button that wraps is judged by height rather than width.
            if (button->hasHeightForWidth()) {
                // It wraps: cut where it is lower than its lines need.
                const int need = button->heightForWidth(button->width());
                if (need > button->height())
                    out << cut(w, button->text(), need, button->height()) + " (height)";
                continue;
            }
            const int need = button->sizeHint().width();
            if (need > button->width()) out << cut(w, button->text(), need, button->width());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->currentText().isEmpty()) continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            // The room is the edit field's width as the style lays it out for this combo box.
            const int have = combo->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, combo)
                                 .width();
            // A shown icon adds its width plus a 4 px gap.
            const int need = fm.horizontalAdvance(combo->currentText()) +
                             (combo->itemIcon(combo->currentIndex()).isNull()
                                  ? 0
                                  : combo->iconSize().width() + 4);
            if (need > have) out << cut(w, combo->currentText(), need, have);
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                QString text = bar->tabText(i);
                // "&&" is drawn as a single "&", so it is measured as one. The report still quotes
                // the tab text as it was set.
                text.replace(QStringLiteral("&&"), QStringLiteral("&"));
                const int need = QFontMetrics(bar->font()).horizontalAdvance(text) +
                                 bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
                const int have = bar->tabRect(i).width();
                if (need > have) out << cut(w, bar->tabText(i), need, have);
            }
        } else if (auto* segments = qobject_cast<SegmentedControl*>(w)) {
            // The control's own titleFits decides whether a title is cut; the advance and the
            // segment width serve only the message.
            for (int i = 0; i < segments->count(); ++i)
                if (!segments->titleFits(i))
                    out << cut(w, segments->titles().at(i), fm.horizontalAdvance(segments->titles().at(i)),
                               int(segments->segmentRect(i).width()));
        }
    }
    return out;
}

}  // namespace a11y
