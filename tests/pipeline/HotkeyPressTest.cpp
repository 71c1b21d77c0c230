// Press handling: which key sequences start, stop, cancel, paste or open the
// editor, and what the start and stop sequences do.
#include <QJsonObject>
#include <optional>

#include "HotkeyTestFixture.h"
#include "support/TestSupport.h"

namespace {

using namespace KeyCodes;
// Raw key codes that the scenarios store as hotkeyKeyCode or translateKeyCode; the other key names
// come from KeyCodes.
constexpr qint64 T = 17, SPACE = 49;

using namespace keyscript;
using Cmd = DictationCommand::Action;

// One press scenario: settings written before the service is made live, the scripted steps, and
// the recorder and paste outcomes in order. translateMode is compared only when given. admin sets
// the app's administrator flag.
struct Scenario {
    const char* name;
    QJsonObject stored;
    std::vector<Step> steps;
    QStringList expected;  // start, stop, cancel, editor, paste ...
    std::optional<bool> translateMode = std::nullopt;
    bool admin = false;
};

// Lets gtest print a failing scenario by its name instead of dumping the struct's bytes.
void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

const QJsonObject kToggle{{"recordingMode", "toggle"}};
// Key code 54, set as a lone modifier key for translation. Several press scenarios and fixture
// tests press it as rightCommand.
const QJsonObject kTranslateRightCommand{{"translateKeyCode", 54}, {"translateIsModifier", true}};
// Takes a by value and inserts every key of b, so keys in b override those in a.
QJsonObject with(QJsonObject a, const QJsonObject& b) {
    for (auto it = b.begin(); it != b.end(); ++it) a.insert(it.key(), it.value());
    return a;
}
// Builds the three main-hotkey settings. The modifier mask goes in as a double, the number type
// QJsonValue stores.
QJsonObject mainKey(qint64 code, quint64 mods, bool modOnly) {
    return {
        {"hotkeyKeyCode", code}, {"hotkeyModifiers", double(mods)}, {"hotkeyIsModifier", modOnly}};
}

class HotkeyPress : public HotkeyFixture, public ::testing::WithParamInterface<Scenario> {
protected:
    // Keeps only start, stop, cancel, editor and paste entries, dropping the ducking and tone
    // entries that StartAndStopSequences checks.
    QStringList outcome() const {
        QStringList out;
        for (const QString& c : calls)
            if (c == "start" || c == "stop" || c == "cancel" || c == "editor" ||
                c.startsWith("paste "))
                out << c;
        return out;
    }
};

TEST_P(HotkeyPress, Sequence) {
    const Scenario& sc = GetParam();
    // Every stored setting of the row is written in before the service is made live.
    for (auto it = sc.stored.begin(); it != sc.stored.end(); ++it)
        settings.set(it.key(), it.value());
    appState.setIsAdmin(sc.admin);
    // Any paste in these scenarios must paste this text, hence the expected "paste last words".
    appState.setLastTranscribedText("last words");
    makeLive();
    run(sc.steps);
    advance(1.0);  // lets a pending paste or hold timer run out
    EXPECT_EQ(outcome(), sc.expected);
    // Rows that leave translateMode unset skip this check.
    if (sc.translateMode) {
        EXPECT_EQ(service->isTranslateMode(), *sc.translateMode);
    }
}

// Worked thresholds in the rows: a 0.4 s hold is cancelled and 0.6 s is sent. For an
// administrator, 0.1 s taps 0.2 s apart open the editor, taps 0.5 s apart do nothing, and a 0.7 s
// hold records. A third and fourth tap form a new pair, which opens the editor a second time. The
// name generator turns each Scenario name into the gtest test name, so names keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotkeyPress,
    ::testing::Values(
        // Hold mode
        Scenario{"hold_0_4s_is_cancelled", {}, {P(61), A(0.4), R(61)}, {"start", "cancel"}, false},
        Scenario{"hold_0_6s_is_sent", {}, {P(61), A(0.6), R(61)}, {"start", "stop"}, false},
        Scenario{"left_option_does_nothing", {}, {P(58), A(1), R(58)}, {}},
        // Left and right Option share a flag bit; the right key's own release
        // still ends the recording.
        Scenario{"right_option_released_while_left_held",
                 {},
                 {P(58), A(0.1), P(61), A(0.6), R(61), A(0.1), R(58)},
                 {"start", "stop"}},
        Scenario{"left_option_released_while_right_held",
                 {},
                 {P(61), P(58), A(0.6), R(58), A(0.6), R(61)},
                 {"start", "stop"}},
        Scenario{"caps_lock_as_hold_key_stops",
                 mainKey(capsLock, 0, true),
                 {P(capsLock), A(0.6), R(capsLock)},
                 {"start", "stop"}},
        Scenario{"auto_repeat_starts_once",
                 mainKey(SPACE, 0, false),
                 {P(SPACE), A(0.1), P(SPACE), P(SPACE), A(0.5), R(SPACE)},
                 {"start", "stop"}},
        Scenario{"regular_key_ignores_held_modifiers",
                 mainKey(SPACE, 0, false),
                 {P(leftControl), P(SPACE), A(0.6), R(SPACE), R(leftControl)},
                 {"start", "stop"}},
        Scenario{"combination_needs_its_modifiers",
                 mainKey(v, 0x40000, false),
                 {P(v), A(0.6), R(v), P(leftShift), P(v), A(0.6), R(v), R(leftShift)},
                 {}},
        Scenario{"combination_allows_extra_modifiers",
                 mainKey(v, 0x40000, false),
                 {P(rightControl), P(leftShift), P(v), A(0.6), R(v), R(leftShift), R(rightControl)},
                 {"start", "stop"}},
        // Toggle mode
        Scenario{"toggle_second_press_stops_even_when_short",
                 kToggle,
                 {P(61), R(61), A(0.2), P(61), R(61)},
                 {"start", "stop"}},
        Scenario{"toggle_other_key_stops",
                 with(kToggle, kTranslateRightCommand),
                 {P(61), R(61), A(1), P(54), R(54)},
                 {"start", "stop"},
                 false},
        Scenario{"toggle_has_no_sticky_and_no_admin_delay",
                 with(kToggle, kTranslateRightCommand),
                 {P(61), A(0.05), P(54), R(54), R(61)},
                 {"start", "stop"},
                 std::nullopt,
                 true},
        // Translate key
        Scenario{"translate_key_records_in_translate_mode",
                 kTranslateRightCommand,
                 {P(54), A(0.6), R(54)},
                 {"start", "stop"},
                 true},
        Scenario{"translate_unset_ignores_that_key", {}, {P(54), A(0.6), R(54)}, {}},
        Scenario{
            "translate_combination_without_modifier_is_the_main_key",
            with(mainKey(T, 0, false), {{"translateKeyCode", T}, {"translateModifiers", 0x80000}}),
            {P(T), A(0.6), R(T)},
            {"start", "stop"},
            false},
        Scenario{
            "translate_combination_with_modifier",
            with(mainKey(T, 0, false), {{"translateKeyCode", T}, {"translateModifiers", 0x80000}}),
            {P(leftOption), P(T), A(0.6), R(T), R(leftOption)},
            {"start", "stop"},
            true},
        Scenario{"translate_regular_key",
                 {{"translateKeyCode", T}, {"translateIsModifier", false}},
                 {P(T), A(0.6), R(T)},
                 {"start", "stop"},
                 true},
        // Sticky (hands-free): the recording keeps the starting key's mode.
        Scenario{"sticky_engaged_by_main_then_translate",
                 kTranslateRightCommand,
                 {P(61), A(0.3), P(54), A(0.3), R(54), R(61), A(1), P(61), R(61)},
                 {"start", "stop"},
                 false},
        Scenario{"sticky_engaged_by_translate_then_main",
                 kTranslateRightCommand,
                 {P(54), A(0.3), P(61), R(61), R(54), A(1), P(54), R(54)},
                 {"start", "stop"},
                 true},
        // Paste-last
        Scenario{"paste_last_with_extra_modifier",
                 {},
                 {P(leftControl), P(leftOption), P(rightShift), P(v), R(v)},
                 {"paste last words"}},
        Scenario{"paste_last_repeat_pastes_once",
                 {},
                 {P(leftControl), P(leftOption), P(v), P(v), P(v), R(v)},
                 {"paste last words"}},
        Scenario{"paste_last_without_modifiers_reaches_main_key",
                 mainKey(v, 0, false),
                 {P(v), A(0.6), R(v)},
                 {"start", "stop"}},
        Scenario{"paste_last_disabled",
                 {{"pasteLastKeyCode", -1}},
                 {P(leftControl), P(leftOption), P(v), R(v)},
                 {}},
        Scenario{
            "paste_last_lone_modifier",
            {{"pasteLastKeyCode", 62}, {"pasteLastModifiers", 0}, {"pasteLastIsModifier", true}},
            {P(rightControl), R(rightControl), P(rightControl), R(rightControl)},
            {"paste last words", "paste last words"}},
        // Commands from the command line: a start is the key's press, a stop
        // its release.
        Scenario{"command_start_then_stop",
                 {},
                 {C(Cmd::start), A(0.6), C(Cmd::stop)},
                 {"start", "stop"},
                 false},
        Scenario{"command_translation_starts_in_translate_mode",
                 {},
                 {C(Cmd::start, true), A(0.6), C(Cmd::stop, true)},
                 {"start", "stop"},
                 true},
        Scenario{"command_short_recording_is_cancelled",
                 {},
                 {C(Cmd::start), A(0.2), C(Cmd::stop)},
                 {"start", "cancel"}},
        Scenario{"command_second_start_and_stray_stop_are_ignored",
                 {},
                 {C(Cmd::stop), C(Cmd::start), A(0.3), C(Cmd::start, true), A(0.3), C(Cmd::stop),
                  C(Cmd::stop)},
                 {"start", "stop"},
                 false},
        Scenario{"command_toggle_starts_then_stops",
                 {},
                 {C(Cmd::toggle, true), A(1), C(Cmd::toggle), A(1), C(Cmd::toggle)},
                 {"start", "stop", "start"}},
        Scenario{"command_start_then_key_press_in_toggle_mode_stops",
                 kToggle,
                 {C(Cmd::start), A(1), P(61), R(61), A(1), P(61), R(61)},
                 {"start", "stop", "start"}},
        Scenario{"command_stop_ends_a_held_key_recording",
                 {},
                 {P(61), A(1), C(Cmd::stop), A(0.5), R(61)},
                 {"start", "stop"}},
        Scenario{"command_stop_ends_a_sticky_recording",
                 kTranslateRightCommand,
                 {P(61), A(0.3), P(54), A(0.3), R(54), R(61), A(1), C(Cmd::stop)},
                 {"start", "stop"}},
        Scenario{"command_start_has_no_admin_delay",
                 {},
                 {C(Cmd::start), A(0.05), C(Cmd::toggle)},
                 {"start", "cancel"},
                 std::nullopt,
                 true},
        // Administrator: a short tap records nothing, two open the editor.
        Scenario{"admin_tap_records_nothing", {}, {P(61), A(0.1), R(61)}, {}, std::nullopt, true},
        Scenario{"admin_double_tap_opens_editor",
                 {},
                 {P(61), A(0.1), R(61), A(0.2), P(61), A(0.1), R(61)},
                 {"editor"},
                 std::nullopt,
                 true},
        Scenario{"admin_third_tap_starts_a_new_pair",
                 {},
                 {P(61), A(0.1), R(61), A(0.2), P(61), A(0.1), R(61), A(0.05), P(61), A(0.1), R(61),
                  A(0.05), P(61), A(0.1), R(61)},
                 {"editor", "editor"},
                 std::nullopt,
                 true},
        Scenario{"admin_taps_too_far_apart",
                 {},
                 {P(61), A(0.1), R(61), A(0.5), P(61), A(0.1), R(61)},
                 {},
                 std::nullopt,
                 true},
        Scenario{"admin_hold_records_after_the_threshold",
                 {},
                 {P(61), A(0.7), R(61)},
                 {"start", "stop"},
                 false,
                 true},
        Scenario{"admin_translate_key_starts_at_once",
                 kTranslateRightCommand,
                 {P(54), A(0.1), R(54)},
                 {"start", "cancel"},
                 false,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// The start and stop sequences in order, with tones, ducking, overlay and the
// shared state.
TEST_F(HotkeyFixture, StartAndStopSequences) {
    // heldFor is how long rightOption stays down. calls and overlay are the full expected
    // sequences, tones and ducking included.
    struct Case {
        const char* name;
        double heldFor;
        bool sound;
        QStringList calls;
        std::vector<OverlayState> overlay;
    };
    // Ducking comes before the start and ends before the stop or cancel. The 880 tone marks the
    // start and the 440 tone the stop. A cancel plays no stop tone and never shows processing.
    // With sound off both tones go and nothing else changes.
    const Case cases[] = {
        {"sent",
         0.6,
         true,
         {"duck", "tone 880", "start", "unduck", "tone 440", "stop"},
         {OverlayState::recording, OverlayState::processing}},
        {"cancelled",
         0.4,
         true,
         {"duck", "tone 880", "start", "unduck", "cancel"},
         {OverlayState::recording}},
        {"silent",
         0.6,
         false,
         {"duck", "start", "unduck", "stop"},
         {OverlayState::recording, OverlayState::processing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records are cleared and the service is made live anew for each row, so rows share no
        // state.
        calls.clear();
        overlay.states.clear();
        soundEnabled = c.sound;
        makeLive();
        press(rightOption);
        // The shared recording flag is already set at the press, before any time passes.
        EXPECT_TRUE(appState.isRecording());
        advance(c.heldFor);
        release(rightOption);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(overlay.states, c.overlay);
        EXPECT_FALSE(appState.isRecording());
        // Both the app state and the service agree that nothing is recording after the release.
        EXPECT_FALSE(service->isRecordingRunning());
    }
}

TEST_F(HotkeyFixture, StickyShowsOnTheOverlayAndIgnoresReleases) {
    settings.set("translateKeyCode", 54);
    settings.set("translateIsModifier", true);
    makeLive();
    press(rightOption);
    // Pressing the translate key while the main key is held turns on sticky recording, which the
    // overlay shows at once.
    press(rightCommand);
    EXPECT_TRUE(overlay.sticky);
    EXPECT_TRUE(service->isStickyRecording());
    release(rightCommand);
    release(rightOption);
    // Both releases were ignored, so the recorder has seen only the start.
    EXPECT_EQ(recorderCalls(), QStringList{"start"});
    advance(2);
    // A fresh press of the translate key is the stop tap: sticky ends on the overlay and the
    // recorder gets its stop.
    press(rightCommand);
    EXPECT_FALSE(overlay.sticky);
    EXPECT_EQ(recorderCalls(), (QStringList{"start", "stop"}));
    release(rightCommand);
    const QString log = testsupport::debugLogText();
    // The log must show the two ignored releases, the stop tap, and a later finalize that found no
    // recording and skipped. The release after the stop is the one that produces that skip.
    EXPECT_EQ(log.count("[Hotkey] RELEASED игнорируется (залипание активно)"), 2);
    EXPECT_TRUE(log.contains("[Hotkey] STICKY: стоп-тап -> завершаю запись"));
    EXPECT_TRUE(log.contains("[Hotkey] finalizeRecording: записи нет — пропуск"));
}

// The recorder ends a recording at its length cap by itself: the service
// forgets it, so the key-up neither stops it again nor shows processing.
TEST_F(HotkeyFixture, RecordingEndedByRecorderNeedsNoSecondStop) {
    struct Case {
        const char* name;
        bool toggle;
        bool sticky;
    };
    // Hold, toggle and sticky each reach the moment the recorder ends the recording on its own
    // while the keys are still in their started state.
    for (const Case& c :
         {Case{"hold", false, false}, Case{"toggle", true, false}, Case{"sticky", false, true}}) {
        SCOPED_TRACE(c.name);
        calls.clear();
        overlay.states.clear();
        // Toggle mode is undone by removing recordingMode at the end of the row.
        if (c.toggle) setToggleMode();
        settings.set("translateKeyCode", 54);
        settings.set("translateIsModifier", true);
        makeLive();
        press(rightOption);
        if (c.sticky) press(rightCommand);
        // In toggle mode the key comes up right after the press, and the recording carries on
        // without it.
        if (c.toggle) release(rightOption);
        advance(1500);
        // Cleared so that only what the recorder-ended notice causes is seen, which is a single
        // unduck.
        calls.clear();
        // Called directly, in place of the recorder hitting its length cap.
        service->recordingEndedByRecorder();
        EXPECT_EQ(calls, QStringList{"unduck"});
        EXPECT_FALSE(overlay.sticky);
        if (c.sticky) release(rightCommand);
        if (!c.toggle) release(rightOption);
        // calls was cleared after the start, so an empty list means the key-ups sent no stop or
        // cancel.
        EXPECT_EQ(recorderCalls(), QStringList{});
        // overlay.states was cleared only at the start of the row, so processing was never shown.
        EXPECT_EQ(overlay.states, std::vector<OverlayState>{OverlayState::recording});
        // The next press is a new recording.
        hold(rightOption, 0.6);
        // In toggle mode the first hold starts and a second short tap stops, which gives the same
        // start and stop pair as the hold cases.
        if (c.toggle) hold(rightOption, 0.1);
        EXPECT_EQ(recorderCalls(), (QStringList{"start", "stop"}));
        settings.remove("recordingMode");
    }
}

TEST_F(HotkeyFixture, PasteLastNeedsTextAndTrust) {
    makeLive();
    auto pasteLast = [&] {
        for (qint64 k : {leftControl, leftOption, v}) press(k);
        for (qint64 k : {v, leftOption, leftControl}) release(k);
    };
    // No text has been transcribed in this test yet, so nothing may be pasted.
    pasteLast();
    advance(0.19);
    EXPECT_TRUE(calls.isEmpty());
    // Checked at 0.19 s and again at 0.21 s, so a paste delayed by up to about 0.2 s would already
    // have shown up by the second check.
    advance(0.02);
    EXPECT_TRUE(calls.isEmpty()) << "nothing transcribed yet";

    appState.setLastTranscribedText("hello");
    // With text present but accessibility not trusted, the paste is refused and reported through
    // lastError.
    access.trusted = false;
    pasteLast();
    advance(0.3);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(appState.lastError(), std::optional<QString>("Accessibility permission required"));

    access.trusted = true;
    pasteLast();
    advance(0.3);
    EXPECT_EQ(calls, QStringList{"paste hello"});
}

// The recorder learns from the start itself which key started the dictation,
// and the mode does not leak into the next one.
TEST_F(HotkeyFixture, StartCarriesWhichKeyStartedTheDictation) {
    settings.set("translateKeyCode", 54);
    settings.set("translateIsModifier", true);
    makeLive();
    // A 0.6 s hold of the translate key, then after a 0.5 s gap a 0.6 s hold of the main key.
    // startFlags logs each start's translate flag, giving true then false.
    hold(54, 0.6);
    advance(0.5);
    hold(61, 0.6);
    EXPECT_EQ(recorderCalls(), (QStringList{"start", "stop", "start", "stop"}));
    EXPECT_EQ(startFlags, (std::vector<bool>{true, false}));
    // The translate mode of the first dictation is not left on after the second.
    EXPECT_FALSE(service->isTranslateMode());
}

}  // namespace

// A stop or a toggle carried out well after the launch issued it (the main
// thread was busy) ends the recording at that moment: the recorder is told
// it, and the length the cancel rule sees is the one up to it. A command
// carried out on time ends it as it is carried out.
TEST_F(HotkeyFixture, ALateStopEndsTheRecordingAtItsMoment) {
    struct Case {
        const char* name;
        DictationCommand::Action stop;
        double issuedBefore;  // seconds before it is carried out
        std::optional<double> endedAfter;  // seconds after the start, as the recorder hears it
        const char* outcome;
    };
    // Each stop is carried out 3.0 s after the start. Issued 2.0 s earlier, it ends the recording
    // at 3.0 − 2.0 = 1.0 s, which is long enough to be sent. Issued 2.9 s earlier, the recording
    // is cut to 0.1 s and so cancelled. Issued 0.05 s earlier counts as on time, and the signal
    // carries no moment.
    const Case cases[] = {
        {"stop issued 2 s earlier", DictationCommand::Action::stop, 2.0, 1.0, "stop"},
        {"toggle issued 2 s earlier", DictationCommand::Action::toggle, 2.0, 1.0, "stop"},
        {"stop on time", DictationCommand::Action::stop, 0.05, std::nullopt, "stop"},
        {"stop issued right after the start", DictationCommand::Action::stop, 2.9, 0.1, "cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // make() rebuilds the service for each row. The connect that follows attaches to the new
        // one.
        make();
        calls.clear();
        std::vector<std::optional<double>> stops;
        // Collects the moment each stop request carries, or nullopt when it ends the recording as
        // it is carried out.
        QObject::connect(service.get(), &HotkeyService::recordingStopRequested,
                         [&](std::optional<double> endedAt) { stops.push_back(endedAt); });
        service->runCommand({DictationCommand::Action::start});
        settle();
        const double startedAt = clock.now();
        advance(3.0);
        DictationCommand stop{c.stop};
        // Puts the issue moment back on the fake clock by issuedBefore seconds.
        stop.issuedAt = clock.now() - c.issuedBefore;
        service->runCommand(stop);
        settle();
        EXPECT_EQ(recorderCalls(), (QStringList{"start", c.outcome}));
        // A cancel sends no stop request, so rows ending in a cancel stop here.
        if (QString(c.outcome) != "stop") continue;
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0].has_value(), c.endedAfter.has_value());
        if (c.endedAfter && stops[0]) {
            // Compared against the start moment, so the value is the recording's length as the
            // recorder hears it.
            EXPECT_DOUBLE_EQ(*stops[0] - startedAt, *c.endedAfter);
        }
    }
}

// A start carried out late never turns the microphone on, by a start or by a
// toggle that finds nothing recording; a toggle that finds a recording still
// stops it however late. A stop issued before the recording's start was
// given was meant for no recording (or an earlier one): it neither ends nor
// cuts this one.
TEST_F(HotkeyFixture, ALateStartIsNotCarriedOutAndAnEarlierStopNeverEndsTheRecording) {
    using Action = DictationCommand::Action;
    // issuedBefore below zero leaves issuedAt unset. after is skipped for the first step.
    // startedThisCopy marks a command that launched this copy of the program.
    struct Step {
        Action action;
        double issuedBefore;  // seconds before it is carried out; < 0: no moment given
        double after = 1.0;   // seconds after the step before
        bool startedThisCopy = false;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QStringList recorder;
        const char* logged;
    };
    // Starts 2.9 s late are carried out and 3.5 s late are not, so the limit lies between them.
    // The copy row's start is 6 s late but still runs, and its stop comes 1 s later and was issued
    // 0.5 s after the start's key, so it ends the recording. In the last row the stop was issued
    // at start time − 3 s, which is before the start was issued at −2 s, so it is ignored.
    const Case cases[] = {
        {"start on time", {{Action::start, 2.9}}, {"start"}, nullptr},
        {"start with no moment", {{Action::start, -1}}, {"start"}, nullptr},
        {"start 3.5 s late", {{Action::start, 3.5}}, {}, "a start is never carried out late"},
        // The copy's own start-up is what the key asked for; a stop issued
        // while it started comes after that key and ends the recording.
        {"start of the launch that became the copy, 6 s after its key",
         {{Action::start, 6, 0, true}, {Action::stop, 5.5}},
         {"start", "cancel"},
         nullptr},
        {"toggle that would start, 12 s late",
         {{Action::toggle, 12}},
         {},
         "a start is never carried out late"},
        {"toggle that finds a recording, 40 s late",
         {{Action::start, 0}, {Action::toggle, 40, 41}},
         {"start", "stop"},
         nullptr},
        {"stop issued an hour before the start",
         {{Action::start, 0}, {Action::stop, 3600}},
         {"start"},
         "s before this recording began"},
        {"stop issued before a late start was given",
         {{Action::start, 2}, {Action::stop, 4}},
         {"start"},
         "s before this recording began"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        calls.clear();
        // Only log text written from here on is searched, so earlier rows cannot satisfy this
        // row's check.
        const qsizetype logFrom = testsupport::debugLogText().size();
        for (const Step& s : c.steps) {
            // No time passes before the first step; after that each step waits its own after
            // seconds.
            if (&s != &c.steps.front()) advance(s.after);
            DictationCommand command{s.action};
            if (s.issuedBefore >= 0) command.issuedAt = clock.now() - s.issuedBefore;
            command.startedThisCopy = s.startedThisCopy;
            if (&s == &c.steps.front()) {
                // For the first command, isLateStart must be true exactly in the rows where the
                // recorder never starts.
                EXPECT_EQ(service->isLateStart(command), c.recorder.isEmpty());
            }
            service->runCommand(command);
            settle();
        }
        EXPECT_EQ(recorderCalls(), c.recorder);
        const QString log = testsupport::debugLogText().mid(logFrom);
        // Rows with no log line to check leave logged null and skip this.
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        }
    }
}
