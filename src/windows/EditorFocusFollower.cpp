/*
 * Watches every focus change in the application through one connection. follow updates the panel's
 * framing property and records the last text field inside the view. send routes undo or redo to
 * the focused field or, failing that, to the recorded one.
 */
#include "windows/EditorFocusFollower.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>

EditorFocusFollower::EditorFocusFollower(QWidget* view, QPlainTextEdit* ask)
    : m_view(view), m_ask(ask) {
    // With the view as context, the connection goes away if the view is destroyed first. The
    // destructor disconnects it in case this object goes first.
    m_connection = QObject::connect(qApp, &QApplication::focusChanged, view,
                                    [this](QWidget*, QWidget* now) { follow(now); });
}

EditorFocusFollower::~EditorFocusFollower() {
    QObject::disconnect(m_connection);
}

void EditorFocusFollower::follow(QWidget* now) {
    // The panel's style sheet frames it while its "focused" property is set.
    if (QWidget* panel = m_ask->parentWidget();
        panel->property("focused").toBool() != (now == m_ask)) {
        panel->setProperty("focused", now == m_ask);
        // Unpolish and polish make the style sheet read the dynamic property again; without them
        // the frame would not change.
        panel->style()->unpolish(panel);
        panel->style()->polish(panel);
    }
    if ((qobject_cast<QPlainTextEdit*>(now) || qobject_cast<QLineEdit*>(now)) &&
        m_view->isAncestorOf(now))
        m_lastTextArea = now;
}

void EditorFocusFollower::send(bool redo) const {
    QWidget* focus = QApplication::focusWidget();
    if (!qobject_cast<QPlainTextEdit*>(focus) && !qobject_cast<QLineEdit*>(focus))
        focus = m_lastTextArea;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        redo ? plain->redo() : plain->undo();
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        redo ? line->redo() : line->undo();
    }
}
