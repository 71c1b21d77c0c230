#pragma once

#include <QJsonValue>
#include <QString>

// One key of the settings file: its name there, and the default an absent
// key stands for where its readers must agree on one (the value the
// settings page shows, which a settings push sends too).
class SettingsKey {
public:
    explicit constexpr SettingsKey(const char* name) : m_name(name) {}
    constexpr SettingsKey(const char* name, bool value)
        : m_name(name), m_kind(Kind::boolean), m_bool(value) {}
    constexpr SettingsKey(const char* name, int value)
        : m_name(name), m_kind(Kind::integer), m_integer(value) {}
    constexpr SettingsKey(const char* name, double value)
        : m_name(name), m_kind(Kind::number), m_number(value) {}
    constexpr SettingsKey(const char* name, const char* value)
        : m_name(name), m_kind(Kind::text), m_text(value) {}

    constexpr const char* name() const { return m_name; }
    operator QString() const { return QString::fromLatin1(m_name); }
    // Undefined when the key has no shared default.
    QJsonValue defaultValue() const;

private:
    enum class Kind { none, boolean, integer, number, text };
    const char* m_name;
    Kind m_kind = Kind::none;
    bool m_bool = false;
    int m_integer = 0;
    double m_number = 0;
    const char* m_text = "";
};

// Every key the application keeps in the settings file, each named once.
namespace SettingsKeys {
// Interface and recognition.
inline constexpr SettingsKey interfaceLanguage{"interfaceLanguage", "en"};
inline constexpr SettingsKey recognitionLanguage{"recognitionLanguage", "ru"};
inline constexpr SettingsKey translateTargetLanguage{"translateTargetLanguage", "en"};
inline constexpr SettingsKey provider{"provider", "openai"};
inline constexpr SettingsKey autoSwitchLayout{"autoSwitchLayout", true};
inline constexpr SettingsKey replaceProfanity{"replaceProfanity", false};
// Tones.
inline constexpr SettingsKey toneStyle{"toneStyle", "none"};
inline constexpr SettingsKey perAppStylesEnabled{"perAppStylesEnabled", false};
inline constexpr SettingsKey perAppStyles{"perAppStyles"};
inline constexpr SettingsKey builtinToneOverrides{"builtinToneOverrides"};
inline constexpr SettingsKey hiddenBuiltinTones{"hiddenBuiltinTones"};
inline constexpr SettingsKey builtinTonePromptTranslationCache{
    "builtinTonePromptTranslationCache"};
inline constexpr SettingsKey postProcessTabOrder{"postProcessTabOrder"};
// Recording and sound.
inline constexpr SettingsKey recordingMode{"recordingMode", "pushToTalk"};
inline constexpr SettingsKey selectedMicrophone{"selectedMicrophone", ""};
inline constexpr SettingsKey audioQuality{"audioQuality", "balanced"};
inline constexpr SettingsKey audioNormalization{"audioNormalization", true};
inline constexpr SettingsKey audioDucking{"audioDucking", 1};
inline constexpr SettingsKey duckingLevel{"duckingLevel", 50};
inline constexpr SettingsKey soundEnabled{"soundEnabled", true};
inline constexpr SettingsKey soundVolume{"soundVolume", 50.0};
// The pill.
inline constexpr SettingsKey overlayEnabled{"overlayEnabled", true};
inline constexpr SettingsKey overlayHideWhenIdle{"overlayHideWhenIdle", true};
inline constexpr SettingsKey overlayDockEdge{"overlayDockEdge", "bottom"};
// Hotkeys.
inline constexpr SettingsKey hotkeyKeyCode{"hotkeyKeyCode"};
inline constexpr SettingsKey hotkeyModifiers{"hotkeyModifiers"};
inline constexpr SettingsKey hotkeyIsModifier{"hotkeyIsModifier"};
inline constexpr SettingsKey translateKeyCode{"translateKeyCode"};
inline constexpr SettingsKey translateModifiers{"translateModifiers"};
inline constexpr SettingsKey translateIsModifier{"translateIsModifier"};
inline constexpr SettingsKey pasteLastKeyCode{"pasteLastKeyCode"};
inline constexpr SettingsKey pasteLastModifiers{"pasteLastModifiers"};
inline constexpr SettingsKey pasteLastIsModifier{"pasteLastIsModifier"};
// Launch and windows.
inline constexpr SettingsKey openWindowOnLaunch{"openWindowOnLaunch", true};
inline constexpr SettingsKey launchAtLogin{"launchAtLogin", false};
inline constexpr SettingsKey sendErrorReports{"sendErrorReports", true};
inline constexpr SettingsKey firstLaunchDefaultsSet{"firstLaunchDefaultsSet"};
inline constexpr SettingsKey hasSeenStartupWindow{"hasSeenStartupWindow"};
inline constexpr SettingsKey hasSeenOnboarding{"hasSeenOnboarding"};
inline constexpr SettingsKey lastTranscribedText{"lastTranscribedText"};
// Hints shown once or a few times.
inline constexpr SettingsKey silentHintsShown{"silentHintsShown"};
inline constexpr SettingsKey shortPressHintsShown{"shortPressHintsShown"};
inline constexpr SettingsKey remotePasteHintsShown{"remotePasteHintsShown"};
// The account synchronisation.
inline constexpr SettingsKey expansionsWindowsFieldSynced{"expansionsWindowsFieldSynced"};
inline constexpr SettingsKey syncPushesPending{"syncPushesPending"};
}  // namespace SettingsKeys

// The one table of defaults for keys whose readers must agree on the value
// an absent key stands for: the defaults of SettingsKeys.
namespace SettingsDefaults {
// Undefined when the key has no shared default.
QJsonValue value(const QString& key);
const QJsonObject& all();
}  // namespace SettingsDefaults
