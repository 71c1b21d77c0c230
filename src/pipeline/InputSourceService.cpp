/*
 * Switches the active keyboard layout to one that matches the language of a text, but only while
 * the autoSwitchLayout setting is on. switchToMatchingLayout gets a language code from the
 * recognizer, where both Chinese scripts become "zh-Hans". switchInputSource then scans the
 * enabled input sources and selects the first selectable keyboard source that lists a language
 * starting with one of the code's prefixes. prepareForDictation runs the recognizer once on a
 * background task, and m_prepared limits this to one run per instance.
 */
#include "pipeline/InputSourceService.h"

#include <QTextBoundaryFinder>

#include "platform/Characters.h"
#include "platform/DebugLog.h"
#include "platform/InputSources.h"
#include "platform/LanguageRecognizer.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"

namespace {}  // namespace

InputSourceService::InputSourceService(const SettingsStore& settings,
                                       const LanguageRecognizer& recognizer, InputSources& sources)
    : m_settings(settings), m_recognizer(recognizer), m_sources(sources) {}

// The singleton is built on the first call from the shared store, recognizer and input sources.
InputSourceService& InputSourceService::shared() {
    static InputSourceService instance(SettingsStore::shared(), LanguageRecognizer::shared(),
                                       InputSources::shared());
    return instance;
}

void InputSourceService::switchToMatchingLayout(const QString& text) {
    if (!m_settings.boolOrDefault(SettingsKeys::autoSwitchLayout)) return;
    const std::optional<QString> code = detectLanguage(text);
    if (!code) {
        debugLog("[InputSource] Could not detect language for: " + Characters::leading(text, 30) +
                 "...");
        return;
    }
    debugLog("[InputSource] Detected language: " + *code);
    switchInputSource(*code);
}

void InputSourceService::prepareForDictation() {
    if (m_prepared || !m_settings.boolOrDefault(SettingsKeys::autoSwitchLayout)) return;
    m_prepared = true;
    const LanguageRecognizer* recognizer = &m_recognizer;
    // Only the recognizer pointer is captured, not this; the call's result is discarded.
    runAsync([recognizer] { recognizer->dominantLanguage(QStringLiteral("ready")); });
}

std::optional<QString> InputSourceService::detectLanguage(const QString& text) const {
    const std::optional<QString> lang = m_recognizer.dominantLanguage(text);
    if (!lang) return std::nullopt;
    // Both Chinese scripts share one code: the layouts offer "zh" either way.
    if (*lang == "zh-Hans" || *lang == "zh-Hant") return QStringLiteral("zh-Hans");
    return lang;
}

// "zh-Hans" yields three prefixes, so a source that lists "zh-Hant" or plain "zh" also matches.
// Any other code, such as "en", matches by startsWith, so "en-US" and "en-GB" both qualify.
QStringList InputSourceService::prefixesFor(const QString& code) {
    if (code == "zh-Hans") return {"zh-Hans", "zh-Hant", "zh"};
    return {code};
}

void InputSourceService::switchInputSource(const QString& code) {
    const std::optional<QList<InputSource>> sources = m_sources.enabledSources();
    if (!sources) {
        debugLog("[InputSource] Failed to get input source list");
        return;
    }
    const QStringList prefixes = prefixesFor(code);
    // The source loop is outermost, so the first matching source in list order wins, even when a
    // later source matches an earlier prefix.
    for (const InputSource& source : *sources) {
        if (source.category != InputSources::keyboardCategory() || !source.selectCapable ||
            !source.languages)
            continue;
        for (const QString& prefix : prefixes) {
            for (const QString& lang : *source.languages) {
                if (!lang.startsWith(prefix)) continue;
                debugLog("[InputSource] Switching to: " +
                         (source.identifier.isEmpty() ? QStringLiteral("?") : source.identifier) +
                         " for lang: " + code);
                m_sources.select(source);
                return;
            }
        }
    }
    // Reached only when no source matched; the current layout is left as it is.
    debugLog("[InputSource] No matching input source found for: " + code);
}
