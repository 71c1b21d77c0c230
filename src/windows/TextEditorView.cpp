/*
 * Builds the AI text editor window from four parts: a history panel, the source column, the result
 * column (tab strip, result pages and instruction field), and an action bar. The view keeps no
 * text state of its own. Edits in the widgets go to the model through setSource and setResult, and
 * the model's change signals run refresh, refreshTabs and refreshHistory, which copy the model's
 * state back into the widgets. Each copy compares before writing, so the round trip ends after one
 * pass. User actions (ask, copy, apply, tab choice, history click or drop) go to the model, and
 * setEditorMode creates and removes the prompt editor overlay. The widgets must exist before the
 * signals are connected and before the first refresh.
 */
#include "windows/TextEditorView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "overlay/PromptEditorCard.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Required.h"
#include "ui/BusySpinner.h"
#include "ui/Colors.h"
#include "ui/FocusRing.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Scrolling.h"
#include "windows/EditorFocusFollower.h"
#include "windows/EditorTabButton.h"
#include "windows/OverflowTabsView.h"
#include "windows/TextEditorModel.h"

namespace {

// Computed once when the file's statics are initialised; it takes no palette, so every use in this
// file shares one colour.
const QColor kViolet = Colors::violet();

// The font is taken by value, so the caller's font is left as it was and a resized copy is
// returned.
QFont sized(QFont font, int pixels, QFont::Weight weight = QFont::Normal) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QColor secondary(const QWidget* w) {
    return Colors::secondary(w->palette());
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(sized(label->font(), 10, QFont::Bold));
    Labels::setTextColor(label, secondary(label));
    return label;
}

// A plain-shadow frame line is drawn in the widget's foreground colour, so setting the text colour
// to the separator colour colours the line.
QFrame* divider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    Labels::setTextColor(line, Colors::separator(line->palette()));
    return line;
}

// A bordered icon button that a click leaves the keyboard focus where it
// is, so that undo and redo reach the text area the user was in; Tab
// reaches it.
QToolButton* iconButton(const QString& symbol, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    if (!symbol.isEmpty())
        b->setIcon(Icons::icon(symbol, b->palette().color(QPalette::ButtonText)));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFocusPolicy(Qt::TabFocus);
    b->setFixedSize(26, 24);
    return b;
}

// The framed text area style of the source and the result.
void styleTextArea(QPlainTextEdit* edit, const QString& name) {
    // The stylesheet below selects by this object name, so the name and the "#%1" selector must
    // match.
    edit->setObjectName(name);
    // Tab moves on to the next control, so that the keyboard gets through
    // the window; the texts are prose, not code to indent.
    edit->setTabChangesFocus(true);
    edit->setFont(sized(edit->font(), 13));
    // The frame takes the accent colour while the area has the focus.
    edit->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; "
                                       "border-radius: 8px; padding: 4px; }"
                                       "#%1:focus { border-color: %4; }")
                            .arg(name, edit->palette().color(QPalette::Base).name(),
                                 Colors::separator(edit->palette()).name(QColor::HexArgb),
                                 Colors::accent(edit->palette()).name()));
}

// One dictation of the history panel: a click appends its text to the
// source, a drag carries the text.
class HistoryCard : public QFrame {
public:
    // A press with the left button arms both a click and a drag in m_pressed; whichever of a long
    // enough move or a release comes first disarms it.
    HistoryCard(const QString& text, std::function<void()> onClick, QWidget* parent)
        : QFrame(parent), m_text(text), m_onClick(std::move(onClick)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The press point is kept so the move handler can measure how far the pointer has
        // travelled; only the left button arms the card.
        m_press = e->position().toPoint();
        m_pressed = e->button() == Qt::LeftButton;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // The drag starts once the Manhattan distance reaches the platform's drag distance: with a
        // distance of 10, moving 6 right and 5 down gives 11 and starts it, while 4 and 5 gives 9
        // and does not.
        if (!m_pressed || (e->position().toPoint() - m_press).manhattanLength() <
                              QApplication::startDragDistance())
            return;
        // Disarmed before the drag, so the release that ends the drag is not also counted as a
        // click and only one drag starts per press.
        m_pressed = false;
        auto* mime = new QMimeData;
        mime->setText(m_text);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        // QDrag takes ownership of the mime data; exec runs until the drop ends and offers only a
        // copy, so the card keeps its text.
        drag->exec(Qt::CopyAction);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release counts as a click only while still armed and inside the card, so pressing and
        // then leaving the card before letting go cancels the click.
        const bool click = m_pressed && rect().contains(e->position().toPoint());
        m_pressed = false;
        if (click && m_onClick) m_onClick();
    }

private:
    QString m_text;
    std::function<void()> m_onClick;
    QPoint m_press;
    bool m_pressed = false;
};

}  // namespace

// --- source area

void EditorSourceEdit::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry text are accepted; anything else is ignored and cannot be dropped on
    // the source.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void EditorSourceEdit::dragMoveEvent(QDragMoveEvent* event) {
    // The base class handling is not called here, so the drop position plays no part: the text is
    // placed by dropEvent.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void EditorSourceEdit::dropEvent(QDropEvent* event) {
    // Without text the drop is refused, and the base class never inserts anything at the drop
    // point.
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop is accepted even with no onDropText set; in that case nothing is added.
    if (onDropText) onDropText(event->mimeData()->text());
}

// --- view

TextEditorView::TextEditorView(Options options, QWidget* parent)
    : QWidget(parent),
      m_options(std::move(options)),
      m_model((requireCollaborators("TextEditorView", "model", m_options.model, "pasteboard",
                                    m_options.pasteboard, "translator", m_options.translator,
                                    "notifications", m_options.notifications),
               m_options.model)),
      m_pasteboard(*m_options.pasteboard) {
    // In the initializer list, m_model comes from a comma expression: requireCollaborators runs
    // its check first, and the expression yields m_options.model. m_pasteboard then binds to the
    // checked pasteboard. m_options is declared before both, so it is moved in first. A model that
    // already has a parent keeps its owner; otherwise the view adopts it and deletes it with
    // itself.
    if (!m_model->parent()) m_model->setParent(this);
    setMinimumSize(720, 460);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* mainRow = new QHBoxLayout;
    mainRow->setSpacing(0);
    // The history panel has a fixed width, while the source and result columns both get stretch 1
    // and so share the remaining width equally.
    m_historyPanel = buildHistoryPanel();
    mainRow->addWidget(m_historyPanel);
    m_historyDivider = divider(Qt::Vertical, this);
    mainRow->addWidget(m_historyDivider);
    mainRow->addWidget(buildSourceColumn(), 1);
    mainRow->addWidget(divider(Qt::Vertical, this));
    mainRow->addWidget(buildResultColumn(), 1);
    column->addLayout(mainRow, 1);
    column->addWidget(divider(Qt::Horizontal, this));
    column->addWidget(buildActionBar());

    TextEditorModel* m = m_model;
    // Every model signal that can change what refresh shows is connected to it; busyChanged is
    // also connected to refreshTabs, so both the page and the tabs follow a busy state.
    for (auto signal : {&TextEditorModel::sourceChanged, &TextEditorModel::resultChanged,
                        &TextEditorModel::hasResultChanged, &TextEditorModel::busyChanged,
                        &TextEditorModel::statusChanged, &TextEditorModel::showHistoryChanged})
        connect(m, signal, this, &TextEditorView::refresh);
    for (auto signal : {&TextEditorModel::tabsChanged, &TextEditorModel::activeKeyChanged,
                        &TextEditorModel::busyChanged})
        connect(m, signal, this, &TextEditorView::refreshTabs);
    connect(m, &TextEditorModel::historyItemsChanged, this, &TextEditorView::refreshHistory);
    // A new source sent by the opener reaches an open window through this notification.
    connect(m_options.notifications, &NotificationCenter::ormilEditorSourceChanged, this,
            &TextEditorView::handOverSource);

    // Created only after buildAskPanel has set m_ask, because the follower is given that field.
    m_focus = std::make_unique<EditorFocusFollower>(this, m_ask);

    // The signals are already connected, so the hand-over may refresh on its own. The explicit
    // calls below fill the widgets even when no signal fires.
    handOverSource(m_options.initialSource);
    refresh();
    refreshHistory();
}

TextEditorView::~TextEditorView() {
    // Released first in the destructor body, before the other members and before the QWidget base
    // deletes the child widgets the follower was given.
    m_focus.reset();
}

TextEditorView* TextEditorView::makeWindow(Options options) {
    // The window has no parent, so the caller owns it and must show it.
    auto* window = new TextEditorView(std::move(options));
    window->setWindowTitle(QString::fromUtf8(windowTitleText));
    window->setWindowFlags(Qt::Window);
    window->resize(1160, 700);
    return window;
}

QWidget* TextEditorView::buildHistoryPanel() {
    auto* panel = new QWidget(this);
    // m_historyList, filled by refreshHistory, sits in a scroll area below the caption, so a long
    // history scrolls inside this fixed-width panel.
    panel->setFixedWidth(240);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(7);
    column->addWidget(caption(QStringLiteral("ИСТОРИЯ — тяните в исходный"), panel));
    QScrollArea* scroll = Scrolling::area(panel);
    auto* list = new QWidget(scroll);
    m_historyList = new QVBoxLayout(list);
    m_historyList->setContentsMargins(0, 0, 0, 0);
    m_historyList->setSpacing(6);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return panel;
}

QWidget* TextEditorView::historyCard(const QVariantMap& record) {
    // A value is used only if it is stored with exactly the expected type. A missing key, or a
    // wordCount stored as a double or a string, gives empty text or 0 words: the card then shows
    // "0 сл.".
    const QVariant textValue = record.value("text");
    const QString text =
        textValue.typeId() == QMetaType::QString ? textValue.toString() : QString();
    const QVariant countValue = record.value("wordCount");
    const int words = countValue.typeId() == QMetaType::Int ? countValue.toInt() : 0;
    // The click handler holds the model through a QPointer, so a click that arrives after the
    // model is deleted does nothing.
    QPointer<TextEditorModel> m(m_model);
    auto* card = new HistoryCard(
        text,
        [m, text] {
            if (m) m->appendToSource(text);
        },
        nullptr);
    card->setObjectName("historyCard");
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#historyCard { background: %1; border-radius: 8px; }")
                            .arg(Colors::controlBackground(palette()).name(QColor::HexArgb)));
    card->setToolTip(QStringLiteral("Перетащите в «Исходный» (клик — добавить в конец)"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(3);
    auto* count = new QLabel(QString::number(words) + QStringLiteral(" сл."), card);
    count->setFont(sized(count->font(), 10));
    Labels::setTextColor(count, secondary(count));
    column->addWidget(count);
    auto* body = new QLabel(text, card);
    body->setFont(sized(body->font(), 11));
    body->setWordWrap(true);
    // The preview is cut to three lines' height. The card keeps the full text, so a click or drag
    // still carries all of it.
    body->setMaximumHeight(QFontMetrics(body->font()).lineSpacing() * 3);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(body);
    return card;
}

// The undo and redo buttons of a column's top row.
void TextEditorView::addUndoRedo(QHBoxLayout* row, QWidget* panel) {
    // This is called for both the source header and the tab row. Both pairs call the same focus
    // follower, so which text gets undone depends on the follower, not on the column the button
    // sits in.
    auto* undo = iconButton(QStringLiteral("arrow.uturn.backward"),
                            QStringLiteral("Отменить (Ctrl+Z)"), panel);
    connect(undo, &QToolButton::clicked, this, [this] { m_focus->undo(); });
    row->addWidget(undo);
    auto* redo = iconButton(QStringLiteral("arrow.uturn.forward"),
                            QStringLiteral("Вернуть (Ctrl+Shift+Z)"), panel);
    connect(redo, &QToolButton::clicked, this, [this] { m_focus->redo(); });
    row->addWidget(redo);
}

QWidget* TextEditorView::buildSourceColumn() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(7);
    auto* header = new QHBoxLayout;
    m_historyToggle = iconButton({}, QStringLiteral("История транскрибаций"), panel);
    connect(m_historyToggle, &QToolButton::clicked, this, [this] {
        // The model's flag is flipped, and history is loaded only when opening. The panel's
        // visibility and the chevron follow through showHistoryChanged and refresh.
        const bool show = !m_model->showHistory();
        m_model->setShowHistory(show);
        if (show) m_model->loadHistory();
    });
    header->addWidget(m_historyToggle);
    addUndoRedo(header, panel);
    header->addStretch(1);
    QLabel* sourceCaption = caption(QStringLiteral("ИСХОДНЫЙ"), panel);
    header->addWidget(sourceCaption);
    header->addStretch(1);
    auto* clear = new QPushButton(QStringLiteral("Очистить"), panel);
    clear->setFlat(true);
    FocusRing::attach(clear);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setAutoDefault(false);
    Labels::setTextColor(clear, palette().color(QPalette::Link));
    // Clearing goes through the model. refresh then replaces the area's text in one edit block, so
    // the clear can be undone.
    connect(clear, &QPushButton::clicked, this, [this] { m_model->setSource({}); });
    header->addWidget(clear);
    column->addLayout(header);

    m_source = new EditorSourceEdit(panel);
    styleTextArea(m_source, "sourceArea");
    sourceCaption->setBuddy(m_source);
    m_source->setPlaceholderText(
        QStringLiteral("Вставьте, надиктуйте или перетащите из истории текст для обработки…"));
    // Drops go through the model as an append, not as an insertion at the pointer.
    m_source->onDropText = [this](const QString& text) { m_model->appendToSource(text); };
    connect(m_source, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_source->toPlainText();
        // The guard stops the loop: refresh writing the model's text into the area fires
        // textChanged, but the text then already matches, so nothing is set again.
        if (text != m_model->source()) m_model->setSource(text);
    });
    column->addWidget(m_source, 1);
    return panel;
}

QWidget* TextEditorView::buildResultColumn() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(7);

    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(6);
    // The same opener is given to every tab button and to the new-tab menu; each of them opens the
    // prompt editor overlay through setEditorMode.
    const OpenPromptEditor open = [this](const PromptEditorMode& mode) { setEditorMode(mode); };
    m_strip = new OverflowTabsView(
        [this, open](const EditorTab& tab, QWidget* parent) -> QWidget* {
            // The strip builds each tab's button through this factory, giving it the model and the
            // opener.
            return new EditorTabButton(tab, *m_model, open, parent);
        },
        panel);
    m_strip->onActivate = [this](const QString& key) {
        // Tab activations that arrive while the model is busy are dropped.
        if (!m_model->busy()) m_model->activateTab(key);
    };
    m_newTab = new QToolButton;
    m_newTab->setIcon(Icons::icon("plus", palette().color(QPalette::ButtonText)));
    m_newTab->setToolTip(QStringLiteral("Создать свой таб с промптом"));
    m_newTab->setAccessibleName(m_newTab->toolTip());
    m_newTab->setPopupMode(QToolButton::InstantPopup);
    // InstantPopup opens the menu on press, and the stylesheet hides the menu arrow, so only the
    // plus icon shows.
    m_newTab->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0; }");
    m_newTab->setFocusPolicy(Qt::TabFocus);
    auto* newTabMenu = new QMenu(m_newTab);
    connect(newTabMenu, &QMenu::aboutToShow, this,
            [this, newTabMenu, open] { fillNewTabMenu(newTabMenu, *m_model, open); });
    fillNewTabMenu(newTabMenu, *m_model, open);
    m_newTab->setMenu(newTabMenu);
    m_strip->setTrailing(m_newTab);
    tabRow->addWidget(m_strip, 1);
    addUndoRedo(tabRow, panel);
    column->addLayout(tabRow);

    // The pages are added in the order hint (0), result (1), busy (2). refresh picks a page by
    // these indices, so the order of addWidget calls must stay as it is.
    m_resultStack = new QStackedWidget(panel);
    m_resultStack->setObjectName("resultFrame");
    // The hint, the result, and the busy state.
    auto* hint = new QLabel(
        QStringLiteral("Выберите таб сверху или напишите задание в поле внизу — результат "
                       "появится здесь. Его можно отредактировать перед применением."),
        m_resultStack);
    hint->setObjectName("resultHint");
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hint->setFont(sized(hint->font(), 12));
    hint->setContentsMargins(12, 10, 12, 0);
    Labels::setTextColor(hint, secondary(hint));
    hint->setAttribute(Qt::WA_StyledBackground);
    hint->setStyleSheet(
        QStringLiteral("#resultHint { background: %1; border: 1px solid %2; "
                       "border-radius: 8px; }")
            .arg(palette().color(QPalette::Base).name(), palette().color(QPalette::Mid).name()));
    m_resultStack->addWidget(hint);
    m_result = new QPlainTextEdit(m_resultStack);
    styleTextArea(m_result, "resultArea");
    m_result->setAccessibleName(QStringLiteral("Результат"));
    connect(m_result, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_result->toPlainText();
        // Same guard as the source: text written by refresh matches the model and is not pushed
        // back. Only real edits are set and then stashed for the active tab.
        if (text == m_model->result()) return;
        m_model->setResult(text);
        m_model->stashActiveResultEdits();
    });
    m_resultStack->addWidget(m_result);
    auto* busy = new QWidget(m_resultStack);
    busy->setObjectName("resultBusy");
    busy->setAttribute(Qt::WA_StyledBackground);
    // The busy page reuses the hint's stylesheet with the selector renamed, so both pages have the
    // same frame.
    busy->setStyleSheet(hint->styleSheet().replace("#resultHint", "#resultBusy"));
    auto* busyColumn = new QVBoxLayout(busy);
    busyColumn->setSpacing(10);
    busyColumn->addStretch(1);
    auto* spinner = new QProgressBar(busy);
    // A range of 0 to 0 makes QProgressBar show an indeterminate busy animation instead of a
    // value.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(80, 6);
    busyColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* working = new QLabel(QStringLiteral("Обрабатываю…"), busy);
    working->setFont(sized(working->font(), 12));
    Labels::setTextColor(working, secondary(working));
    busyColumn->addWidget(working, 0, Qt::AlignHCenter);
    busyColumn->addStretch(1);
    m_resultStack->addWidget(busy);
    column->addWidget(m_resultStack, 1);

    column->addWidget(buildAskPanel());
    return panel;
}

QWidget* TextEditorView::buildAskPanel() {
    auto* panel = new QFrame(this);
    panel->setObjectName("askPanel");
    // Its frame is the field's: fully violet while the field has the focus.
    panel->setStyleSheet(
        QStringLiteral("#askPanel { background: %1; border: 1.2px solid rgba(%2, %3, %4, 0.45); "
                       "border-radius: 10px; }"
                       "#askPanel[focused=\"true\"] { border-color: %5; }")
            .arg(palette().color(QPalette::Base).name())
            .arg(kViolet.red())
            .arg(kViolet.green())
            .arg(kViolet.blue())
            .arg(kViolet.name()));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(8);
    auto* sparkles = new QLabel(panel);
    // The icon is drawn at the device pixel ratio so it stays sharp on high-density screens.
    sparkles->setPixmap(Icons::pixmap("sparkles", 13, kViolet, devicePixelRatioF()));
    row->addWidget(sparkles, 0, Qt::AlignTop);

    m_ask = new QPlainTextEdit(panel);
    m_ask->setObjectName("askField");
    m_ask->setFont(sized(m_ask->font(), 13));
    m_ask->setFrameShape(QFrame::NoFrame);
    m_ask->setStyleSheet("#askField { background: transparent; }");
    m_ask->setPlaceholderText(
        QStringLiteral("Попросите обработать текст: «убери повторы», «сделай списком»…"));
    // The placeholder is the field's only label, gone once the user types.
    m_ask->setAccessibleName(m_ask->placeholderText());
    m_ask->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ask->setTabChangesFocus(true);
    // Focusing the panel sends the focus to the field.
    panel->setFocusProxy(m_ask);
    // eventFilter watches the field for Return and its viewport for resizes.
    m_ask->installEventFilter(this);
    m_ask->viewport()->installEventFilter(this);
    connect(m_ask, &QPlainTextEdit::textChanged, this, [this] {
        // Each edit recomputes the field's height and runs refresh, which decides whether the send
        // button is enabled.
        updateAskHeight();
        refresh();
    });
    row->addWidget(m_ask, 1);

    m_send = new QToolButton(panel);
    m_send->setAutoRaise(true);
    m_send->setFixedSize(24, 24);
    m_send->setIconSize(QSize(20, 20));
    m_send->setToolTip(QStringLiteral("Обработать по вашему указанию"));
    m_send->setAccessibleName(m_send->toolTip());
    connect(m_send, &QToolButton::clicked, this, &TextEditorView::runAsk);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    m_sendSpinner = new BusySpinner(14, panel);
    m_sendSpinner->setFixedSize(24, 24);
    m_sendSpinner->hide();
    row->addWidget(m_sendSpinner, 0, Qt::AlignBottom);
    // The viewport may not have its final width yet; the resize filter recomputes the height once
    // it does.
    updateAskHeight();
    return panel;
}

QWidget* TextEditorView::buildActionBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    m_status = new QLabel(bar);
    m_status->setFont(sized(m_status->font(), 12));
    // The status line uses the accent colour; refresh sets its text from the model.
    Labels::setTextColor(m_status, Colors::accent(palette()));
    row->addWidget(m_status, 1);
    m_copy = new QPushButton(QStringLiteral("Копировать"), bar);
    m_copy->setAutoDefault(false);
    connect(m_copy, &QPushButton::clicked, this, &TextEditorView::copyResult);
    row->addWidget(m_copy);
    m_apply = new QPushButton(QStringLiteral("Применить"), bar);
    m_apply->setDefault(true);
    FocusRing::attach(m_apply);
    connect(m_apply, &QPushButton::clicked, this, &TextEditorView::applyResult);
    row->addWidget(m_apply);
    return bar;
}

void TextEditorView::updateAskHeight() {
    // One to four lines, then it scrolls. While empty it is as tall as its
    // placeholder wraps at the field's width, so the hint is never cut off.
    const int margin = int(m_ask->document()->documentMargin());
    // Example with a line spacing of 16 and a margin of 4: two lines give 2*16+8+2 = 42 pixels,
    // and six lines are clamped to four, giving 74.
    int lines = m_ask->document()->lineCount();
    if (m_ask->document()->isEmpty()) {
        QTextLayout layout(m_ask->placeholderText(), m_ask->font());
        QTextOption option;
        option.setWrapMode(m_ask->wordWrapMode());
        layout.setTextOption(option);
        // The width is at least 1, so a viewport not yet laid out (zero width) still yields a
        // positive line width.
        const qreal width = std::max(1, m_ask->viewport()->width() - 2 * margin);
        lines = 0;
        layout.beginLayout();
        // Each line created at that width is counted, so the count is the number of lines the
        // placeholder wraps to.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    lines = std::clamp(lines, 1, 4);
    const int line = QFontMetrics(m_ask->font()).lineSpacing();
    m_ask->setFixedHeight(lines * line + 2 * margin + 2);
}

void TextEditorView::refresh() {
    const TextEditorModel& m = *m_model;
    // Writing into the area fires textChanged, whose handler then finds the texts equal and stops.
    if (m_source->toPlainText() != m.source()) {
        // Through the document's cursor, one edit the user can undo: a
        // dictation appended from the history or a drop keeps what came
        // before undoable.
        const QString shown = m_source->toPlainText();
        QTextCursor cursor(m_source->document());
        cursor.beginEditBlock();
        // An append keeps the existing text and its undo steps. For example, with "abc" shown and
        // "abc def" in the model, only " def" is inserted at the end. Any other change replaces
        // the whole document.
        if (m.source().startsWith(shown)) {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(m.source().mid(shown.size()));
        } else {
            cursor.select(QTextCursor::Document);
            cursor.insertText(m.source());
        }
        cursor.endEditBlock();
    }
    // setPlainText clears the result area's undo history.
    if (m_result->toPlainText() != m.result()) m_result->setPlainText(m.result());
    // Busy takes precedence over having a result, so a busy model with a result shows the spinner
    // page.
    m_resultStack->setCurrentIndex(m.busy() ? 2 : m.hasResult() ? 1 : 0);
    if (m_status->text() != m.status()) m_status->setText(m.status());
    m_historyPanel->setVisible(m.showHistory());
    m_historyDivider->setVisible(m.showHistory());
    m_historyToggle->setIcon(Icons::icon(m.showHistory() ? "chevron.left" : "chevron.right",
                                         palette().color(QPalette::ButtonText)));
    m_copy->setEnabled(m.hasResult());
    m_apply->setEnabled(m.hasResult());
    // Sending needs a model that is not busy and an instruction that is not just whitespace: "
    // \n" leaves send disabled.
    const bool canAsk = !m.busy() && !m_ask->toPlainText().trimmed().isEmpty();
    m_ask->setEnabled(!m.busy());
    m_send->setEnabled(canAsk);
    // While busy a small spinner stands in the button's place.
    m_send->setVisible(!m.busy());
    m_sendSpinner->setVisible(m.busy());
    // When asking isn't possible, the send icon is redrawn in the secondary colour at 40% opacity
    // instead of violet.
    const QColor sendColor = canAsk ? kViolet : Colors::withOpacity(secondary(m_send), 0.4);
    m_send->setIcon(
        QIcon(Icons::pixmap("arrow.up.circle.fill", 20, sendColor, devicePixelRatioF())));
}

void TextEditorView::refreshTabs() {
    // The strip gets the busy flag along with the tabs and the active key.
    m_strip->setState(m_model->tabs(), m_model->activeKey(), m_model->busy());
}

void TextEditorView::refreshHistory() {
    // Everything is removed, including the stretch added last time. Widgets are deleted later so
    // none is destroyed while one of its own event handlers may still be running.
    while (QLayoutItem* item = m_historyList->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const QList<QVariantMap>& items = m_model->historyItems();
    // With no records, only this message and the stretch are added; the loop below adds nothing.
    if (items.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("История пуста — надиктуйте что-нибудь."));
        empty->setFont(sized(empty->font(), 11));
        empty->setWordWrap(true);
        Labels::setTextColor(empty, secondary(empty));
        m_historyList->addWidget(empty);
    }
    for (const QVariantMap& record : items) m_historyList->addWidget(historyCard(record));
    // The trailing stretch keeps the cards at the top of the scroll area.
    m_historyList->addStretch(1);
}

void TextEditorView::handOverSource(const QString& text) {
    m_model->handOverSource(text);
}

void TextEditorView::runAsk() {
    const QString instruction = m_ask->toPlainText().trimmed();
    // The check is repeated here because Return in the field reaches this method even while the
    // send button is disabled.
    if (instruction.isEmpty() || m_model->busy()) return;
    m_model->runCustomPrompt(instruction);
    // Cleared only after handing the instruction to the model; clearing fires textChanged, which
    // shrinks the field and refreshes.
    m_ask->clear();
}

void TextEditorView::copyResult() {
    // The pasteboard reference is passed along, so the model writes to the pasteboard the view was
    // given.
    m_model->copyResult(m_pasteboard);
}

void TextEditorView::applyResult() {
    // Both the apply button and the Return key end here, so the result is checked once more before
    // applying.
    if (!m_model->hasResult()) return;
    m_model->applyResult([this](const QString& text) {
        // onApply is optional; without it nothing is called.
        if (m_options.onApply) m_options.onApply(text);
    });
}

bool TextEditorView::eventFilter(QObject* watched, QEvent* event) {
    // The placeholder wraps anew at the field's new width.
    if (watched == m_ask->viewport() && event->type() == QEvent::Resize) updateAskHeight();
    // Return in the instruction field sends it; elsewhere Return inserts a
    // new line in the text areas or applies the result.
    if (watched == m_ask && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Both Return and keypad Enter send the instruction, whatever the modifiers. Returning
        // true keeps the key from the field, so Return never types a new line in it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            runAsk();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TextEditorView::keyPressEvent(QKeyEvent* event) {
    // Return applies the result only when the apply button is enabled and no prompt editor overlay
    // is open. Return in the text areas is taken by them to insert a new line and does not reach
    // this handler.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_apply->isEnabled() &&
        !m_overlay) {
        applyResult();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TextEditorView::setEditorMode(const std::optional<PromptEditorMode>& mode) {
    // The old overlay is hidden and deleted later, not at once: onDismiss calls this method from
    // inside the card, and the overlay must outlive that call.
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
    m_editorMode = mode;
    if (!mode) return;
    PromptEditorCard::Callbacks callbacks;
    callbacks.onDismiss = [this] { setEditorMode(std::nullopt); };
    // The key is kept only when editing an existing custom style. For a new custom tab it is
    // empty, so the save creates a tab and the delete does nothing.
    const std::optional<QString> editingKey = mode->kind == PromptEditorMode::Kind::editCustomStyle
                                                  ? std::optional(mode->key)
                                                  : std::nullopt;
    if (mode->isCustom()) {
        callbacks.onSaveCustom = [this, editingKey](const QString& name, const QString& prompt,
                                                    bool same, bool keep) {
            // Whatever upsertCustomTab returns is handed back to the card.
            return m_model->upsertCustomTab(editingKey, name, prompt, same, keep);
        };
        callbacks.onDeleteCustom = [this, editingKey] {
            if (editingKey) m_model->deleteTab(*editingKey);
        };
    }
    // The overlay is a child of the view. m_overlay is a QPointer, so it becomes null if the
    // overlay is deleted elsewhere.
    m_overlay = new PromptEditorOverlay(*mode, std::move(callbacks), this, m_options.translator);
}
