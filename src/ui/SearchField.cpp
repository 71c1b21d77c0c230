/*
 * Builds a search bar from a magnifying-glass symbol, a frameless transparent QLineEdit and a
 * clear button, and paints the rounded background and border itself. The line edit holds the text.
 * Its textChanged both updates the clear button's visibility and is re-emitted as the field's own
 * textChanged, and the field forwards its focus to the edit. An event filter on the edit repaints
 * the border when the edit's focus changes, and a palette change recolours the clear icon.
 */
#include "ui/SearchField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "ui/Colors.h"
#include "ui/Icons.h"
#include "ui/SymbolLabel.h"
#include "ui/Texts.h"

SearchField::SearchField(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    m_glass = new SymbolLabel(QStringLiteral("magnifyingglass"), 14, this);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setClearButtonEnabled(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    // A transparent base lets the painted rounded background show through the edit.
    m_edit->setPalette(pal);
    m_clear = new QToolButton(this);
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    // NoFocus keeps the clear button out of the Tab order, so Tab moves from the edit to the next
    // control; clicking the button gives focus back to the edit.
    m_clear->setFocusPolicy(Qt::NoFocus);
    // An icon alone says nothing to a screen reader.
    m_clear->setAccessibleName(QStringLiteral("Clear"));
    m_clear->setIconSize(QSize(14, 14));
    m_clear->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    m_clear->setIcon(
        Icons::icon(QStringLiteral("xmark.circle.fill"), Colors::secondary(palette())));
    row->addWidget(m_glass);
    row->addWidget(m_edit, 1);
    row->addWidget(m_clear);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focusing the field focuses the edit, which is where typing goes.
    setFocusProxy(m_edit);
    // The frame shows the field's focus, which only the line edit is told of.
    m_edit->installEventFilter(this);

    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        updateClearButton();
        emit textChanged(text);
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // clear() changes the text to empty, so textChanged fires, hiding the button and emitting
        // the field's signal with an empty string.
        m_edit->clear();
        m_edit->setFocus();
    });
    // The edit starts empty, so the clear button starts hidden.
    updateClearButton();
}

QString SearchField::text() const {
    return m_edit->text();
}

void SearchField::setText(const QString& text) {
    Texts::set(m_edit, text);
}

void SearchField::setPlaceholderText(const QString& text) {
    Texts::setPlaceholder(m_edit, text);
    // The placeholder is the field's only label ("Search ..."), and it goes
    // once the user types: it names the field for a screen reader.
    Texts::setAccessibleName(m_edit, text);
}

void SearchField::updateClearButton() {
    m_clear->setVisible(!m_edit->text().isEmpty());
}

void SearchField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        m_clear->setIcon(
            Icons::icon(QStringLiteral("xmark.circle.fill"), Colors::secondary(palette())));
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    // Only a repaint is requested here, and the base result is returned, so the edit still
    // receives its focus events.
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the 1-pixel antialiased border inside the widget on pixel
    // centres.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, Colors::controlBackground(palette()));
    // While the edit has focus the border is the accent colour at 60% opacity; otherwise it is the
    // separator colour.
    p.setPen(QPen(m_edit->hasFocus() ? Colors::withOpacity(Colors::accent(palette()), 0.6)
                                     : Colors::separator(palette()),
                  1));
    p.drawPath(path);
}
