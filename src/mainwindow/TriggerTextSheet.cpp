/*
 * Shows a window-modal dialog for entering a trigger and its text, plus, when the caller asks for
 * it, an optional second text for Windows behind a checkbox. updateState runs on every edit; it
 * shows or hides the Windows block, relabels and resizes the main text, and enables the confirm
 * button only when canSave holds. save hands the values to the caller's onSaveWithWindows if set,
 * or else to onSave, at most once, and then accepts the dialog.
 */
#include "mainwindow/TriggerTextSheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/SnippetTexts.h"
#include "ui/Colors.h"
#include "ui/FocusRing.h"
#include "ui/Labels.h"
#include "ui/Typography.h"

namespace {

QPlainTextEdit* makeEditor(QWidget* parent) {
    auto* editor = new QPlainTextEdit(parent);
    editor->setFont(Typography::font(TextStyle::Body));
    // Tab moves focus on to the next field instead of inserting a tab character.
    editor->setTabChangesFocus(true);
    const QColor border = Colors::withOpacity(Colors::grey(), 0.3);
    // The frame takes the accent colour while the area has the focus: the
    // caret alone is hard to find.
    editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 4px; }"
                       "QPlainTextEdit:focus { border-color: %2; }")
            .arg(border.name(QColor::HexArgb), Colors::accent(editor->palette()).name()));
    return editor;
}

}  // namespace

TriggerTextSheet::TriggerTextSheet(Arguments arguments, QWidget* parent)
    : QDialog(parent), m_args(std::move(arguments)) {
    // Window-modal blocks input only to the parent's window, not the whole application.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(m_args.title);
    setFixedWidth(Typography::pixels(400));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setContentsMargins(20, 20, 20, 20);

    layout->addWidget(Labels::create(m_args.title, TextStyle::Headline, this));

    m_trigger = new QLineEdit(this);
    m_trigger->setPlaceholderText(SnippetTexts::shortcutPlaceholder());
    // The placeholder is the field's only label: it names it for a screen
    // reader too, also once the user has typed over it.
    m_trigger->setAccessibleName(m_trigger->placeholderText());
    layout->addWidget(m_trigger);

    auto* textBlock = new QVBoxLayout;
    textBlock->setSpacing(4);
    m_textLabel = Labels::create(SnippetTexts::text(), TextStyle::Caption, this, true);
    textBlock->addWidget(m_textLabel);
    m_text = makeEditor(this);
    m_textLabel->setBuddy(m_text);
    textBlock->addWidget(m_text);
    layout->addLayout(textBlock);

    if (m_args.supportsWindowsVariant) {
        m_windowsCheck = new QCheckBox(SnippetTexts::differentTextForWindows(), this);
        layout->addWidget(m_windowsCheck);
        m_windowsBlock = new QWidget(this);
        auto* block = new QVBoxLayout(m_windowsBlock);
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(6);
        QLabel* windowsLabel = Labels::create(SnippetTexts::textForWindows(), TextStyle::Caption,
                                              m_windowsBlock, true);
        block->addWidget(windowsLabel);
        m_windowsText = makeEditor(m_windowsBlock);
        windowsLabel->setBuddy(m_windowsText);
        m_windowsText->setFixedHeight(70);
        block->addWidget(m_windowsText);
        auto* note = Labels::create(SnippetTexts::sameShortcutNote(), TextStyle::Caption,
                                    m_windowsBlock, true);
        note->setWordWrap(true);
        block->addWidget(note);
        layout->addWidget(m_windowsBlock);
        connect(m_windowsCheck, &QCheckBox::toggled, this, [this] { updateState(); });
    }

    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(SnippetTexts::cancel(), this);
    m_confirm =
        new QPushButton(m_args.isEditing ? SnippetTexts::save() : SnippetTexts::add(), this);
    m_confirm->setDefault(true);
    FocusRing::attach(m_confirm);
    // Cancel is kept from becoming default when it has focus, so Enter still confirms.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &TriggerTextSheet::save);
    connect(m_trigger, &QLineEdit::textChanged, this, [this] { updateState(); });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { updateState(); });

    // Filled in this order; a Windows text ticks the box.
    m_trigger->setText(m_args.trigger);
    m_text->setPlainText(m_args.text);
    if (m_windowsText) {
        m_windowsText->setPlainText(m_args.textWindows);
        // Ticking the box runs updateState through the toggled signal; the call below covers the
        // case without a Windows block.
        m_windowsCheck->setChecked(!m_args.textWindows.isEmpty());
    }
    updateState();
}

QString TriggerTextSheet::trimmed(const QString& text) {
    return text.trimmed();
}

bool TriggerTextSheet::canSave() const {
    // The trigger must have non-whitespace content; the text only has to be non-empty, so text
    // made only of spaces can be saved.
    return !trimmed(m_trigger->text()).isEmpty() && !m_text->toPlainText().isEmpty();
}

void TriggerTextSheet::updateState() {
    const bool windows = m_windowsCheck && m_windowsCheck->isChecked();
    if (m_windowsBlock) m_windowsBlock->setVisible(windows);
    m_textLabel->setText(windows ? SnippetTexts::textForLinux() : SnippetTexts::text());
    // The main text shrinks from 100 to 70 pixels while the Windows block is shown, and adjustSize
    // then fits the dialog to its content.
    m_text->setFixedHeight(windows ? 70 : 100);
    m_confirm->setEnabled(canSave());
    adjustSize();
}

void TriggerTextSheet::save() {
    // m_saved makes a second call a no-op, so one dialog never saves twice.
    if (m_saved || !canSave()) return;
    m_saved = true;
    const QString trigger = trimmed(m_trigger->text());
    const QString text = m_text->toPlainText();
    if (m_args.onSaveWithWindows) {
        const bool windows = m_windowsCheck && m_windowsCheck->isChecked();
        // The Windows text is trimmed, while the main text is passed as typed. An unticked box or
        // a Windows text that is only whitespace both give nullopt.
        const QString textWindows = windows ? trimmed(m_windowsText->toPlainText()) : QString();
        m_args.onSaveWithWindows(
            trigger, text,
            textWindows.isEmpty() ? std::nullopt : std::optional<QString>(textWindows));
    } else if (m_args.onSave) {
        m_args.onSave(trigger, text);
    }
    accept();
}
