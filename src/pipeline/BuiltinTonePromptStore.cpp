/*
 * Keeps the user's replacement prompts for built-in tones, the list of hidden tones and a cache of
 * prompt translations as JSON values in the settings store. The store reaches the settings store
 * and its other collaborators through a global set that setCollaborators installs. Overrides and
 * hidden tones are changed by reading the whole value, editing it, writing it back and then
 * starting a settings push. warmUp fills the translation cache on a worker thread after a delay.
 * resolveEffectiveDictationTone picks the dictation tone from the global setting or a per-app
 * rule.
 */
#include "pipeline/BuiltinTonePromptStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <mutex>
#include <stdexcept>

#include "pipeline/BuiltinTonePromptDefaults.h"
#include "platform/DebugLog.h"
#include "platform/Clock.h"
#include "platform/FrontmostApp.h"
#include "platform/Required.h"
#include "platform/SettingsStore.h"

namespace {

const QString kOverridesKey = SettingsKeys::builtinToneOverrides;
const QString kHiddenKey = SettingsKeys::hiddenBuiltinTones;
const QString kCacheKey = SettingsKeys::builtinTonePromptTranslationCache;

std::mutex g_mutex;
BuiltinTonePromptStore::Collaborators g_collaborators;

// What setCollaborators installed; using the store before that is a
// mistake of the wiring.
BuiltinTonePromptStore::Collaborators collaborators() {
    // The lock covers only the copy, so callers run the returned callbacks without holding the
    // mutex.
    std::lock_guard lock(g_mutex);
    // Only settings is tested here; setCollaborators rejects an incomplete set, so a non-null
    // settings means every collaborator was installed.
    if (!g_collaborators.settings)
        throw std::logic_error("BuiltinTonePromptStore is used before its collaborators are set");
    return g_collaborators;
}

SettingsStore& settings() {
    return *collaborators().settings;
}

void startSettingsPush() {
    collaborators().pushSettings();
}

// A dictionary of strings, or nothing when absent or of another shape.
std::optional<QMap<QString, QString>> stringDictionary(const QString& key) {
    const std::optional<QJsonObject> obj = settings().dictionary(key);
    if (!obj) return std::nullopt;
    QMap<QString, QString> out;
    for (auto it = obj->begin(); it != obj->end(); ++it) {
        // A single non-string value makes the whole dictionary count as absent. overrides() then
        // returns an empty map, and the next setOverride rewrites the key with only its own entry.
        if (!it.value().isString()) return std::nullopt;
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

QJsonObject toJson(const QMap<QString, QString>& map) {
    QJsonObject obj;
    for (auto it = map.begin(); it != map.end(); ++it) obj.insert(it.key(), it.value());
    return obj;
}

QStringList hiddenTones() {
    return settings().stringArray(kHiddenKey).value_or(QStringList{});
}

void writeHidden(const QStringList& tones) {
    settings().set(kHiddenKey, QJsonArray::fromStringList(tones));
    startSettingsPush();
}

}  // namespace

void BuiltinTonePromptStore::setCollaborators(Collaborators c) {
    requireCollaborators("BuiltinTonePromptStore", "pushSettings", c.pushSettings,
                         "hasAccessToken", c.hasAccessToken, "translateArbitraryText",
                         c.translateArbitraryText, "clock", c.clock, "settings", c.settings);
    std::lock_guard lock(g_mutex);
    g_collaborators = std::move(c);
}

void BuiltinTonePromptStore::clearCollaborators() {
    std::lock_guard lock(g_mutex);
    g_collaborators = {};
}

QMap<QString, QString> BuiltinTonePromptStore::overrides() {
    return stringDictionary(kOverridesKey).value_or(QMap<QString, QString>{});
}

std::optional<QString> BuiltinTonePromptStore::override(const QString& tone) {
    const QString text = overrides().value(tone);
    // An empty replacement counts as no override. For example, {"formal": ""} gives nothing here,
    // so warmUp translates the default prompt for that tone.
    if (text.isEmpty()) return std::nullopt;
    return text;
}

void BuiltinTonePromptStore::setOverride(const QString& text, const QString& tone) {
    QMap<QString, QString> all = overrides();
    all.insert(tone, text);
    settings().set(kOverridesKey, toJson(all));
    startSettingsPush();
}

void BuiltinTonePromptStore::removeOverride(const QString& tone) {
    QMap<QString, QString> all = overrides();
    all.remove(tone);
    settings().set(kOverridesKey, toJson(all));
    startSettingsPush();
}

void BuiltinTonePromptStore::hide(const QString& tone) {
    QStringList tones = hiddenTones();
    // Only adds a tone that is not already listed. restore uses removeAll, so duplicates written
    // by other code are also cleared.
    if (!tones.contains(tone)) tones.append(tone);
    writeHidden(tones);
}

void BuiltinTonePromptStore::restore(const QString& tone) {
    QStringList tones = hiddenTones();
    tones.removeAll(tone);
    writeHidden(tones);
}

std::optional<QString> BuiltinTonePromptStore::cachedTranslation(const QString& key) {
    const std::optional<QJsonObject> cache = settings().dictionary(kCacheKey);
    if (!cache) return std::nullopt;
    const QJsonValue v = cache->value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

void BuiltinTonePromptStore::setCachedTranslation(const QString& translation, const QString& key) {
    QJsonObject cache = settings().dictionary(kCacheKey).value_or(QJsonObject{});
    cache.insert(key, translation);
    // Unlike the override and hidden-tone writes, this does not start a settings push.
    settings().set(kCacheKey, cache);
}

void BuiltinTonePromptStore::warmUp(std::stop_token stop) {
    const Collaborators c = collaborators();
    // A false return from the two-second sleep ends the warm-up; the header ties this to a stop
    // requested during the launch delay.
    if (!c.clock->sleep(2.0, stop)) return;
    if (!c.hasAccessToken()) return;

    const QString lang = settings().stringOrDefault(SettingsKeys::interfaceLanguage);
    // An English interface gets no translations, and neither does a language missing from the
    // names table.
    if (lang == "en") return;
    const auto& names = BuiltinTonePromptDefaults::interfaceLanguageNames();
    if (!names.contains(lang)) return;
    const QString name = names.value(lang);

    const auto& defaults = BuiltinTonePromptDefaults::values();
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        if (stop.stop_requested()) return;
        // The source text is passed to cacheKey together with the tone and language. A changed
        // replacement therefore looks up its own entry and is translated again.
        const QString source = override(it.key()).value_or(it.value());
        const QString key = BuiltinTonePromptDefaults::cacheKey(it.key(), lang, source);
        if (cachedTranslation(key)) continue;
        const std::optional<QString> translation =
            c.translateArbitraryText(source, name, /*literal=*/true, /*isRetry=*/false);
        // A failed translation, or one identical to its source, is not cached, so the next launch
        // tries it again.
        if (translation && *translation != source) setCachedTranslation(*translation, key);
    }
}

QString resolveEffectiveDictationTone(const SettingsStore& store, const FrontmostApp& frontmost) {
    // Falls back to "none" when toneStyle is absent or not a string.
    const QString global = store.isString(SettingsKeys::toneStyle) ? *store.string(SettingsKeys::toneStyle) : "none";
    if (!store.boolean(SettingsKeys::perAppStylesEnabled)) return global;
    const std::optional<QJsonObject> rules = store.dictionary(SettingsKeys::perAppStyles);
    if (!rules || rules->isEmpty()) return global;
    // A single non-string rule value makes the whole per-app table ignored, and the global tone is
    // used for every app.
    for (const QJsonValue& v : *rules)
        if (!v.isString()) return global;
    const std::optional<QString> app = frontmost.bundleIdentifier();
    if (!app) return global;
    const QJsonValue tone = rules->value(*app);
    // An app with no rule yields an undefined value, which is not a string, so the global tone is
    // kept.
    if (!tone.isString()) return global;
    debugLog("[PerApp] " + *app + " -> " + tone.toString() + " (overrides global " + global + ")");
    return tone.toString();
}
