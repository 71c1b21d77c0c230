/*
 * Turns each key's typed default into a JSON value and gathers the keys that have one into a
 * single table, built once on first use; value() answers from that table, giving Undefined for a
 * name that is not in it.
 */
#include "platform/SettingsKeys.h"

#include <QJsonObject>

QJsonValue SettingsKey::defaultValue() const {
    switch (m_kind) {
        case Kind::boolean:
            return m_bool;
        case Kind::integer:
            return m_integer;
        case Kind::number:
            return m_number;
        case Kind::text:
            // The text of a default is decoded as UTF-8, while the key's name becomes a QString as
            // Latin-1.
            return QString::fromUtf8(m_text);
        case Kind::none:
            break;
    }
    // A key made with only a name has Kind::none and lands here, so it has no shared default.
    return QJsonValue(QJsonValue::Undefined);
}

namespace SettingsDefaults {

const QJsonObject& all() {
    // A function-local static, so the table is built once, thread-safely, on the first call of
    // all() or value(). Keys without a default, such as perAppStyles, are left out, so the table
    // contains a key only when it has a shared default.
    static const QJsonObject table = [] {
        using namespace SettingsKeys;
        QJsonObject t;
        for (const SettingsKey& key :
             {interfaceLanguage, recognitionLanguage, translateTargetLanguage, provider,
              autoSwitchLayout, replaceProfanity, toneStyle, perAppStylesEnabled, perAppStyles,
              builtinToneOverrides, hiddenBuiltinTones, builtinTonePromptTranslationCache,
              postProcessTabOrder, recordingMode, selectedMicrophone, audioQuality,
              audioNormalization, audioDucking, duckingLevel, soundEnabled, soundVolume,
              overlayEnabled, overlayHideWhenIdle, overlayDockEdge, hotkeyKeyCode,
              hotkeyModifiers, hotkeyIsModifier, translateKeyCode, translateModifiers,
              translateIsModifier, pasteLastKeyCode, pasteLastModifiers, pasteLastIsModifier,
              openWindowOnLaunch, launchAtLogin, sendErrorReports, firstLaunchDefaultsSet,
              hasSeenStartupWindow, hasSeenOnboarding, lastTranscribedText, silentHintsShown,
              shortPressHintsShown, remotePasteHintsShown, expansionsWindowsFieldSynced,
              syncPushesPending}) {
            const QJsonValue value = key.defaultValue();
            if (!value.isUndefined()) t.insert(QString(key), value);
        }
        return t;
    }();
    return table;
}

QJsonValue value(const QString& key) {
    const QJsonObject& t = all();
    // Checking contains() first keeps the Undefined of a missing key, rather than whatever
    // QJsonObject::value() gives for an absent name.
    return t.contains(key) ? t.value(key) : QJsonValue(QJsonValue::Undefined);
}

}  // namespace SettingsDefaults
