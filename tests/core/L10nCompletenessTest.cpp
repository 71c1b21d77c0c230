/*
 * Checks the L10n getters in every interface language by writing each language into a test
 * SettingsStore installed as the shared store, then calling the getter again. Two tables drive
 * most tests: kKeys holds the plain getters and kFunctions the ones that fill in values. Texts
 * must be present, differ from English outside the stated exceptions, avoid Mac-only terms, keep
 * English's trailing space and line breaks, and fill each value exactly once. Separate tests pin
 * the quota reset times, the lone-modifier hint, the interrupted-recording wording and how numbers
 * are printed.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>
#include <set>

#include "core/L10n.h"
#include "platform/KeyCodes.h"
#include "platform/SettingsStore.h"

namespace {

// Fifteen language codes, walked by every per-language loop below. The phrase table in the
// interrupted-recording test must have the same count.
const char* const kLanguages[] = {"en", "ru", "es", "fr", "de", "tr", "it", "pt",
                                  "pl", "uk", "ja", "ko", "zh", "hi", "ar"};
// The style prompt editor is translated only into these; the others show English.
const std::set<QString> kPromptEditorLanguages = {"en", "ru", "es", "fr", "de", "tr"};

// Describes one plain getter under test. The name only labels failures, text is called again after
// each language switch, and promptEditorOnly marks keys that show English outside
// kPromptEditorLanguages.
struct Key {
    const char* name;
    QString (*text)();
    bool promptEditorOnly;
};

// Every entry is run by the completeness, platform-term and shape tests, so a getter left out of
// this table is checked by none of them. The "delete" entry points at L10n::delete_ because delete
// is a C++ keyword.
const Key kKeys[] = {
    {"openOrmil", &L10n::openOrmil, false},
    {"pasteLastTranscription", &L10n::pasteLastTranscription, false},
    {"recentTranscriptions", &L10n::recentTranscriptions, false},
    {"clipboardHistoryMenu", &L10n::clipboardHistoryMenu, false},
    {"settings", &L10n::settings, false},
    {"checkForUpdates", &L10n::checkForUpdates, false},
    {"quitOrmil", &L10n::quitOrmil, false},
    {"clipboardEmptyShort", &L10n::clipboardEmptyShort, false},
    {"noRecentTranscriptions", &L10n::noRecentTranscriptions, false},
    {"processing", &L10n::processing, false},
    {"recording", &L10n::recording, false},
    {"sessionExpiredTitle", &L10n::sessionExpiredTitle, false},
    {"sessionExpiredText", &L10n::sessionExpiredText, false},
    {"desktopHotkeysMissingTitle", &L10n::desktopHotkeysMissingTitle, false},
    {"desktopHotkeysMissingText", &L10n::desktopHotkeysMissingText, false},
    {"desktopHotkeysRefusedTitle", &L10n::desktopHotkeysRefusedTitle, false},
    {"desktopHotkeysRefusedText", &L10n::desktopHotkeysRefusedText, false},
    {"settingsNotSavedTitle", &L10n::settingsNotSavedTitle, false},
    {"settingsNotSavedText", &L10n::settingsNotSavedText, false},
    {"desktopShortcutCaption", &L10n::desktopShortcutCaption, false},
    {"desktopShortcutNotBound", &L10n::desktopShortcutNotBound, false},
    {"loneModifierWayland", &L10n::loneModifierWayland, false},
    {"hotkeyCommandsCaption", &L10n::hotkeyCommandsCaption, false},
    {"hotkeyNotOnThisDesktop", &L10n::hotkeyNotOnThisDesktop, false},
    {"voiceToText", &L10n::voiceToText, false},
    {"nothingHeardTitle", &L10n::nothingHeardTitle, false},
    {"nothingHeardHint", &L10n::nothingHeardHint, false},
    {"tooShortTitle", &L10n::tooShortTitle, false},
    {"tooShortHint", &L10n::tooShortHint, false},
    {"remotePasteTitle", &L10n::remotePasteTitle, false},
    {"remotePasteHint", &L10n::remotePasteHint, false},
    {"historyNotSavedTitle", &L10n::historyNotSavedTitle, false},
    {"historyNotSavedText", &L10n::historyNotSavedText, false},
    {"usage", &L10n::usage, false},
    {"logout", &L10n::logout, false},
    {"wordsThisWeek", &L10n::wordsThisWeek, false},
    {"notSignedIn", &L10n::notSignedIn, false},
    {"signInToSync", &L10n::signInToSync, false},
    {"loginRegister", &L10n::loginRegister, false},
    {"settingsTabApp", &L10n::settingsTabApp, false},
    {"about", &L10n::about, false},
    {"backend", &L10n::backend, false},
    {"version", &L10n::version, false},
    {"launchAtLogin", &L10n::launchAtLogin, false},
    {"sendErrorReports", &L10n::sendErrorReports, false},
    {"sendErrorReportsDesc", &L10n::sendErrorReportsDesc, false},
    {"settingsTabAudio", &L10n::settingsTabAudio, false},
    {"audio", &L10n::audio, false},
    {"soundFeedback", &L10n::soundFeedback, false},
    {"showOverlay", &L10n::showOverlay, false},
    {"hideOverlayIdle", &L10n::hideOverlayIdle, false},
    {"autoSwitchLayout", &L10n::autoSwitchLayout, false},
    {"audioNormalization", &L10n::audioNormalization, false},
    {"duckLevel", &L10n::duckLevel, false},
    {"volume", &L10n::volume, false},
    {"microphone", &L10n::microphone, false},
    {"systemDefault", &L10n::systemDefault, false},
    {"audioQualityDesc", &L10n::audioQualityDesc, false},
    {"audioQuality", &L10n::audioQuality, false},
    {"audioQualityFast", &L10n::audioQualityFast, false},
    {"audioQualityBalanced", &L10n::audioQualityBalanced, false},
    {"audioQualityHigh", &L10n::audioQualityHigh, false},
    {"audioQualityBest", &L10n::audioQualityBest, false},
    {"audioDucking", &L10n::audioDucking, false},
    {"duckNone", &L10n::duckNone, false},
    {"duckPartial", &L10n::duckPartial, false},
    {"duckFull", &L10n::duckFull, false},
    {"settingsTabText", &L10n::settingsTabText, false},
    {"transcription", &L10n::transcription, false},
    {"perAppStyles", &L10n::perAppStyles, false},
    {"language", &L10n::language, false},
    {"recognitionLanguage", &L10n::recognitionLanguage, false},
    {"interfaceLanguage", &L10n::interfaceLanguage, false},
    {"perAppStylesHint", &L10n::perAppStylesHint, false},
    {"perAppAddRunning", &L10n::perAppAddRunning, false},
    {"toneNone", &L10n::toneNone, false},
    {"toneNeutral", &L10n::toneNeutral, false},
    {"toneReadable", &L10n::toneReadable, false},
    {"toneConcise", &L10n::toneConcise, false},
    {"toneSummary", &L10n::toneSummary, false},
    {"toneTheses", &L10n::toneTheses, false},
    {"toneFormal", &L10n::toneFormal, false},
    {"replaceProfanityHint", &L10n::replaceProfanityHint, false},
    {"replaceProfanity", &L10n::replaceProfanity, false},
    {"toneStyle", &L10n::toneStyle, false},
    {"editTonePromptHint", &L10n::editTonePromptHint, true},
    {"settingsTabKeys", &L10n::settingsTabKeys, false},
    {"hotkey", &L10n::hotkey, false},
    {"translateHotkey", &L10n::translateHotkey, false},
    {"pasteLastHotkey", &L10n::pasteLastHotkey, false},
    {"pasteLastHotkeyDesc", &L10n::pasteLastHotkeyDesc, false},
    {"changeHotkey", &L10n::changeHotkey, false},
    {"cancel", &L10n::cancel, false},
    {"currentHotkey", &L10n::currentHotkey, false},
    {"notSet", &L10n::notSet, false},
    {"pressAnyKey", &L10n::pressAnyKey, false},
    {"translateHotkeyDesc", &L10n::translateHotkeyDesc, false},
    {"translateTo", &L10n::translateTo, false},
    {"reset", &L10n::reset, false},
    {"openWindowOnLaunch", &L10n::openWindowOnLaunch, false},
    {"openWindowOnLaunchDesc", &L10n::openWindowOnLaunchDesc, false},
    {"pressAndHold", &L10n::pressAndHold, false},
    {"pushToTalkDesc", &L10n::pushToTalkDesc, false},
    {"toggleRecordDesc", &L10n::toggleRecordDesc, false},
    {"recordingMode", &L10n::recordingMode, false},
    {"pushToTalk", &L10n::pushToTalk, false},
    {"toggleRecord", &L10n::toggleRecord, false},
    {"productsSection", &L10n::productsSection, false},
    {"productsSubtitle", &L10n::productsSubtitle, false},
    {"productsD7AvuTagline", &L10n::productsD7AvuTagline, false},
    {"productsD7AvuDesc", &L10n::productsD7AvuDesc, false},
    {"productsSameAccount", &L10n::productsSameAccount, false},
    {"productsOpenD7Avu", &L10n::productsOpenD7Avu, false},
    {"editSnippet", &L10n::editSnippet, false},
    {"addSnippet", &L10n::addSnippet, false},
    {"voiceHint", &L10n::voiceHint, false},
    {"keyboardHint", &L10n::keyboardHint, false},
    {"nothingFound", &L10n::nothingFound, false},
    {"addSnippetsForQuick", &L10n::addSnippetsForQuick, false},
    {"noSnippetsYet", &L10n::noSnippetsYet, false},
    {"deleteExpansionConfirm", &L10n::deleteExpansionConfirm, false},
    {"deleteCannotBeUndone", &L10n::deleteCannotBeUndone, false},
    {"delete", &L10n::delete_, false},
    {"addVoiceSnippetsHint", &L10n::addVoiceSnippetsHint, false},
    {"noVoiceSnippetsYet", &L10n::noVoiceSnippetsYet, false},
    {"deleteSnippetConfirm", &L10n::deleteSnippetConfirm, false},
    {"searchSnippets", &L10n::searchSnippets, false},
    {"tabKeyboard", &L10n::tabKeyboard, false},
    {"tabVoice", &L10n::tabVoice, false},
    {"snippets", &L10n::snippets, false},
    {"add", &L10n::add, false},
    {"dictionaryEmpty", &L10n::dictionaryEmpty, false},
    {"addWordsToImprove", &L10n::addWordsToImprove, false},
    {"deleteDictionaryConfirm", &L10n::deleteDictionaryConfirm, false},
    {"searchDictionary", &L10n::searchDictionary, false},
    {"dictionary", &L10n::dictionary, false},
    {"addEntry", &L10n::addEntry, false},
    {"filesStatusError", &L10n::filesStatusError, false},
    {"filesEmpty", &L10n::filesEmpty, false},
    {"filesSelectFile", &L10n::filesSelectFile, false},
    {"filesUploading", &L10n::filesUploading, false},
    {"filesExtractingAudio", &L10n::filesExtractingAudio, false},
    {"filesSection", &L10n::filesSection, false},
    {"filesServiceUnavailable", &L10n::filesServiceUnavailable, false},
    {"clipboardEmpty", &L10n::clipboardEmpty, false},
    {"filesCopy", &L10n::filesCopy, false},
    {"clipboardSection", &L10n::clipboardSection, false},
    {"clipboardSubtitle", &L10n::clipboardSubtitle, false},
    {"noRecordingsYet", &L10n::noRecordingsYet, false},
    {"today", &L10n::today, false},
    {"yesterday", &L10n::yesterday, false},
    {"earlier", &L10n::earlier, false},
    {"failedToRecognize", &L10n::failedToRecognize, false},
    {"clearAll", &L10n::clearAll, false},
    {"searchTranscriptions", &L10n::searchTranscriptions, false},
    {"history", &L10n::history, false},
    {"wordsUsed", &L10n::wordsUsed, false},
    {"wordsLimit", &L10n::wordsLimit, false},
    {"plan", &L10n::plan, false},
    {"stepHold", &L10n::stepHold, false},
    {"stepSpeak", &L10n::stepSpeak, false},
    {"stepSpeakDesc", &L10n::stepSpeakDesc, false},
    {"stepRelease", &L10n::stepRelease, false},
    {"stepReleaseDesc", &L10n::stepReleaseDesc, false},
    {"releaseToTranscribe", &L10n::releaseToTranscribe, false},
    {"welcomeBack", &L10n::welcomeBack, false},
    {"voiceAssistantReady", &L10n::voiceAssistantReady, false},
    {"shortcutPlaceholder", &L10n::shortcutPlaceholder, false},
    {"differentTextForWindows", &L10n::differentTextForWindows, false},
    {"textForWindows", &L10n::textForWindows, false},
    {"differentTextForWindowsHint", &L10n::differentTextForWindowsHint, false},
    {"save", &L10n::save, false},
    {"text", &L10n::text, false},
    {"textForMac", &L10n::textForMac, false},
    {"triggerWord", &L10n::triggerWord, false},
    {"replacement", &L10n::replacement, false},
    {"editEntry", &L10n::editEntry, false},
    {"filesStatusDone", &L10n::filesStatusDone, false},
    {"filesStatusProcessing", &L10n::filesStatusProcessing, false},
    {"filesStatusQueued", &L10n::filesStatusQueued, false},
    {"retry", &L10n::retry, false},
    {"failedTranscription", &L10n::failedTranscription, false},
    {"sidebarMain", &L10n::sidebarMain, false},
    {"sidebarSettings", &L10n::sidebarSettings, false},
    {"account", &L10n::account, false},
    {"home", &L10n::home, false},
    {"onboardingSkip", &L10n::onboardingSkip, false},
    {"onboardingNext", &L10n::onboardingNext, false},
    {"onboardingStart", &L10n::onboardingStart, false},
    {"onboardingModeTitle", &L10n::onboardingModeTitle, false},
    {"onboardingModeSubtitle", &L10n::onboardingModeSubtitle, false},
    {"onboardingMicTitle", &L10n::onboardingMicTitle, false},
    {"onboardingMicSubtitle", &L10n::onboardingMicSubtitle, false},
    {"onboardingMicWaiting", &L10n::onboardingMicWaiting, false},
    {"onboardingMicOpenSettings", &L10n::onboardingMicOpenSettings, false},
    {"onboardingMicOk", &L10n::onboardingMicOk, false},
    {"onboardingMicDenied", &L10n::onboardingMicDenied, false},
    {"onboardingWhereTitle", &L10n::onboardingWhereTitle, false},
    {"onboardingWhereSubtitle", &L10n::onboardingWhereSubtitle, false},
    {"onboardingWhereHint", &L10n::onboardingWhereHint, false},
    {"overlayDragHint", &L10n::overlayDragHint, false},
    {"overlayPostProcessing", &L10n::overlayPostProcessing, false},
    {"overlayDockRight", &L10n::overlayDockRight, false},
    {"overlayDockLeft", &L10n::overlayDockLeft, false},
    {"overlayDockTop", &L10n::overlayDockTop, false},
    {"overlayDockBottom", &L10n::overlayDockBottom, false},
    {"promptEditorPromptPlaceholderCustom", &L10n::promptEditorPromptPlaceholderCustom, true},
    {"promptEditorDeleteTab", &L10n::promptEditorDeleteTab, true},
    {"promptEditorRestoreDefault", &L10n::promptEditorRestoreDefault, true},
    {"promptEditorPromptPlaceholderBuiltin", &L10n::promptEditorPromptPlaceholderBuiltin, true},
    {"promptEditorTranslating", &L10n::promptEditorTranslating, true},
    {"promptEditorTranslateFailed", &L10n::promptEditorTranslateFailed, true},
    {"promptEditorTranslatedAutoHint", &L10n::promptEditorTranslatedAutoHint, true},
    {"promptEditorShowOriginal", &L10n::promptEditorShowOriginal, true},
    {"promptEditorNamePlaceholder", &L10n::promptEditorNamePlaceholder, true},
    {"promptEditorShowTranslation", &L10n::promptEditorShowTranslation, true},
    {"promptEditorCancel", &L10n::promptEditorCancel, true},
    {"promptEditorSave", &L10n::promptEditorSave, true},
    {"promptEditorSameLanguage", &L10n::promptEditorSameLanguage, true},
    {"promptEditorSameLanguageHint", &L10n::promptEditorSameLanguageHint, true},
    {"promptEditorDontChangeMeaning", &L10n::promptEditorDontChangeMeaning, true},
    {"promptEditorDontChangeMeaningHint", &L10n::promptEditorDontChangeMeaningHint, true},
    {"promptEditorTitleNewStyle", &L10n::promptEditorTitleNewStyle, true},
    {"promptEditorPromptForStyle", &L10n::promptEditorPromptForStyle, true},
    {"promptEditorShowHiddenPrefix", &L10n::promptEditorShowHiddenPrefix, true},
    {"promptEditorEditHint", &L10n::promptEditorEditHint, true},
    {"promptEditorHideFromList", &L10n::promptEditorHideFromList, true},
    {"promptEditorEditModifiedHint", &L10n::promptEditorEditModifiedHint, true},
    {"errorNoSpeechDetected", &L10n::errorNoSpeechDetected, false},
    {"updateFailedDownload", &L10n::updateFailedDownload, false},
    {"updateVerifying", &L10n::updateVerifying, false},
    {"updateFailedInstall", &L10n::updateFailedInstall, false},
    {"updateInstalling", &L10n::updateInstalling, false},
    {"updateRestarting", &L10n::updateRestarting, false},
    {"updateWindowTitle", &L10n::updateWindowTitle, false},
    {"updateAvailableTitle", &L10n::updateAvailableTitle, false},
    {"updateCurrentVersion", &L10n::updateCurrentVersion, false},
    {"updateNow", &L10n::updateNow, false},
    {"updateLater", &L10n::updateLater, false},
    {"updateCheckFailed", &L10n::updateCheckFailed, false},
};

// English texts that some languages rightly keep as they are (loanwords and labels).
const std::set<QString> kMayStayEnglish = {
    "Audio",         "Neutral", "Formal",   "Error", "Plan",         "Volume",  "Microphone",
    "Transcription", "App",     "Version:", "Text",  "Push-to-Talk", "Account", "Home",
};

// Gives each test its own store, installed as the shared SettingsStore for the length of the test,
// so that use() sets the language the getters read.
class L10nTables : public ::testing::Test {
protected:
    void SetUp() override { SettingsStore::setSharedForTesting(&settings_); }
    // Clearing the shared pointer before settings_ is destroyed with the fixture keeps later code
    // from reaching a store that no longer exists.
    void TearDown() override { SettingsStore::setSharedForTesting(nullptr); }
    // Only "interfaceLanguage" is written, and it stays set until the next call, so the loops call
    // use() right before each translated read.
    void use(const QString& lang) { settings_.set("interfaceLanguage", lang); }
    // Leaves the language on "en" after reading, which is why callers switch language again before
    // reading a translation.
    QString english(const std::function<QString()>& text) {
        use("en");
        return text();
    }

    SettingsStore settings_;
};

TEST_F(L10nTables, EveryKeyHasItsLanguagesAndNoLeftoverEnglish) {
    for (const Key& key : kKeys) {
        const QString en = english(key.text);
        // An empty English text stops the whole test at once, because every later comparison for
        // the key is measured against it.
        ASSERT_FALSE(en.isEmpty()) << key.name;
        for (const char* lang : kLanguages) {
            use(lang);
            const QString text = key.text();
            SCOPED_TRACE(std::string(key.name) + " / " + lang);
            // Whitespace-only text fails as well, in every language including English.
            EXPECT_FALSE(text.trimmed().isEmpty());
            // English is checked only for presence, since comparing it with itself proves nothing.
            if (QString(lang) == "en") continue;
            // A prompt-editor key in a language outside the six must equal English exactly; for
            // example, promptEditorSave read in "ja" must return the English text.
            if (key.promptEditorOnly && !kPromptEditorLanguages.count(lang)) {
                EXPECT_EQ(text, en);
            } else if (!kMayStayEnglish.count(en)) {
                EXPECT_NE(text, en);
            }
        }
    }
}

TEST_F(L10nTables, NoTextNamesTheMacPlatform) {
    // The pattern is case sensitive and needs Dock as a whole word, so lowercase "dock" or a word
    // such as "Docked" is not flagged.
    const QRegularExpression mac(QStringLiteral("⌘|macOS|\\bDock\\b|menu bar"));
    for (const Key& key : kKeys) {
        // English is included here, so the source texts themselves must also avoid these terms.
        for (const char* lang : kLanguages) {
            use(lang);
            EXPECT_FALSE(mac.match(key.text()).hasMatch()) << key.name << " / " << lang;
        }
    }
}

TEST_F(L10nTables, TrailingSpacesAndLineBreaksMatchEnglish) {
    // Labels that run into a value ("Show: " + name) and two-line step texts
    // keep their shape in every language.
    for (const Key& key : kKeys) {
        // English is read once per key as the reference shape for all fifteen languages.
        const QString en = english(key.text);
        for (const char* lang : kLanguages) {
            use(lang);
            const QString text = key.text();
            // A label ending in a space must end in one in every language, and a label without one
            // must not gain one.
            EXPECT_EQ(text.endsWith(' '), en.endsWith(' ')) << key.name << " / " << lang;
            // Line breaks must match in number; a two-line English step text needs exactly one
            // '\n' in each translation.
            EXPECT_EQ(text.count('\n'), en.count('\n')) << key.name << " / " << lang;
        }
    }
}

// Describes one getter that takes values, wrapped in a lambda with fixed arguments so it can be
// called again after each language switch.
struct Function {
    const char* name;
    std::function<QString()> call;
    QStringList values;  // each must appear exactly once
};

// The arguments are distinctive strings such as 731, 58 or "7.4.2-rc", so count() below finds the
// filled-in value and not digits a translation holds on its own.
const Function kFunctions[] = {
    {"loneModifierSubstitute",
     [] { return L10n::loneModifierSubstitute("Right Ctrl", "Shift+Menu", KeyFlags::control); },
     {"Right Ctrl", "Shift+Menu"}},
    {"updateDownloading", [] { return L10n::updateDownloading("7.4.2-rc"); }, {"7.4.2-rc"}},
    {"updateUpToDate", [] { return L10n::updateUpToDate("7.4.2-rc"); }, {"7.4.2-rc"}},
    {"holdHotkeyToRecord", [] { return L10n::holdHotkeyToRecord("Right Alt"); }, {"Right Alt"}},
    {"stepHoldDesc", [] { return L10n::stepHoldDesc("Right Alt"); }, {"Right Alt"}},
    {"holdHotkeyToStart", [] { return L10n::holdHotkeyToStart("Right Alt"); }, {"Right Alt"}},
    {"filesHint", [] { return L10n::filesHint(731); }, {"731"}},
    {"filesDailyQuotaHint", [] { return L10n::filesDailyQuotaHint(731, 58); }, {"731", "58"}},
    {"filesDailyQuotaExhausted", [] { return L10n::filesDailyQuotaExhausted(731); }, {"731"}},
    {"filesVideoExtractFailedTooLarge",
     [] { return L10n::filesVideoExtractFailedTooLarge(731); },
     {"731"}},
    {"filesTooLarge", [] { return L10n::filesTooLarge(731); }, {"731"}},
    {"nWords", [] { return L10n::nWords(731); }, {"731"}},
    {"longRecordingWarning", [] { return L10n::longRecordingWarning(731); }, {"731"}},
};

TEST_F(L10nTables, EveryFunctionFillsEachValueOnceInEveryLanguage) {
    for (const Function& f : kFunctions) {
        // English is computed once per function and serves as the reference for the difference
        // check.
        const QString en = english(f.call);
        for (const char* lang : kLanguages) {
            use(lang);
            const QString text = f.call();
            SCOPED_TRACE(std::string(f.name) + " / " + lang);
            // Each value must appear exactly once: a dropped placeholder gives a count of 0, and a
            // repeated one gives 2.
            for (const QString& v : f.values) EXPECT_EQ(text.count(v), 1) << text.toStdString();
            // A percent sign followed by a digit marks an unfilled Qt-style placeholder such as
            // %1. A literal "50%" still passes, because its digits come before the sign.
            EXPECT_FALSE(text.contains(QRegularExpression("%[0-9]"))) << text.toStdString();
            // Unlike the key test, there is no loanword exemption here, so every non-English
            // result must differ from English.
            if (QString(lang) != "en") {
                EXPECT_NE(text, en);
            }
        }
    }
}

TEST_F(L10nTables, QuotaResetTimeIsMoscowAndUtcInRussianOnly) {
    for (const char* lang : kLanguages) {
        // Both quota texts are read in each language with fixed arguments; only the time strings
        // are checked.
        use(lang);
        for (const QString& text :
             {L10n::filesDailyQuotaHint(30, 5), L10n::filesDailyQuotaExhausted(30)}) {
            // "00:00 UTC" must appear in every language, while "03:00" must appear in the Russian
            // texts and in no other.
            EXPECT_TRUE(text.contains("00:00 UTC")) << lang << ": " << text.toStdString();
            EXPECT_EQ(text.contains("03:00"), QString(lang) == "ru")
                << lang << ": " << text.toStdString();
        }
    }
}

TEST_F(L10nTables, TheLoneModifierHintGivesAChordOfThatModifier) {
    // The hint's example is a chord the desktop would take with the key:
    // only that modifier is named (the key and the offer are left neutral).
    const struct {
        // The KeyFlags bit passed to loneModifierSubstitute.
        quint64 flag;
        // The display name the hint must show for that bit.
        QString name;
    } modifiers[] = {{KeyFlags::option, "Alt"},
                     {KeyFlags::control, "Ctrl"},
                     {KeyFlags::shift, "Shift"},
                     {KeyFlags::command, "Super"}};
    for (const char* lang : kLanguages) {
        use(lang);
        for (const auto& own : modifiers) {
            // "KEY" and "OFFER" contain none of the four names, so any name found in the text
            // comes from the hint's own example chord.
            const QString text = L10n::loneModifierSubstitute("KEY", "OFFER", own.flag);
            // For each modifier, only its own name may appear; with KeyFlags::option the text must
            // contain "Alt" and none of "Ctrl", "Shift" or "Super". The match is a case-sensitive
            // substring, so a translated word that happens to contain "Alt" would also count.
            for (const auto& other : modifiers)
                EXPECT_EQ(text.contains(other.name), other.name == own.name)
                    << lang << " / " << own.name.toStdString() << ": " << text.toStdString();
        }
    }
}

TEST_F(L10nTables, AnInterruptedRecordingIsToldAsStillToBeSent) {
    // The notice comes before the upload, and offline the recording only
    // waits in the retry queue: no language may say it was already sent.
    // Each language's words for "is kept and (will be) sent":
    const std::pair<const char*, QString> promises[] = {
        {"en", "is kept and sent"},
        {"ru", "сохранено и будет отправлено"},
        {"es", "se conserva y se envía"},
        {"fr", "est conservé et sera envoyé"},
        {"de", "wird behalten und gesendet"},
        {"tr", "saklanıp gönderilir"},
        {"it", "viene conservato e inviato"},
        {"pt", "é guardado e enviado"},
        {"pl", "zostaje zachowane i wysłane"},
        {"uk", "збережено й буде надіслано"},
        {"ja", "保持され、送信されます"},
        {"ko", "보존되어 전송됩니다"},
        {"zh", "会被保留并发送"},
        {"hi", "रखा और भेजा जाता है"},
        {"ar", "محفوظ وسيُرسل"},
    };
    // Adding a language to kLanguages without a phrase here stops this test before any check runs.
    ASSERT_EQ(std::size(promises), std::size(kLanguages));
    for (const auto& [lang, promise] : promises) {
        use(lang);
        // Both interrupted-recording notices must contain the language's phrase verbatim, so
        // rewording a translation fails even when the meaning is kept.
        for (const QString& text :
             {L10n::recordingInterruptedSoundServer(), L10n::recordingInterruptedDiskFull()})
            EXPECT_TRUE(text.contains(promise)) << lang << ": " << text.toStdString();
    }
}

TEST_F(L10nTables, NumbersArePlainDecimalsWithoutPluralForms) {
    use("en");
    // English keeps the plural noun for every count, so 1 gives "1 words".
    EXPECT_EQ(L10n::nWords(1), "1 words");
    EXPECT_EQ(L10n::nWords(5), "5 words");
    // No digit grouping is applied: 1234567 stays one unbroken run of digits.
    EXPECT_EQ(L10n::nWords(1234567), "1234567 words");
    // Negative and zero counts are printed unchanged.
    EXPECT_EQ(L10n::nWords(-3), "-3 words");
    EXPECT_EQ(L10n::nWords(0), "0 words");
    // With a limit of 30 and 0 remaining, the second argument is printed as "0 min left", and zero
    // gets no special wording.
    EXPECT_TRUE(
        L10n::filesDailyQuotaHint(30, 0).endsWith("0 min left today (resets at 00:00 UTC)."));
    for (const char* lang : kLanguages) {
        use(lang);
        const QString one = L10n::nWords(1), five = L10n::nWords(5);
        // Replacing every "1" with "5" in the one-word text must give the five-word text, so no
        // language changes the noun with the count. The check also fails if the text holds any
        // other "1".
        EXPECT_EQ(QString(one).replace("1", "5"), five) << lang;
    }
}

}  // namespace
