/*
 * Turns the session's key events into dictation starts and stops, translate-mode recordings and
 * paste-last actions, and keeps the three shortcuts in the settings. The constructor loads the
 * stored shortcuts, and setup() starts the key source; if that fails, a permission poll retries
 * every permissionPollInterval until the tap exists. handleEvent first re-enables a disabled
 * source, then sends events to ShortcutCapture while a shortcut is being captured
 * (completeRecording stores the result), and otherwise tries the paste-last, translate and main
 * handlers in that order. Presses and releases go through onHotkeyPressed and onHotkeyReleased,
 * which manage the hold timer, sticky mode and toggle state. beginRecordingFlow and
 * finalizeRecording queue the start and stop sequences that emit the recorder signals, and
 * runCommand feeds command-line starts and stops into the same path.
 */
#include "pipeline/HotkeyService.h"

#include <algorithm>

#include "core/AppState.h"
#include "core/OverlayControl.h"
#include "pipeline/KeyNames.h"
#include "platform/DebugLog.h"
#include "platform/InputAccess.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"

namespace {

// Formats a flag for the debug log lines.
QString b(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

using Shortcut = HotkeyShortcutSettings::Shortcut;

// The start tone is twice the stop tone's frequency, so the two are told apart by ear; playTone
// sends each as a one-tone sequence of kToneSeconds.
constexpr double kStartToneHz = 880;
constexpr double kStopToneHz = 440;
constexpr double kToneSeconds = 0.1;

}  // namespace

// Members are built in declaration order, so m_shortcuts and m_capture see initialised references;
// no tap exists until setup() is called.
HotkeyService::HotkeyService(SettingsStore& settings, Clock& clock, KeyEventSource& keySource,
                             InputAccess& access, OverlayControl& overlay, AppState& appState,
                             Collaborators collaborators)
    : m_settings(settings),
      m_clock(clock),
      m_keySource(keySource),
      m_access(access),
      m_overlay(overlay),
      m_appState(appState),
      m_collab(std::move(collaborators)),
      m_shortcuts(settings),
      m_capture(clock, this, [this](qint64 keyCode, bool isModifierOnly, quint64 modifiers) {
          // Every shortcut the capture finishes arrives here, where completeRecording drops it
          // unless a capture mode is still on.
          completeRecording(keyCode, isModifierOnly, modifiers);
      }) {
    // Stored shortcuts overwrite the property defaults; a shortcut with nothing stored keeps its
    // default.
    loadConfig();
}

HotkeyService::~HotkeyService() {
    // The source is stopped only if it was started, and the pending timers are cancelled so their
    // callbacks cannot reach a destroyed service.
    if (m_hasTap) m_keySource.stop();
    for (const ClockTimerPtr& t : {m_holdTimer, m_pollTimer})
        if (t) t->cancel();
}

HotkeyService& HotkeyService::shared() {
    // Created on first use and never deleted, so it lives until the process exits; its
    // collaborators stay empty until setCollaborators is called.
    static HotkeyService* instance =
        new HotkeyService(SettingsStore::shared(), Clock::system(), KeyEventSource::shared(),
                          InputAccess::shared(), OverlayControl::forwarding(), AppState::shared());
    return *instance;
}

void HotkeyService::setCollaborators(Collaborators collaborators) {
    ORMIL_ASSERT_MAIN_THREAD();
    // Replaces every callback at once, so a member left empty here disables that call from now on.
    m_collab = std::move(collaborators);
}

bool HotkeyService::isToggleMode() const {
    auto mode = m_settings.string(SettingsKeys::recordingMode);
    // Any other value, a missing key or a value not stored as a string all mean hold mode.
    return mode && m_settings.isString(SettingsKeys::recordingMode) &&
           *mode == QLatin1String("toggle");
}

QString HotkeyService::displayName(qint64 keyCode, quint64 modifiers, bool isModifierOnly) {
    return KeyNames::displayName(keyCode, modifiers, isModifierOnly);
}

QString HotkeyService::regularKeyName(qint64 keyCode) {
    return KeyNames::regularKeyName(keyCode);
}

// Configuration

void HotkeyService::loadConfig() {
    using Settings = HotkeyShortcutSettings;
    // When load returns nothing the properties keep their values. The paste-last load passes its
    // current modifiers where the main and translate loads pass 0.
    if (const auto s = m_shortcuts.load(Settings::mainKeys(), 0, currentModifiers())) {
        setCurrentKeyCode(s->keyCode);
        setCurrentModifiers(s->modifiers);
        setCurrentIsModifierOnly(s->isModifierOnly);
    }
    if (const auto s = m_shortcuts.load(Settings::translateKeys(), 0, translateModifiers())) {
        setTranslateKeyCode(s->keyCode);
        setTranslateModifiers(s->modifiers);
        setTranslateIsModifierOnly(s->isModifierOnly);
    }
    if (const auto s = m_shortcuts.load(Settings::pasteLastKeys(), pasteLastModifiers(),
                                        pasteLastModifiers())) {
        setPasteLastKeyCode(s->keyCode);
        setPasteLastModifiers(s->modifiers);
        setPasteLastIsModifierOnly(s->isModifierOnly);
    }

    // A negative translate key code means no translate shortcut; handleEvent skips translate
    // matching in that case.
    const QString translateName =
        translateKeyCode() < 0
            ? QStringLiteral("not set")
            : displayName(translateKeyCode(), translateModifiers(), translateIsModifierOnly());
    debugLog("[Hotkey] Config: main=" + QString::number(currentKeyCode()) + " (" +
             displayName(currentKeyCode(), currentModifiers(), currentIsModifierOnly()) +
             "), translate=" + QString::number(translateKeyCode()) + " (" + translateName + ")");
}

// Every stored shortcut change ends in a tap rebuild, whose setup log shows the new configuration.
void HotkeyService::saveShortcut(const ShortcutKeys& keys, const QString& which, qint64 keyCode,
                                 bool isModifierOnly, quint64 modifiers, bool logName) {
    m_shortcuts.save(keys, which, Shortcut{keyCode, modifiers, isModifierOnly}, logName);
    recreateEventTap();
}

// The properties are set before saving so the rebuilt tap and its log line already see the new
// key.
void HotkeyService::setHotkey(qint64 keyCode, bool isModifierOnly, quint64 modifiers) {
    ORMIL_ASSERT_MAIN_THREAD();
    setCurrentKeyCode(keyCode);
    setCurrentIsModifierOnly(isModifierOnly);
    setCurrentModifiers(modifiers);
    saveShortcut(HotkeyShortcutSettings::mainKeys(), "main", keyCode, isModifierOnly, modifiers,
                 true);
}

void HotkeyService::setTranslateHotkey(qint64 keyCode, bool isModifierOnly, quint64 modifiers) {
    ORMIL_ASSERT_MAIN_THREAD();
    setTranslateKeyCode(keyCode);
    setTranslateIsModifierOnly(isModifierOnly);
    setTranslateModifiers(modifiers);
    saveShortcut(HotkeyShortcutSettings::translateKeys(), "translate", keyCode, isModifierOnly,
                 modifiers, true);
}

void HotkeyService::setPasteLastHotkey(qint64 keyCode, bool isModifierOnly, quint64 modifiers) {
    ORMIL_ASSERT_MAIN_THREAD();
    setPasteLastKeyCode(keyCode);
    setPasteLastIsModifierOnly(isModifierOnly);
    setPasteLastModifiers(modifiers);
    saveShortcut(HotkeyShortcutSettings::pasteLastKeys(), "paste-last", keyCode, isModifierOnly,
                 modifiers, false);
    // Unlike the main and translate setters, this one rebuilds the menu itself.
    if (m_collab.rebuildMenu) m_collab.rebuildMenu();
}

// Resets to key code -1 and modifier-only with no modifiers, the state in which handleEvent
// ignores translate matching entirely.
void HotkeyService::clearTranslateHotkey() {
    ORMIL_ASSERT_MAIN_THREAD();
    setTranslateKeyCode(-1);
    setTranslateModifiers(0);
    setTranslateIsModifierOnly(true);
    m_shortcuts.remove(HotkeyShortcutSettings::translateKeys());
    debugLog("[Hotkey] Translate hotkey cleared");
    recreateEventTap();
    if (m_collab.rebuildMenu) m_collab.rebuildMenu();
}

// The tap and access

void HotkeyService::setup() {
    // Only logs the access state; the tap attempt below decides whether polling is needed.
    ORMIL_ASSERT_MAIN_THREAD();
    const bool trusted = m_access.isTrusted();
    const bool listen = m_access.hasListenAccess();
    debugLog("[Hotkey] Setup: Accessibility trusted=" + b(trusted) + ", ListenEvent=" + b(listen));
    // X11 has no permission prompt to show; the line stays for the log reader.
    if (!trusted) debugLog("[Hotkey] Requesting Accessibility access...");
    setupEventTap();
    // setupEventTap already starts the poll on failure and sets the flag, so this check keeps a
    // second poll chain from starting.
    if (!m_hasTap && !m_isPollingPermissions) {
        m_isPollingPermissions = true;
        scheduleNextPermissionPoll();
    }
}

void HotkeyService::setupEventTap() {
    debugLog("[Hotkey] Creating event tap (mainModOnly=" + b(currentIsModifierOnly()) +
             ", mainMods=" + QString::number(currentModifiers()) +
             ", translateKey=" + QString::number(translateKeyCode()) +
             ", recording=" + b(isRecordingHotkey() || isRecordingTranslateHotkey()) + ")...");
    // start reports whether the tap exists, and every event it delivers goes to handleEvent.
    m_hasTap = m_keySource.start([this](const KeyEvent& event) { handleEvent(event); });
    if (m_hasTap) {
        debugLog("[Hotkey] Event tap created OK");
        return;
    }
    const bool trusted = m_access.isTrusted();
    const bool listen = m_access.hasListenAccess();
    debugLog("[Hotkey] FAILED to create event tap! AX=" + b(trusted) +
             ", ListenEvent=" + b(listen));
    // The Input Monitoring request is logged once per service lifetime, whatever the number of
    // failed attempts.
    if (!listen && !m_didPromptListenEvent) {
        m_didPromptListenEvent = true;
        debugLog("[Hotkey] Requesting Input Monitoring (ListenEvent) access...");
    }
    // The flag is set before scheduling and cleared only once a tap exists, so at most one poll
    // chain runs.
    if (!m_isPollingPermissions) {
        m_isPollingPermissions = true;
        scheduleNextPermissionPoll();
    }
}

// The counter is never reset, so poll numbers continue across chains; m_pollTimer holds only the
// latest timer, which the destructor cancels.
void HotkeyService::scheduleNextPermissionPoll() {
    if (m_hasTap) {
        m_isPollingPermissions = false;
        return;
    }
    const int n = ++m_pollCount;
    m_pollTimer = m_clock.schedule(permissionPollInterval, this, [this, n] { permissionPoll(n); });
}

void HotkeyService::permissionPoll(int n) {
    if (m_hasTap) {
        m_isPollingPermissions = false;
        return;
    }
    const bool trusted = m_access.isTrusted();
    const bool listen = m_access.hasListenAccess();
    // Logs polls 1 to 3 and then every 15th: with a 2 s interval, the first 6 s and then every 30
    // s.
    if (n < 4 || n % 15 == 0)
        debugLog("[Hotkey] Permission poll #" + QString::number(n) + ": AX=" + b(trusted) +
                 ", ListenEvent=" + b(listen));
    // The rebuild is tried only when some access is reported. A failed rebuild does not schedule a
    // poll of its own, because the flag is still set; the next poll is scheduled below.
    if (trusted || listen) recreateEventTap();
    if (m_hasTap) {
        debugLog("[Hotkey] Event tap active after poll #" + QString::number(n) + "!");
        m_isPollingPermissions = false;
    } else {
        scheduleNextPermissionPoll();
    }
}

// The old source is stopped first and m_hasTap cleared, so only setupEventTap's result decides
// whether a tap exists.
void HotkeyService::recreateEventTap() {
    ORMIL_ASSERT_MAIN_THREAD();
    if (m_hasTap) m_keySource.stop();
    m_hasTap = false;
    setupEventTap();
}

// Dispatch

void HotkeyService::handleEvent(const KeyEvent& event) {
    // The source reports that it was switched off; it is turned back on and the notice itself
    // matches no shortcut.
    if (event.type == KeyEventType::tapDisabledByTimeout ||
        event.type == KeyEventType::tapDisabledByUserInput) {
        debugLog("[Hotkey] Event tap disabled (type=" +
                 QString::number(static_cast<quint32>(event.type)) + "), re-enabling...");
        m_keySource.enable();
        return;
    }
    // While any capture mode is on, no shortcut fires: every event goes to the capture.
    if (isRecordingHotkey() || isRecordingTranslateHotkey() || isRecordingPasteLastHotkey()) {
        m_capture.handleEvent(event);
        return;
    }
    // Paste-last is tried first, so a key it claims never reaches the translate or main handlers.
    if (handlePasteLastHotkey(event)) return;

    // Translate matching: modifier-only with no modifiers uses the modifier handler, a plain key
    // uses the regular handler, and a key with modifiers uses the combination handler. A
    // modifier-only key with modifiers matches nothing here and falls through to the main key.
    if (translateKeyCode() >= 0) {
        const bool modOnly = translateIsModifierOnly();
        const bool noMods = translateModifiers() == 0;
        if (modOnly && noMods) {
            if (handleModifierHotkey(event, true)) return;
        } else if (!modOnly && noMods) {
            if (handleRegularHotkey(event, true)) return;
        } else if (!modOnly) {
            if (handleCombination(event, true)) return;
        }
    }

    // Main matching: modifier-only with no modifiers uses the modifier handler; exactly one of
    // modifier-only or no modifiers uses the regular handler; otherwise the combination handler is
    // used. Their results are not needed, since nothing follows.
    const bool modOnly = currentIsModifierOnly();
    const bool noMods = currentModifiers() == 0;
    if (modOnly && noMods)
        handleModifierHotkey(event, false);
    else if (modOnly || noMods)
        handleRegularHotkey(event, false);
    else
        handleCombination(event, false);
}

bool HotkeyService::modifierKeyIsDown(const KeyEvent& event) {
    // The key's own press or release, not the flag bit it shares with its
    // twin on the other side (and Caps Lock has no bit at all).
    return event.keyIsDown;
}

// Paste-last fires once per press: m_isPasteLastPressed ignores repeats until the release clears
// it.
bool HotkeyService::handlePasteLastHotkey(const KeyEvent& event) {
    const qint64 code = pasteLastKeyCode();
    if (code < 0) return false;
    if (pasteLastIsModifierOnly() && pasteLastModifiers() == 0) {
        // A modifier-only paste-last claims every flags change of its own key, whether press or
        // release.
        if (event.type != KeyEventType::flagsChanged || event.keyCode != code) return false;
        if (modifierKeyIsDown(event)) {
            if (!m_isPasteLastPressed) {
                m_isPasteLastPressed = true;
                onPasteLast();
            }
        } else {
            m_isPasteLastPressed = false;
        }
        return true;
    }
    if (event.keyCode != code) return false;
    // A release is claimed only if its press was claimed, so a release after a press with missing
    // modifiers passes on to the other handlers.
    if (event.type == KeyEventType::keyUp) {
        if (!m_isPasteLastPressed) return false;
        m_isPasteLastPressed = false;
        return true;
    }
    if (event.type != KeyEventType::keyDown) return false;
    const quint64 required = pasteLastModifiers();
    // All required modifier bits must be set, and extra ones are allowed. For example, with A|B
    // required, flags A|B|C pass and flags A alone fail.
    if ((event.flags & KeyFlags::mask & required) != required) return false;
    if (!m_isPasteLastPressed) {
        m_isPasteLastPressed = true;
        onPasteLast();
    }
    return true;
}

// Claims only flags changes of the chosen modifier. In hold mode the release ends the press; in
// toggle mode the release only clears the pressed flag, and the next press stops the recording
// through toggle.
bool HotkeyService::handleModifierHotkey(const KeyEvent& event, bool translate) {
    const qint64 code = translate ? translateKeyCode() : currentKeyCode();
    if (event.type != KeyEventType::flagsChanged || event.keyCode != code) return false;
    bool& pressed = translate ? m_isTranslateHotkeyPressed : m_isHotkeyPressed;
    const bool toggleMode = isToggleMode();
    if (modifierKeyIsDown(event)) {
        if (pressed) return true;
        pressed = true;
        if (toggleMode)
            toggle(translate);
        else
            onHotkeyPressed(translate);
    } else if (toggleMode) {
        pressed = false;
    } else if (pressed) {
        pressed = false;
        onHotkeyReleased();
    }
    return true;
}

// Any event with the chosen key code is claimed, including types other than down and up, which
// change nothing.
bool HotkeyService::handleRegularHotkey(const KeyEvent& event, bool translate) {
    const qint64 code = translate ? translateKeyCode() : currentKeyCode();
    if (event.keyCode != code) return false;
    bool& pressed = translate ? m_isTranslateHotkeyPressed : m_isHotkeyPressed;
    const bool toggleMode = isToggleMode();
    if (event.type == KeyEventType::keyDown) {
        if (pressed) return true;  // auto-repeat
        pressed = true;
        if (toggleMode)
            toggle(translate);
        else
            onHotkeyPressed(translate);
    } else if (event.type == KeyEventType::keyUp) {
        if (toggleMode) {
            pressed = false;
        } else if (pressed) {
            pressed = false;
            onHotkeyReleased();
        }
    }
    return true;
}

// A keyDown without every required modifier is not claimed and falls through. The keyUp ends the
// press from the key code alone, even if the modifiers were let go first.
bool HotkeyService::handleCombination(const KeyEvent& event, bool translate) {
    const qint64 code = translate ? translateKeyCode() : currentKeyCode();
    const quint64 required = translate ? translateModifiers() : currentModifiers();
    if (event.keyCode != code) return false;
    bool& pressed = translate ? m_isTranslateHotkeyPressed : m_isHotkeyPressed;
    if (event.type == KeyEventType::keyDown &&
        (event.flags & required & KeyFlags::mask) == required) {
        if (!pressed) {
            pressed = true;
            if (isToggleMode())
                toggle(translate);
            else
                onHotkeyPressed(translate);
        }
        return true;
    }
    if (event.type == KeyEventType::keyUp && pressed) {
        pressed = false;
        if (!isToggleMode()) onHotkeyReleased();
        return true;
    }
    return false;
}

// Press handling

void HotkeyService::toggle(bool translate) {
    // m_toggleState is shared by the main and translate keys, so either key stops a recording the
    // other started.
    if (m_toggleState == ToggleState::recording) {
        m_toggleState = ToggleState::idle;
        onHotkeyReleased();
    } else {
        m_toggleState = ToggleState::recording;
        onHotkeyPressed(translate);
    }
}

// There are four outcomes. A press during sticky mode stops the recording. A press while the other
// key is held and recording in hold mode engages sticky mode. A main-key press in hold mode for an
// admin waits holdThreshold before starting. Any other press starts at once.
void HotkeyService::onHotkeyPressed(bool translate) {
    if (m_isStickyRecording) {
        debugLog("[Hotkey] STICKY: стоп-тап -> завершаю запись");
        stopStickyRecording();
        finalizeRecording();
        return;
    }
    // The caller has already set this key's own pressed flag, so the flag of the other shortcut is
    // read.
    const bool otherKeyHeld = translate ? m_isHotkeyPressed : m_isTranslateHotkeyPressed;
    const bool toggleMode = isToggleMode();
    if (m_recordingStartTime && otherKeyHeld && !toggleMode) {
        debugLog("[Hotkey] STICKY: engage-тап (вторая клавиша при активной записи)");
        engageSticky();
        return;
    }
    if (!translate && !toggleMode && m_appState.isAdmin()) {
        // A pending timer is cancelled before it is replaced, so only the newest press can start a
        // recording.
        if (m_holdTimer) m_holdTimer->cancel();
        m_holdTimer = m_clock.schedule(holdThreshold, this, [this] {
            m_holdTimer.reset();
            beginRecordingFlow(false);
        });
        return;
    }
    beginRecordingFlow(translate);
}

// A release before holdThreshold (0.13 s) elapsed finds the timer still active: the press counts
// as a tap and no recording was ever started.
void HotkeyService::onHotkeyReleased() {
    if (m_isStickyRecording) {
        debugLog("[Hotkey] RELEASED игнорируется (залипание активно)");
        return;
    }
    if (m_holdTimer && m_holdTimer->isActive()) {
        m_holdTimer->cancel();
        m_holdTimer.reset();
        handleMainKeyTap();
        return;
    }
    finalizeRecording();
}

void HotkeyService::handleMainKeyTap() {
    const double now = m_clock.now();
    // Two taps within doubleTapWindow open the editor. Taps at 10.0 and 10.3 (gap 0.3 < 0.4) open
    // it and clear the time, so a third tap starts a new pair. Taps at 10.0 and 10.5 just make
    // 10.5 the new first tap.
    if (m_lastMainPressTime && now - *m_lastMainPressTime < doubleTapWindow) {
        m_lastMainPressTime.reset();
        debugLog("[Hotkey] Двойной тап -> AI-редактор");
        runOnMain(this, [this] {
            if (m_collab.openEditorWindow) m_collab.openEditorWindow();
        });
        return;
    }
    m_lastMainPressTime = now;
}

void HotkeyService::engageSticky() {
    m_isStickyRecording = true;
    // The recording keeps running across the releases; only the overlay's sticky look is changed,
    // on the main thread.
    runOnMain(this, [this] { m_overlay.setSticky(true); });
}

void HotkeyService::stopStickyRecording() {
    m_isStickyRecording = false;
    runOnMain(this, [this] { m_overlay.setSticky(false); });
}

void HotkeyService::playTone(double frequency) {
    if (!m_collab.playSequence) return;
    // A missing soundEnabled counts as enabled; a missing player silences every tone.
    if (m_collab.soundEnabled && !m_collab.soundEnabled()) return;
    m_collab.playSequence({Tone{frequency, kToneSeconds}});
}

void HotkeyService::beginRecordingFlow(bool translate) {
    debugLog("[Hotkey] PRESSED (translate=" + b(translate) + ")");
    // The start time is set at the key edge, before the queued sequence runs, so
    // isRecordingRunning is true at once and the duration counts from the press. runCommand may
    // overwrite m_recordingGivenAt afterwards.
    m_recordingStartTime = m_clock.now();
    m_recordingGivenAt = *m_recordingStartTime;
    QMetaObject::invokeMethod(
        this, [this, translate] { runStartSequence(translate); }, Qt::QueuedConnection);
}

// Everything the user sees or hears happens before the signal, which starts the recorder last.
void HotkeyService::runStartSequence(bool translate) {
    setIsTranslateMode(translate);
    debugLog("[Hotkey] Main queue: starting recording flow (translateMode=" + b(translate) + ")");
    m_appState.setIsRecording(true);
    if (m_collab.duck) m_collab.duck();
    playTone(kStartToneHz);
    m_overlay.show(OverlayState::recording);
    // The recorder starts within this call (a direct connection).
    emit recordingStartRequested(translate);
}

void HotkeyService::finalizeRecording(std::optional<double> endedAt) {
    // A release or stop with no recording started, for example after a hold that never reached the
    // threshold, does nothing.
    if (!m_recordingStartTime) {
        debugLog("[Hotkey] finalizeRecording: записи нет — пропуск");
        return;
    }
    const double now = m_clock.now();
    // The stop moment is kept within the recording. With start 5.0 and now 8.0, an endedAt of 4.0
    // becomes 5.0 (duration 0) and 9.0 becomes 8.0.
    if (endedAt) endedAt = std::clamp(*endedAt, *m_recordingStartTime, now);
    const double duration = endedAt.value_or(now) - *m_recordingStartTime;
    // The start time is cleared and the toggle state reset before the stop is queued, so a new
    // press can begin a recording at once. The toggle mode is captured now for the queued stop.
    m_recordingStartTime.reset();
    const bool toggleMode = isToggleMode();
    debugLog("[Hotkey] RELEASED (duration: " + QString::asprintf("%.1f", duration) +
             "s, translateMode=" + b(isTranslateMode()) + ", toggleMode=" + b(toggleMode) + ")");
    m_toggleState = ToggleState::idle;
    QMetaObject::invokeMethod(
        this,
        [this, duration, toggleMode, endedAt] { runStopSequence(duration, toggleMode, endedAt); },
        Qt::QueuedConnection);
}

void HotkeyService::runStopSequence(double duration, bool toggleMode,
                                    std::optional<double> endedAt) {
    m_appState.setIsRecording(false);
    m_appState.setRecordingDuration(0);
    if (m_collab.unduck) m_collab.unduck();
    // In hold mode a press shorter than minimumRecordingDuration is thrown away; in toggle mode
    // every recording is sent, however short.
    if (duration < minimumRecordingDuration && !toggleMode) {
        debugLog("[Hotkey] Too short, cancelling");
        setIsTranslateMode(false);
        emit recordingCancelRequested();
        return;
    }
    debugLog("[Hotkey] Stopping recording, sending to transcription");
    playTone(kStopToneHz);
    m_overlay.show(OverlayState::processing);
    emit recordingStopRequested(endedAt);
}

void HotkeyService::recordingEndedByRecorder() {
    ORMIL_ASSERT_MAIN_THREAD();
    // The recorder has already sent or discarded the file and reset the
    // shared state; only this service's own part of the recording is left.
    if (!m_recordingStartTime && !m_isStickyRecording && m_toggleState == ToggleState::idle) return;
    debugLog("[Hotkey] Recording ended by the recorder — state reset");
    m_recordingStartTime.reset();
    m_toggleState = ToggleState::idle;
    if (m_isStickyRecording) {
        m_isStickyRecording = false;
        m_overlay.setSticky(false);
    }
    if (m_collab.unduck) m_collab.unduck();
}

bool HotkeyService::recordingOrHeld() const {
    // A pending hold timer counts, so a command cannot start a second recording while a key press
    // is still waiting to become one.
    return isRecordingRunning() || (m_holdTimer && m_holdTimer->isActive());
}

bool HotkeyService::startsARecording(const DictationCommand& command) const {
    // A toggle starts exactly when nothing is running or held; other actions start only if they
    // are a start.
    return command.action == DictationCommand::Action::toggle
               ? !recordingOrHeld()
               : command.action == DictationCommand::Action::start;
}

bool HotkeyService::isLateStart(const DictationCommand& command) const {
    // Only a start with an issue time that was not started by this copy and is older than
    // lateStart is refused.
    return startsARecording(command) && !recordingOrHeld() && command.issuedAt &&
           !command.startedThisCopy && m_clock.now() - *command.issuedAt > lateStart;
}

void HotkeyService::runCommand(const DictationCommand& command) {
    ORMIL_ASSERT_MAIN_THREAD();
    const bool running = recordingOrHeld();
    debugLog("[Hotkey] Command " + command.option() + " (recording=" + b(running) + ")");
    const bool start = startsARecording(command);
    // Refuses a start while recording and a stop with nothing running, the only two mismatched
    // cases.
    if (start == running) {
        debugLog(running ? QStringLiteral("[Hotkey] Command ignored: already recording")
                         : QStringLiteral("[Hotkey] Command ignored: nothing is recording"));
        return;
    }
    // Never later than now: a moment ahead of this clock is taken as now.
    const std::optional<double> issuedAt =
        command.issuedAt ? std::optional(std::min(*command.issuedAt, m_clock.now())) : std::nullopt;
    // The age of the command. Issued at 10.0 and carried out at 10.4 gives late = 0.4 >
    // lateCommand, so the recording ends at 10.0; issued at 10.1 and carried out at 10.2 gives
    // 0.1, so it ends now.
    const double late = issuedAt ? m_clock.now() - *issuedAt : 0.0;
    if (start) {
        if (isLateStart(command)) {
            debugLog("[Hotkey] Command " + command.option() + " not carried out: issued " +
                     QString::asprintf("%.1f", late) + " s ago, a start is never carried out late");
            return;
        }
        // A toggle-mode key pressed next stops this recording.
        m_toggleState = ToggleState::recording;
        beginRecordingFlow(command.translate);
        // Replaces the press time that beginRecordingFlow just set with the command's issue time,
        // so the check of later stops below uses the issue time.
        if (issuedAt) m_recordingGivenAt = *issuedAt;
        return;
    }
    if (m_holdTimer && m_holdTimer->isActive()) {
        // Started by a key press not yet held long enough: a tap, nothing to stop.
        m_holdTimer->cancel();
        m_holdTimer.reset();
        return;
    }
    // A stop issued at 19.8 for a recording given at 20.0 belonged to no running recording and is
    // ignored.
    if (issuedAt && *issuedAt < m_recordingGivenAt) {
        debugLog("[Hotkey] Command " + command.option() + " ignored: issued " +
                 QString::asprintf("%.1f", m_recordingGivenAt - *issuedAt) +
                 " s before this recording began");
        return;
    }
    // Sticky mode is cleared first so the overlay drops its sticky look and later releases are no
    // longer ignored.
    if (m_isStickyRecording) stopStickyRecording();
    if (late > lateCommand)
        debugLog("[Hotkey] Command carried out " + QString::asprintf("%.1f", late) +
                 " s after it was issued: the recording ends at that moment");
    finalizeRecording(late > lateCommand ? issuedAt : std::nullopt);
}

void HotkeyService::onPasteLast() {
    debugLog("[Hotkey] Paste-last triggered");
    // The text is read when the delay expires, not at the press. The returned timer is not kept,
    // so nothing cancels it.
    m_clock.schedule(pasteLastDelay, this, [this] {
        const QString text = m_appState.lastTranscribedText();
        if (text.isEmpty()) return;
        if (m_access.isTrusted()) {
            if (m_collab.insertTextViaPasteboard) m_collab.insertTextViaPasteboard(text);
        } else {
            // Without accessibility trust nothing is pasted; the error goes to the shared state
            // instead.
            m_appState.setLastError(QStringLiteral("Accessibility permission required"));
        }
    });
}

// Capture

void HotkeyService::startRecordingHotkey() {
    ORMIL_ASSERT_MAIN_THREAD();
    // From here until completeRecording or a cancel, handleEvent sends every event to the capture.
    setIsRecordingHotkey(true);
    setIsRecordingTranslateHotkey(false);
    debugLog("[Hotkey] Recording mode ON (main) — waiting for key press");
    recreateEventTap();
}

void HotkeyService::startRecordingTranslateHotkey() {
    ORMIL_ASSERT_MAIN_THREAD();
    setIsRecordingTranslateHotkey(true);
    setIsRecordingHotkey(false);
    setIsRecordingPasteLastHotkey(false);
    debugLog("[Hotkey] Recording mode ON (translate) — waiting for key press");
    recreateEventTap();
}

void HotkeyService::startRecordingPasteLastHotkey() {
    ORMIL_ASSERT_MAIN_THREAD();
    setIsRecordingPasteLastHotkey(true);
    setIsRecordingHotkey(false);
    setIsRecordingTranslateHotkey(false);
    debugLog("[Hotkey] Recording mode ON (paste-last) — waiting for key press");
    recreateEventTap();
}

void HotkeyService::cancelRecordingHotkey() {
    ORMIL_ASSERT_MAIN_THREAD();
    setIsRecordingHotkey(false);
    setIsRecordingTranslateHotkey(false);
    setIsRecordingPasteLastHotkey(false);
    // Drops a modifier press the capture may still be waiting on, so it cannot complete after the
    // cancel.
    m_capture.cancelPendingModifier();
    debugLog("[Hotkey] Recording mode cancelled");
    recreateEventTap();
}

void HotkeyService::completeRecording(qint64 keyCode, bool isModifierOnly, quint64 modifiers) {
    // A second key that arrived before the first was saved finds capture
    // over; it must not become the dictation key.
    if (!isRecordingHotkey() && !isRecordingTranslateHotkey() && !isRecordingPasteLastHotkey())
        return;
    // Paste-last capture wins over translate, and translate over main. Each branch clears its
    // capture flag before calling its setter, so the tap rebuild inside it logs recording=false.
    const QString name = displayName(keyCode, modifiers, isModifierOnly);
    const Shortcut shortcut{keyCode, modifiers, isModifierOnly};
    if (isRecordingPasteLastHotkey()) {
        debugLog(HotkeyShortcutSettings::logLine("Recorded paste-last", shortcut) + " (" + name +
                 ")");
        setIsRecordingPasteLastHotkey(false);
        setPasteLastHotkey(keyCode, isModifierOnly, modifiers);
    } else if (isRecordingTranslateHotkey()) {
        debugLog(HotkeyShortcutSettings::logLine("Recorded translate", shortcut) + " (" + name +
                 ")");
        setIsRecordingTranslateHotkey(false);
        setTranslateHotkey(keyCode, isModifierOnly, modifiers);
    } else {
        debugLog(HotkeyShortcutSettings::logLine("Recorded main", shortcut) + " (" + name + ")");
        setIsRecordingHotkey(false);
        setHotkey(keyCode, isModifierOnly, modifiers);
    }
    // The menu is rebuilt after every capture; for paste-last this follows the setter's own
    // rebuild.
    if (m_collab.rebuildMenu) m_collab.rebuildMenu();
}
