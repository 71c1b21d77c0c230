#pragma once

#include <QMetaObject>
#include <QPointer>

class QPlainTextEdit;
class QWidget;

// Follows the application's keyboard focus for the text editor: frames the
// instruction field's panel while the field has the focus, and remembers the
// text area the user was last in, so that undo and redo act on it also when
// the keyboard has moved to their buttons. Let go before the view's members
// go: the window's own close, in QWidget's destructor, moves the focus.
class EditorFocusFollower {
public:
    // `view` holds the text areas; `ask` is the instruction field, whose
    // parent is the panel it frames.
    EditorFocusFollower(QWidget* view, QPlainTextEdit* ask);
    ~EditorFocusFollower();
    EditorFocusFollower(const EditorFocusFollower&) = delete;
    EditorFocusFollower& operator=(const EditorFocusFollower&) = delete;

    // Undo or redo in the text area that has the keyboard focus, else in
    // the one the user was last in.
    void undo() const { send(false); }
    void redo() const { send(true); }

private:
    void follow(QWidget* now);
    void send(bool redo) const;

    QWidget* m_view;
    QPlainTextEdit* m_ask;
    QPointer<QWidget> m_lastTextArea;
    QMetaObject::Connection m_connection;
};
