/*
 * Fills, switches and stores the prompt editor's state. A built-in tone's English prompt is the
 * store's override or the default, and its translation into the interface language is cached in
 * the store under a key built from tone, language and that English text, so a changed English
 * prompt no longer matches its old translation. Every translation goes through the injected
 * translator via translate, with isBusy true for the whole round trip. Only results that differ
 * from the English text count as translations.
 */
#include "overlay/PromptEditorModel.h"

#include <QPointer>

#include "core/L10n.h"
#include "pipeline/BuiltinTonePromptDefaults.h"
#include "pipeline/BuiltinTonePromptStore.h"
#include "platform/Required.h"
#include "platform/Threading.h"
#include "service/TranscriptionService.h"

namespace Store = BuiltinTonePromptStore;
namespace Defaults = BuiltinTonePromptDefaults;

namespace {

// The target name used when translating the box back into English.
const QString kEnglish = QStringLiteral("English");

// The English name of the interface language, when prompts are translated
// into it (English itself and most languages are not).
std::optional<QString> languageName(const QString& lang) {
    const auto& names = Defaults::interfaceLanguageNames();
    // Returns none both for "en" and for any language missing from the names table.
    if (lang == QLatin1String("en") || !names.contains(lang)) return std::nullopt;
    return names.value(lang);
}

}  // namespace

PromptEditorModel::Translator PromptEditorModel::serviceTranslator() {
    return [](const QString& text, const QString& target, TranslationDone done) {
        // The service call and done are handed to runAsync with the application object as context;
        // the call asks for a literal, non-retry translation.
        runAsync(
            QCoreApplication::instance(),
            [text, target] {
                return TranscriptionService::shared().translateArbitraryText(
                    text, target, /*literal=*/true, /*isRetry=*/false);
            },
            std::move(done));
    };
}

PromptEditorModel::PromptEditorModel(Translator translator, QObject* parent)
    : QObject(parent), m_translator(std::move(translator)) {
    // An empty translator is rejected here, since every translation path calls it.
    requireCollaborator(m_translator, "PromptEditorModel", "translator");
}

QString PromptEditorModel::englishPrompt(const QString& tone) {
    // A tone with neither an override nor a default gives an empty string.
    if (std::optional<QString> text = Store::override(tone)) return *text;
    return Defaults::values().value(tone);
}

void PromptEditorModel::translate(const QString& text, const QString& target,
                                  std::function<void(std::optional<QString>)> apply) {
    QPointer<PromptEditorModel> self(this);
    // Only a QPointer is captured, so a result arriving after the model is destroyed is dropped
    // instead of applied.
    m_translator(text, target, [self, apply = std::move(apply)](std::optional<QString> result) {
        // The card (and its model) may be gone by the time the answer comes.
        if (self) apply(std::move(result));
    });
}

void PromptEditorModel::load(const PromptEditorMode& mode) {
    ORMIL_ASSERT_MAIN_THREAD();
    // The mode is kept for toggleOriginal, which acts only on built-in tones.
    m_mode = mode;
    switch (mode.kind) {
        case PromptEditorMode::Kind::builtinTone:
            loadBuiltinTone(mode.tone);
            return;
        case PromptEditorMode::Kind::editCustomStyle:
            setNameText(mode.name);
            setPromptText(mode.prompt);
            setSameLanguage(mode.sameLanguage);
            setDontChangeMeaning(mode.dontChangeMeaning);
            setWatermark(L10n::promptEditorPromptPlaceholderCustom());
            setShowToggleOriginal(false);
            setShowDeleteOrRestore(true);
            setDeleteButtonLabel(L10n::promptEditorDeleteTab());
            return;
        // A new style starts with sameLanguage checked and shows no delete button; errorText is
        // not reset by any branch.
        case PromptEditorMode::Kind::newCustomStyle:
            setNameText({});
            setPromptText({});
            setSameLanguage(true);
            setDontChangeMeaning(false);
            setWatermark(L10n::promptEditorPromptPlaceholderCustom());
            setShowToggleOriginal(false);
            setShowDeleteOrRestore(false);
            return;
    }
}

void PromptEditorModel::loadBuiltinTone(const QString& tone) {
    const QString english = englishPrompt(tone);
    setPromptText(english);
    // The box always starts in English; the Restore button appears only while the tone has an
    // override.
    m_boxIsEnglish = true;
    setShowToggleOriginal(false);
    setShowDeleteOrRestore(Store::override(tone).has_value());
    setDeleteButtonLabel(L10n::promptEditorRestoreDefault());

    const QString lang = L10n::currentLanguage();
    const std::optional<QString> name = languageName(lang);
    if (!name) {
        setWatermark(L10n::promptEditorPromptPlaceholderBuiltin());
        return;
    }
    const QString key = Defaults::cacheKey(tone, lang, english);
    auto showTranslation = [this](const QString& text) {
        setPromptText(text);
        m_boxIsEnglish = false;
        setWatermark(L10n::promptEditorTranslatedAutoHint());
        setToggleButtonLabel(L10n::promptEditorShowOriginal());
        setShowToggleOriginal(true);
    };
    // A cached translation is shown at once with no busy state; otherwise one is requested.
    if (std::optional<QString> cached = Store::cachedTranslation(key)) {
        showTranslation(*cached);
        return;
    }
    setWatermark(L10n::promptEditorTranslating());
    setIsBusy(true);
    translate(english, *name, [this, english, key, showTranslation](std::optional<QString> result) {
        setIsBusy(false);
        // A result equal to the English text counts as a failure and is never cached.
        if (result && *result != english) {
            showTranslation(*result);
            Store::setCachedTranslation(*result, key);
        } else {
            setWatermark(L10n::promptEditorTranslateFailed());
        }
    });
}

void PromptEditorModel::toggleOriginal() {
    ORMIL_ASSERT_MAIN_THREAD();
    if (!m_mode.isBuiltin()) return;
    const QString lang = L10n::currentLanguage();
    const std::optional<QString> name = languageName(lang);
    if (!name) return;
    const QString tone = m_mode.tone;
    const QString english = englishPrompt(tone);
    const std::optional<QString> cached =
        Store::cachedTranslation(Defaults::cacheKey(tone, lang, english));

    // English box, unedited, with a cached translation: show the cache. Translated box, unedited:
    // show the English. Any other state, including an English box with no cache yet, translates
    // the current text.
    if (m_boxIsEnglish && promptText() == english && cached) {
        setPromptText(*cached);
        m_boxIsEnglish = false;
        setToggleButtonLabel(L10n::promptEditorShowOriginal());
        return;
    }
    if (!m_boxIsEnglish && cached && promptText() == *cached) {
        setPromptText(english);
        m_boxIsEnglish = true;
        setToggleButtonLabel(L10n::promptEditorShowTranslation());
        return;
    }
    // The user edited the box: translate what is there now.
    const QString target = m_boxIsEnglish ? *name : kEnglish;
    setIsBusy(true);
    translate(promptText(), target, [this](std::optional<QString> result) {
        setIsBusy(false);
        // On failure the box, its language flag and the label stay as they were, and nothing is
        // cached.
        if (!result) return;
        setPromptText(*result);
        m_boxIsEnglish = !m_boxIsEnglish;
        setToggleButtonLabel(m_boxIsEnglish ? L10n::promptEditorShowTranslation()
                                            : L10n::promptEditorShowOriginal());
    });
}

void PromptEditorModel::saveBuiltinTone(const QString& tone, std::function<void(bool)> done) {
    ORMIL_ASSERT_MAIN_THREAD();
    const QString trimmed = promptText().trimmed();
    // A prompt that is empty after trimming is never stored, so the card stays open.
    if (trimmed.isEmpty()) {
        done(false);
        return;
    }
    const bool boxWasEnglish = m_boxIsEnglish;

    // Stores english as the tone's prompt and the box's wording as its
    // translation; returns what the card is told.
    auto store = [tone, trimmed, boxWasEnglish, translator = m_translator](const QString& english) {
        const auto& defaults = Defaults::values();
        // Saving text equal to the trimmed default removes the override instead of storing a copy
        // of the default.
        if (defaults.contains(tone) && english == defaults.value(tone).trimmed())
            Store::removeOverride(tone);
        else
            Store::setOverride(english, tone);

        const QString lang = L10n::currentLanguage();
        const std::optional<QString> name = languageName(lang);
        if (!name) return;
        const QString key = Defaults::cacheKey(tone, lang, english);
        // When the box held a translation, the user's wording becomes the cached translation under
        // the key for the new English text.
        if (!boxWasEnglish) {
            Store::setCachedTranslation(trimmed, key);
            return;
        }
        if (Store::cachedTranslation(key)) return;
        // Fills the cache for the next opening; it may finish after the card
        // has closed and touches nothing but the cache.
        translator(english, *name, [english, key](std::optional<QString> result) {
            if (result && *result != english) Store::setCachedTranslation(*result, key);
        });
    };

    // An English box is stored as it stands, with no round trip.
    if (boxWasEnglish) {
        store(trimmed);
        done(true);
        return;
    }

    // The machine translation shown unedited: translating it back would
    // replace the English prompt by a paraphrase of itself. Keep it.
    const QString lang = L10n::currentLanguage();
    const QString currentEnglish = englishPrompt(tone);
    const std::optional<QString> cached =
        Store::cachedTranslation(Defaults::cacheKey(tone, lang, currentEnglish));
    // An unedited translation leaves the store untouched and still reports success.
    if (cached && cached->trimmed() == trimmed) {
        done(true);
        return;
    }

    setIsBusy(true);
    // The edited translation is turned back into English first; if that fails, nothing is stored
    // and done(false) keeps the card open.
    translate(trimmed, kEnglish, [this, store, done](std::optional<QString> english) {
        setIsBusy(false);
        if (!english) {
            done(false);
            return;
        }
        store(*english);
        done(true);
    });
}
