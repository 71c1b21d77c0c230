/*
 * Tests of the overlay controller, driven through the fixture's fake clock, settings store and
 * model. Each test calls show, setSticky, ensureVisibleIfNeeded or updateAudioLevel, advances the
 * fake clock, then checks the model's state, panel visibility, animations, pending timers and
 * debug log lines. OverlayStateMachine turns hide-when-idle off before setup, so an idle panel
 * stays on screen. Tests built on OverlayFixture directly choose their settings and mostly call
 * setup themselves. The thread tests check that calls from a worker arrive in order, and that one
 * queued for a destroyed controller only logs.
 */
#include <QThread>
#include <QVariantAnimation>
#include <thread>

#include "overlay/OverlayFixture.h"
#include "support/TestSupport.h"

namespace {
class OverlayStateMachine : public OverlayFixture {
protected:
    // The setting is written before setup because setup already applies it: with the key absent,
    // setup leaves the panel hidden, as HideWhenIdleHidesThePanelAndStopsEverything shows.
    void SetUp() override {
        settings.set("overlayHideWhenIdle", false);
        controller->setup();
    }
    bool panelShown() const { return controller->panel()->isVisible(); }
};
}  // namespace

TEST_F(OverlayStateMachine, TransientStatesReturnToIdleAfterTheirDelay) {
    const std::pair<OverlayState, double> cases[] = {{OverlayState::success, 1.5},
                                                     {OverlayState::error, 2.0},
                                                     {OverlayState::processing, 180},
                                                     {OverlayState::postProcessing, 180}};
    // Cases share one controller and run in sequence; each must end at idle with no timer pending
    // so the next starts clean. Advancing 0.01 s short of the delay keeps the state, and 0.02 s
    // more crosses it: success shown at 0 is still success at 1.49 s and idle at 1.51 s.
    for (auto [state, delay] : cases) {
        SCOPED_TRACE(overlayStateName(state).toStdString());
        controller->show(state);
        EXPECT_EQ(controller->currentState(), state);
        clock.advance(delay - 0.01);
        EXPECT_EQ(model().state(), state);
        clock.advance(0.02);
        EXPECT_EQ(model().state(), OverlayState::idle);
        // Idle keeps the panel visible here only because hide-when-idle is off.
        EXPECT_TRUE(panelShown());
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
}

TEST_F(OverlayStateMachine, NewStateCancelsThePendingReturn) {
    controller->show(OverlayState::success);
    clock.advance(1.0);
    controller->show(OverlayState::recording);
    clock.advance(10);
    EXPECT_EQ(model().state(), OverlayState::recording);

    // A stale fallback of an earlier processing pill must not end a later recording.
    controller->show(OverlayState::processing);
    // Trace: processing at T, error at T+100 replaces it, and error's 2 s return reaches idle at
    // T+102. Recording then runs to T+302, past T+180 where the old processing fallback would have
    // fired, and must still be recording.
    clock.advance(100);
    controller->show(OverlayState::error);
    clock.advance(2.0);
    ASSERT_EQ(model().state(), OverlayState::idle);
    controller->show(OverlayState::recording);
    clock.advance(200);
    EXPECT_EQ(model().state(), OverlayState::recording);
}

TEST_F(OverlayStateMachine, MeterRunsOnlyWhileRecording) {
    controller->show(OverlayState::recording);
    EXPECT_TRUE(model().isWaveformRunning());
    for (OverlayState s : {OverlayState::processing, OverlayState::postProcessing,
                           OverlayState::success, OverlayState::error, OverlayState::idle}) {
        // Recording is shown again before every case so the meter is running each time the next
        // state is checked.
        controller->show(OverlayState::recording);
        controller->show(s);
        EXPECT_FALSE(model().isWaveformRunning()) << overlayStateName(s).toStdString();
    }
}

TEST_F(OverlayStateMachine, StickyKeptThroughProcessingClearedByEndStates) {
    struct Case {
        OverlayState end;
        bool hideWhenIdle;
    };
    const Case cases[] = {{OverlayState::success, false},
                          {OverlayState::error, false},
                          {OverlayState::idle, false},
                          {OverlayState::idle, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(overlayStateName(c.end).toStdString() + (c.hideWhenIdle ? " hiding" : ""));
        settings.set("overlayHideWhenIdle", c.hideWhenIdle);
        controller->show(OverlayState::recording);
        controller->setSticky(true);
        // The repeated recording show checks that showing recording again keeps the flag.
        controller->show(OverlayState::recording);
        EXPECT_TRUE(model().isSticky());
        controller->show(OverlayState::processing);
        EXPECT_TRUE(model().isSticky());
        controller->show(OverlayState::postProcessing);
        EXPECT_TRUE(model().isSticky());
        // The idle-with-hiding case checks that the flag is also cleared when idle hides the
        // panel.
        controller->show(c.end);
        EXPECT_FALSE(model().isSticky());
    }
}

TEST_F(OverlayFixture, HideWhenIdleHidesThePanelAndStopsEverything) {
    controller->setup();  // hide-when-idle absent: on
    EXPECT_FALSE(controller->panel()->isVisible());
    controller->show(OverlayState::processing);
    EXPECT_TRUE(controller->panel()->isVisible());
    controller->show(OverlayState::idle);
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_EQ(model().state(), OverlayState::idle);
    // Hiding at idle leaves no return timer or animation tick scheduled.
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_TRUE(
        testsupport::debugLogText().contains("[Overlay] Idle + hideWhenIdle -> panel hidden"));

    // The automatic return hides it as well.
    controller->show(OverlayState::success);
    // Success's 1.5 s automatic return reaches idle and so takes the hiding path too.
    clock.advance(1.5);
    EXPECT_FALSE(controller->panel()->isVisible());
    // Re-showing after windows change keeps an idle pill hidden.
    controller->ensureVisibleIfNeeded();
    EXPECT_FALSE(controller->panel()->isVisible());
}

TEST_F(OverlayFixture, DisabledOverlayOnlyHides) {
    // Setup runs with the key absent, so the pill starts hidden; turning hiding off lets the idle
    // show below make it visible.
    controller->setup();
    settings.set("overlayHideWhenIdle", false);
    controller->show(OverlayState::idle);
    ASSERT_TRUE(controller->panel()->isVisible());
    settings.set("overlayEnabled", false);
    // While disabled, show only hides: the model stays idle, the meter never starts and no return
    // timer is set.
    controller->show(OverlayState::recording);
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_EQ(model().state(), OverlayState::idle);
    EXPECT_FALSE(model().isWaveformRunning());
    EXPECT_EQ(clock.pendingTimers(), 0);
    controller->ensureVisibleIfNeeded();
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_TRUE(testsupport::debugLogText().contains("[Overlay] DISABLED — skipping"));
}

TEST_F(OverlayFixture, TurningTheOverlayOffMidRecordingStopsTheMeter) {
    controller->setup();
    controller->show(OverlayState::recording);
    ASSERT_TRUE(model().isWaveformRunning());
    settings.set("overlayEnabled", false);
    // Disabled, show stops the meter started by recording but neither moves the model to
    // processing nor schedules processing's 180 s fallback.
    controller->show(OverlayState::processing);
    EXPECT_FALSE(model().isWaveformRunning());
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(model().state(), OverlayState::recording);  // the model is left as it was
}

TEST_F(OverlayStateMachine, SpinnerAndPulseRunOnlyWhileTheirPillShows) {
    OverlayPanel* panel = controller->panel();
    // Sticky makes the pulse run alongside the processing spinner.
    controller->setSticky(true);
    controller->show(OverlayState::processing);
    EXPECT_TRUE(panel->isSpinning());
    EXPECT_TRUE(panel->isPulsing());
    // The spinner index advances with the fake clock, reaching 3 after 0.35 s.
    clock.advance(0.35);
    EXPECT_EQ(panel->look().spinnerIndex, 3);

    settings.set("overlayEnabled", false);
    controller->show(OverlayState::processing);  // hidden, state kept
    EXPECT_FALSE(panel->isSpinning());
    EXPECT_FALSE(panel->isPulsing());

    settings.set("overlayEnabled", true);
    controller->ensureVisibleIfNeeded();
    EXPECT_TRUE(panel->isSpinning());
    EXPECT_EQ(panel->look().spinnerIndex, 0);  // a pill back on screen starts afresh
    controller->show(OverlayState::success);
    EXPECT_FALSE(panel->isSpinning());
    EXPECT_FALSE(panel->isPulsing());     // success clears the flag
    EXPECT_EQ(clock.pendingTimers(), 1);  // only the return to idle
}

// The hands-free border breathes from 30 % to full strength and back, each
// 0.7 s way eased in and out on its own: it slows to a stop at both ends
// and stays near full strength about a quarter of the time.
TEST_F(OverlayStateMachine, HandsFreeBorderBreathesEasedEachWay) {
    OverlayPanel* panel = controller->panel();
    controller->setSticky(true);
    controller->show(OverlayState::recording);
    ASSERT_TRUE(panel->isPulsing());
    auto* pulse = panel->findChild<QVariantAnimation*>(QStringLiteral("pulse"));
    ASSERT_TRUE(pulse);
    // Seeks the panel's animation named "pulse" to a time and reads the border opacity the panel
    // derived from it.
    const auto opacityAt = [&](int ms) {
        pulse->setCurrentTime(ms);
        return panel->look().stickyBorderOpacity;
    };

    // The midpoint of each 0.7 s way sits halfway, 0.3 + 0.7 / 2 = 0.65. At 2100 ms = 3 × 700 the
    // opacity is back to full, so the 1.4 s cycle repeats.
    const std::pair<int, double> points[] = {
        {0, 0.3},     {175, 0.390}, {350, 0.65},  {525, 0.910}, {700, 1.0},
        {875, 0.910}, {1050, 0.65}, {1225, 0.390}, {1400, 0.3}, {2100, 1.0}};
    for (auto [ms, opacity] : points) EXPECT_NEAR(opacityAt(ms), opacity, 0.002) << ms << " ms";

    // At rest at both ends: 5 ms away it has hardly moved.
    for (int ms : {695, 705, 2095, 2105}) EXPECT_NEAR(opacityAt(ms), 1.0, 0.001) << ms << " ms";
    for (int ms : {1395, 1405}) EXPECT_NEAR(opacityAt(ms), 0.3, 0.001) << ms << " ms";

    int above = 0, samples = 0;
    // Samples every 5 ms over 4 s, 800 samples, and counts how many lie above 0.9.
    for (int ms = 0; ms < 4000; ms += 5, ++samples) above += opacityAt(ms) > 0.9;
    EXPECT_NEAR(double(above) / samples, 0.26, 0.02);
}

// A missing key and every non-boolean value, the string "false" and the number 0 alike, count as
// on; only a stored boolean false turns a toggle off. Each pass writes the same value to both
// keys.
TEST_F(OverlayFixture, TogglesCountAsOnUnlessAStoredBoolean) {
    const std::pair<QJsonValue, bool> cases[] = {{QJsonValue(QJsonValue::Undefined), true},
                                                 {true, true},
                                                 {false, false},
                                                 {"false", true},
                                                 {0, true}};
    for (const auto& [value, expected] : cases) {
        for (const char* key : {"overlayEnabled", "overlayHideWhenIdle"}) {
            if (value.isUndefined())
                settings.remove(key);
            else
                settings.set(key, value);
        }
        EXPECT_EQ(controller->isEnabled(), expected) << value.toVariant().toString().toStdString();
        EXPECT_EQ(controller->hideWhenIdle(), expected);
    }
}

TEST_F(OverlayFixture, CallsFromAnotherThreadKeepTheirOrder) {
    controller->setup();
    // The worker's calls are not on the main thread, so they are queued there. waitUntil keeps
    // processing events until the final processing state lands.
    std::thread worker([this] {
        controller->show(OverlayState::recording);
        controller->setSticky(true);
        controller->updateAudioLevel(0.5f);
        controller->show(OverlayState::processing);
    });
    worker.join();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return model().state() == OverlayState::processing; }));
    // The level arrived after the meter's reset, the flag survived processing.
    EXPECT_FLOAT_EQ(model().audioLevel(), 0.5f);
    EXPECT_TRUE(model().isSticky());
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[Overlay] show(recording) called, isEnabled=true, mainThread=false"));
}

TEST_F(OverlayFixture, QueuedShowForAGoneControllerOnlyLogs) {
    // The show from the worker is queued; resetting the controller before the queue runs leaves
    // the closure without its controller, and it only logs.
    std::thread worker([this] { controller->show(OverlayState::recording); });
    worker.join();
    controller.reset();
    ASSERT_TRUE(testsupport::waitUntil([] {
        return testsupport::debugLogText().contains(
            "[Overlay] ERROR: self is nil in work closure!");
    }));
}

TEST_F(OverlayFixture, ShowWritesItsLogLines) {
    controller->setup();
    controller->show(OverlayState::recording);
    const QString log = testsupport::debugLogText();
    // Only the presence of each line is checked, not the order in which they were written.
    for (const char* line :
         {"[Overlay] show(recording) called, isEnabled=true, mainThread=true",
          "[Overlay] work() executing for state=recording", "[Overlay] Calling startWaveform()",
          "[Waveform] startWaveform() called on main=true", "[Waveform] Timer scheduled"})
        EXPECT_TRUE(log.contains(line)) << line;
}

// The screens and the watch on outside presses are handed over: a
// controller that made its own would reach for the real display.
TEST_F(OverlayFixture, EachMissingCollaboratorIsNamed) {
    // Each case leaves out exactly one collaborator, and the constructor must throw
    // invalid_argument naming it.
    const auto screens = [] { return screenSpace({laptopScreen()}); };
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"screens",
         [&] { OverlayWindowController(settings, clock, {}, std::make_unique<FakeClickMonitor>()); }},
        {"clickMonitor", [&] { OverlayWindowController(settings, clock, screens, nullptr); }},
    };
    for (const auto& c : cases) {
        try {
            c.make();
            // Reached only if construction did not throw.
            ADD_FAILURE() << "made without " << c.name;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), std::string("OverlayWindowController needs ") + c.name);
        }
    }
}
