/*
 * Builds the text tab: a transcription group with the tone picker, its edit button and the
 * profanity checkbox, then the per-app styles group, then a language group with the interface and
 * recognition language pickers. Each picker and the checkbox write their settings key when the
 * user changes them. refresh() reads the store back, relabels everything in the current language
 * and reselects the stored values. The kTones table drives the tone picker, decides which tones
 * can open the prompt editor, and supplies the title passed to that editor.
 */
#include "mainwindow/SettingsTextTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/L10n.h"
#include "core/RecognitionLanguages.h"
#include "core/WindowOpener.h"
#include "mainwindow/PerAppStylesGroup.h"
#include "mainwindow/SettingsBinding.h"
#include "mainwindow/SettingsLayout.h"
#include "platform/SettingsStore.h"
#include "ui/Colors.h"
#include "ui/Icons.h"
#include "ui/LabelledComboBox.h"
#include "ui/Texts.h"

namespace {
using SettingsBinding::Choice;
using SettingsBinding::fixedChoices;

// A tone's stored tag, and the function that gives its title in the current language.
struct Tone {
    const char* tag;
    QString (*title)();
};
// In the order the picker lists them. Titles are looked up at each use, so
// a new interface language relabels them at once.
const Tone kTones[] = {
    {"none", &L10n::toneNone},         {"neutral", &L10n::toneNeutral},
    {"readable", &L10n::toneReadable}, {"concise", &L10n::toneConcise},
    {"summary", &L10n::toneSummary},   {"theses", &L10n::toneTheses},
    {"formal", &L10n::toneFormal},
};

// Built once, on the first call, from kTones in table order. The choices keep title functions, so
// the texts shown follow the interface language.
const QList<Choice>& toneChoices() {
    static const QList<Choice> list = [] {
        QList<Choice> out;
        for (const Tone& t : kTones) out.append({t.title, QString::fromLatin1(t.tag)});
        return out;
    }();
    return list;
}

// Language names are fixed texts, the same in every interface language.
const QList<Choice>& interfaceLanguages() {
    // Code-name pairs: the code is stored and the name is shown.
    static const QList<Choice> list = fixedChoices({{"en", "English"},
                                                    {"ru", "Русский"},
                                                    {"es", "Español"},
                                                    {"fr", "Français"},
                                                    {"de", "Deutsch"},
                                                    {"tr", "Türkçe"}});
    return list;
}

const QList<Choice>& recognitionLanguages() {
    // Built once, on the first call, from recognitionLanguageNames(); a later change to that list
    // is not seen here.
    static const QList<Choice> list = fixedChoices(recognitionLanguageNames());
    return list;
}

// Each picker is named by the label beside it (its buddy), not by the
// choice it shows.
QComboBox* picker(const QString& key, QWidget* parent) {
    // Widens to its longest choice, since language and tone names vary in length.
    auto* combo = new LabelledComboBox(parent);
    combo->setObjectName(key);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}
}  // namespace

// True only for a tag that is in kTones and is not "none". For example, "formal" gives true and
// "none" gives false; an unknown stored tag also gives false, so the edit button stays hidden for
// it.
bool SettingsTextTab::isEditableTone(const QString& tag) {
    return tag != u"none" && std::any_of(std::begin(kTones), std::end(kTones), [&](const Tone& t) {
               return tag == QLatin1String(t.tag);
           });
}

// Falls back to the tag itself for an unknown tag, so the editor still gets a title.
QString SettingsTextTab::toneTitle(const QString& tag) {
    for (const Tone& t : kTones)
        if (tag == QLatin1String(t.tag)) return t.title();
    return tag;
}

// Builds the groups in display order, then connects the writers. The context's settings pointer is
// dereferenced at once, so it must be set.
SettingsTextTab::SettingsTextTab(const MainWindowContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    SettingsStore& store = *m_context.settings;
    auto* layout = SettingsLayout::tabStack(this);

    m_transcription = new QGroupBox(this);
    auto* transcription = SettingsLayout::groupStack(m_transcription);
    auto* toneRow = new QHBoxLayout;
    m_toneLabel = SettingsLayout::rowLabel(m_transcription);
    toneRow->addWidget(m_toneLabel);
    m_tone = picker(SettingsKeys::toneStyle, m_transcription);
    m_toneLabel->setBuddy(m_tone);
    toneRow->addWidget(m_tone);
    // The button's tooltip and visibility are set by refresh(), which runs after every store
    // change.
    m_editPrompt = new QToolButton(m_transcription);
    m_editPrompt->setObjectName(QStringLiteral("editPrompt"));
    m_editPrompt->setAutoRaise(true);
    m_editPrompt->setAccessibleName(QStringLiteral("Edit"));
    // The icon is tinted once, with the accent colour of the palette the tab has when it is built.
    m_editPrompt->setIcon(Icons::icon(QStringLiteral("pencil"), Colors::accent(palette())));
    toneRow->addWidget(m_editPrompt);
    toneRow->addStretch();
    transcription->addLayout(toneRow);
    auto* profanityRow = new QHBoxLayout;
    m_profanity = new QCheckBox(m_transcription);
    m_profanity->setObjectName(SettingsKeys::replaceProfanity);
    profanityRow->addWidget(m_profanity);
    profanityRow->addStretch();
    transcription->addLayout(profanityRow);
    m_profanityHint = SettingsLayout::caption(m_transcription);
    transcription->addWidget(m_profanityHint);
    layout->addWidget(m_transcription);

    // PER-APP STYLES: the "Styles per app" group is constructed into this
    // slot (one line: m_perAppSlot->addWidget(new <group>(...))).
    m_perAppSlot = new QVBoxLayout;
    m_perAppSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_perAppSlot);
    // Placed between the transcription and language groups; it gets the same context and is
    // parented to the tab.
    m_perAppSlot->addWidget(new PerAppStylesGroup(m_context, this));

    m_language = new QGroupBox(this);
    auto* language = SettingsLayout::groupStack(m_language);
    auto* interfaceRow = new QHBoxLayout;
    m_interfaceLabel = SettingsLayout::rowLabel(m_language);
    interfaceRow->addWidget(m_interfaceLabel);
    m_interface = picker(SettingsKeys::interfaceLanguage, m_language);
    m_interfaceLabel->setBuddy(m_interface);
    interfaceRow->addWidget(m_interface);
    interfaceRow->addStretch();
    language->addLayout(interfaceRow);
    auto* recognitionRow = new QHBoxLayout;
    m_recognitionLabel = SettingsLayout::rowLabel(m_language);
    recognitionRow->addWidget(m_recognitionLabel);
    m_recognition = picker(SettingsKeys::recognitionLanguage, m_language);
    m_recognitionLabel->setBuddy(m_recognition);
    recognitionRow->addWidget(m_recognition);
    recognitionRow->addStretch();
    language->addLayout(recognitionRow);
    layout->addWidget(m_language);
    layout->addStretch();

    SettingsBinding::writeOnPick(m_tone, store, SettingsKeys::toneStyle);
    SettingsBinding::writeOnToggle(m_profanity, store, SettingsKeys::replaceProfanity);
    SettingsBinding::writeOnPick(m_interface, store, SettingsKeys::interfaceLanguage);
    SettingsBinding::writeOnPick(m_recognition, store, SettingsKeys::recognitionLanguage);
    // The button opens the editor for the stored tone; see editPrompt().
    connect(m_editPrompt, &QToolButton::clicked, this, &SettingsTextTab::editPrompt);
}

void SettingsTextTab::refresh() {
    const SettingsStore& store = *m_context.settings;
    if (m_transcription->title() != L10n::transcription())
        m_transcription->setTitle(L10n::transcription());
    Texts::set(m_toneLabel, L10n::toneStyle());
    const QString tone = SettingsBinding::string(store, SettingsKeys::toneStyle);
    SettingsBinding::showChoices(m_tone, toneChoices(), tone);
    // Shown only for an editable tone. Since every store change refreshes the page, picking "none"
    // hides it at once.
    m_editPrompt->setVisible(isEditableTone(tone));
    m_editPrompt->setToolTip(L10n::editTonePromptHint());
    {
        // Signals are blocked so that showing the stored value does not run writeOnToggle and
        // write it back.
        const QSignalBlocker blocker(m_profanity);
        m_profanity->setChecked(
            SettingsBinding::boolean(store, SettingsKeys::replaceProfanity));
    }
    Texts::set(m_profanity, L10n::replaceProfanity());
    Texts::set(m_profanityHint, L10n::replaceProfanityHint());

    // Compared first, so an unchanged title is not set again.
    if (m_language->title() != L10n::language()) m_language->setTitle(L10n::language());
    Texts::set(m_interfaceLabel, L10n::interfaceLanguage());
    SettingsBinding::showChoices(
        m_interface, interfaceLanguages(),
        SettingsBinding::string(store, SettingsKeys::interfaceLanguage));
    Texts::set(m_recognitionLabel, L10n::recognitionLanguage());
    SettingsBinding::showChoices(
        m_recognition, recognitionLanguages(),
        SettingsBinding::string(store, SettingsKeys::recognitionLanguage));
}

// Opens the editor for the stored tone, not for whatever the picker shows, with the tone's title
// in the current language. Without a window opener it does nothing.
void SettingsTextTab::editPrompt() {
    if (!m_context.windows) return;
    const QString tag = SettingsBinding::string(*m_context.settings, SettingsKeys::toneStyle);
    m_context.windows->openBuiltinStyleEditor(tag, toneTitle(tag));
}
