/*
 * Reads, writes and deletes one hotkey shortcut, stored as three settings entries: a key code, a
 * modifier mask and a modifier-only flag. mainKeys, translateKeys and pasteLastKeys each return a
 * fixed triple of entry names, and load, save and remove take one of these triples, so the same
 * code serves all three shortcuts. load treats a missing key code as no shortcut at all, and save
 * logs what it wrote through logLine.
 */
#include "pipeline/HotkeyShortcutSettings.h"

#include "pipeline/KeyNames.h"
#include "platform/DebugLog.h"
#include "platform/SettingsStore.h"

const HotkeyShortcutSettings::Keys& HotkeyShortcutSettings::mainKeys() {
    // A static local is built once, on the first call, so the returned reference stays valid for
    // the program's lifetime.
    static const Keys keys{SettingsKeys::hotkeyKeyCode, SettingsKeys::hotkeyModifiers,
                                SettingsKeys::hotkeyIsModifier};
    return keys;
}

const HotkeyShortcutSettings::Keys& HotkeyShortcutSettings::translateKeys() {
    static const Keys keys{SettingsKeys::translateKeyCode, SettingsKeys::translateModifiers,
                                SettingsKeys::translateIsModifier};
    return keys;
}

const HotkeyShortcutSettings::Keys& HotkeyShortcutSettings::pasteLastKeys() {
    static const Keys keys{SettingsKeys::pasteLastKeyCode, SettingsKeys::pasteLastModifiers,
                                SettingsKeys::pasteLastIsModifier};
    return keys;
}

std::optional<HotkeyShortcutSettings::Shortcut> HotkeyShortcutSettings::load(
    const Keys& keys, quint64 modifiersWhenAbsent, quint64 currentModifiers) const {
    // A code that is no integer (1e300, a list) counts as not stored.
    const std::optional<qint64> code = m_settings.integerValue(keys.keyCode);
    if (!code) return std::nullopt;
    Shortcut shortcut;
    shortcut.keyCode = *code;
    // Used when the modifier entry is missing or is not an integer.
    shortcut.modifiers = modifiersWhenAbsent;
    if (const std::optional<qint64> v = m_settings.integerValue(keys.modifiers)) {
        // A negative value cast to quint64 would wrap, so -1 would become a mask with every bit
        // set; the caller's current modifiers are kept instead of modifiersWhenAbsent.
        if (*v < 0) {
            debugLog("[Hotkey] Ignoring negative " + keys.modifiers + "=" + QString::number(*v));
            shortcut.modifiers = currentModifiers;
        } else {
            shortcut.modifiers = static_cast<quint64>(*v);
        }
    }
    shortcut.isModifierOnly = m_settings.boolean(keys.isModifier);
    return shortcut;
}

void HotkeyShortcutSettings::save(const Keys& keys, const QString& which, const Shortcut& shortcut,
                                  bool logName) const {
    m_settings.set(keys.keyCode, static_cast<double>(shortcut.keyCode));
    m_settings.set(keys.isModifier, shortcut.isModifierOnly);
    m_settings.set(keys.modifiers, static_cast<double>(shortcut.modifiers));
    // With logName set, the line also carries the KeyNames display form of the shortcut.
    QString line = logLine("Saved " + which, shortcut);
    if (logName)
        line +=
            " (" +
            KeyNames::displayName(shortcut.keyCode, shortcut.modifiers, shortcut.isModifierOnly) +
            ")";
    debugLog(line);
}

// After this, load returns nullopt for these keys because the key code entry is gone.
void HotkeyShortcutSettings::remove(const Keys& keys) const {
    m_settings.remove(keys.keyCode);
    m_settings.remove(keys.isModifier);
    m_settings.remove(keys.modifiers);
}

QString HotkeyShortcutSettings::logLine(const QString& what, const Shortcut& shortcut) {
    return "[Hotkey] " + what + ": keyCode=" + QString::number(shortcut.keyCode) +
           " isModifierOnly=" + (shortcut.isModifierOnly ? "true" : "false") +
           " modifiers=" + QString::number(shortcut.modifiers);
}
