/*
 * Implements one tab of the editor's strip, together with the free functions used to reorder,
 * edit, hide and restore tabs through TextEditorModel. The button keeps a copy of its EditorTab
 * and a reference to the model. A left click, Space or Enter activates the tab. A drag past the
 * platform's start distance carries the tab's key under kEditorTabMimeType, and dropping it on
 * another tab queues a move on the model. The menu actions and the queued drop hold the model
 * through a QPointer and do nothing once it is destroyed.
 */
#include "windows/EditorTabButton.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include "core/L10n.h"
#include "ui/Accessible.h"
#include "ui/Colors.h"
#include "windows/TextEditorModel.h"

void shiftTab(TextEditorModel& model, const EditorTab& tab, bool left) {
    const QList<EditorTab>& tabs = model.tabs();
    // The tab's current position is looked up by key, since the caller's copy of the tab may be
    // older than the model's list. A key that is no longer in the model does nothing.
    qsizetype i = -1;
    for (qsizetype k = 0; k < tabs.size(); ++k) {
        if (tabs[k].key == tab.key) {
            i = k;
            break;
        }
    }
    if (i < 0) return;
    const qsizetype j = left ? i - 1 : i + 1;
    if (j < 0 || j >= tabs.size()) return;
    // Moving left puts the tab before its left neighbour; moving right puts it after its right
    // neighbour. In [A, B, C], shifting B right places it after C, giving [A, C, B].
    model.moveTab(tab.key, tabs[j].key, /*after=*/!left);
}

void dropTab(TextEditorModel& model, const QString& draggedKey, const QString& targetKey) {
    model.moveTab(draggedKey, targetKey, /*after=*/false);
}

QMenu* buildTabMenu(const EditorTab& tab, TextEditorModel& model, OpenPromptEditor openEditor,
                    QWidget* parent) {
    auto* menu = new QMenu(parent);
    // Actions can fire after this function returns, so they capture a guarded pointer to the model
    // and the tab by value.
    QPointer<TextEditorModel> m(&model);
    menu->addAction(QStringLiteral("Сдвинуть влево"), [m, tab] {
        if (m) shiftTab(*m, tab, true);
    });
    menu->addAction(QStringLiteral("Сдвинуть вправо"), [m, tab] {
        if (m) shiftTab(*m, tab, false);
    });
    menu->addSeparator();
    if (tab.isCustom) {
        menu->addAction(QStringLiteral("Редактировать…"), [tab, openEditor] {
            openEditor(PromptEditorMode::editCustomStyle(tab.key, tab.title,
                                                         tab.prompt.value_or(QString()),
                                                         tab.sameLanguage, tab.dontChangeMeaning));
        });
        // The remove action captures only the key, which is all deleteTab needs.
        QAction* remove = menu->addAction(QStringLiteral("Удалить"), [m, key = tab.key] {
            if (m) m->deleteTab(key);
        });
        remove->setObjectName("destructive");
    } else {
        // A built-in tab whose prompt is set gets the modified caption; otherwise it gets the
        // plain one.
        const QString edit =
            tab.prompt ? L10n::promptEditorEditModifiedHint() : L10n::promptEditorEditHint();
        menu->addAction(edit, [tab, openEditor] {
            // A built-in tab without a tone opens no editor.
            if (tab.tone) openEditor(PromptEditorMode::builtinTone(*tab.tone, tab.title));
        });
        menu->addAction(L10n::promptEditorHideFromList(), [m, tab] {
            if (m) m->hideBuiltinTab(tab);
        });
    }
    return menu;
}

void fillNewTabMenu(QMenu* menu, TextEditorModel& model, OpenPromptEditor openEditor) {
    // The menu is cleared so that filling it again does not stack duplicate items. "New tab"
    // always comes first.
    menu->clear();
    menu->addAction(QStringLiteral("Новый таб…"),
                    [openEditor] { openEditor(PromptEditorMode::newCustomStyle()); });
    const auto hidden = model.hiddenBuiltinTitles();
    // The separator and the restore items appear only when at least one built-in tab is hidden.
    if (hidden.isEmpty()) return;
    menu->addSeparator();
    QPointer<TextEditorModel> m(&model);
    for (const auto& [tone, title] : hidden) {
        // `tone = tone` copies the structured binding into the lambda, which cannot capture a
        // binding directly before C++20.
        menu->addAction(L10n::promptEditorShowHiddenPrefix() + title, [m, tone = tone] {
            if (m) m->restoreHiddenBuiltin(tone);
        });
    }
}

EditorTabButton::EditorTabButton(const EditorTab& tab, TextEditorModel& model,
                                 OpenPromptEditor openEditor, QWidget* parent)
    : QWidget(parent), m_tab(tab), m_model(model), m_openEditor(std::move(openEditor)) {
    QFont f = font();
    // The font is a fixed 12 pixels whatever the application font is, and sizeHint is measured
    // from it.
    f.setPixelSize(12);
    setFont(f);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tab.isCustom && tab.prompt ? *tab.prompt : QString());
    setAccessibleName(tab.title);
    // The policy is fixed in both directions, so the button keeps exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A tab of the strip, as a toolkit's tab is to the keyboard and to a
    // screen reader: Tab reaches it (a click leaves the focus in the text),
    // Space or Enter runs it, the menu key opens its menu.
    setFocusPolicy(Qt::TabFocus);
    // The page-tab role is passed with isActive and activate as callbacks, the same state and
    // action that painting and the keys use.
    Accessible::expose(this, QAccessible::PageTab, [this] { return isActive(); },
                       [this] { activate(); });
}

void EditorTabButton::activate() {
    // While the model is busy, an activation is ignored, not queued.
    if (!m_model.busy()) m_model.activateTab(m_tab.key);
}

void EditorTabButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            activate();
            return;
        default:
            // Any other key goes to QWidget's default handling.
            QWidget::keyPressEvent(event);
    }
}

bool EditorTabButton::isActive() const {
    return m_model.activeKey() == m_tab.key;
}

QSize EditorTabButton::sizeHint() const {
    const QFontMetrics fm(font());
    // This leaves 12 pixels of padding on each side and 6 above and below; paintEvent's 12-pixel
    // text inset matches it.
    return {fm.horizontalAdvance(m_tab.title) + 24, fm.height() + 12};
}

void EditorTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = isActive();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // An inactive tab is a control too: the control colour, not the
    // window's (on which it would not look like a button at all).
    p.fillPath(
        path, active ? palette().color(QPalette::Highlight) : Colors::controlBackground(palette()));
    if (hasFocus()) {
        p.setPen(QPen(Colors::withOpacity(Colors::accent(palette()), 0.8), 2));
        // The ring is stroked on the fill's own outline, so the outer half of the 2-pixel pen
        // falls outside the widget and is clipped.
        p.drawPath(path);
    }
    p.setPen(active ? QColor(Qt::white) : palette().color(QPalette::ButtonText));
    p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter, m_tab.title);
}

void EditorTabButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Only a left press arms a click or a drag, and its position is kept for measuring the drag
    // distance.
    m_pressed = true;
    m_pressPos = event->position().toPoint();
}

void EditorTabButton::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || (event->position().toPoint() - m_pressPos).manhattanLength() <
                          QApplication::startDragDistance())
        return;
    // The press is disarmed before exec, so the release that ends the drag does not also count as
    // a click. exec blocks until the drop is done.
    m_pressed = false;
    auto* mime = new QMimeData;
    mime->setData(kEditorTabMimeType, m_tab.key.toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The drag image is a snapshot of the button as it is drawn.
    drag->setPixmap(grab());
    drag->exec(Qt::MoveAction);
}

void EditorTabButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) activate();
}

void EditorTabButton::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildTabMenu(m_tab, m_model, m_openEditor, this);
    // A new menu is built for each request, so each one deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void EditorTabButton::dragEnterEvent(QDragEnterEvent* event) {
    // Only tab drags are accepted; any other data is refused, both here and in dragMoveEvent.
    if (event->mimeData()->hasFormat(kEditorTabMimeType)) event->acceptProposedAction();
}

void EditorTabButton::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(kEditorTabMimeType)) event->acceptProposedAction();
}

void EditorTabButton::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(kEditorTabMimeType)) return;
    event->acceptProposedAction();
    // The key is decoded from the UTF-8 bytes that mouseMoveEvent wrote.
    const QString dragged = QString::fromUtf8(event->mimeData()->data(kEditorTabMimeType));
    // The strip is rebuilt by the move; finish this event first.
    QPointer<TextEditorModel> m(&m_model);
    // The key is copied out because this button may be deleted by the time the queued call runs.
    const QString target = m_tab.key;
    QMetaObject::invokeMethod(
        &m_model,
        [m, dragged, target] {
            if (m) dropTab(*m, dragged, target);
        },
        Qt::QueuedConnection);
}
