// The onboarding window's widgets over a fake recorder; screenshots of the
// three steps go to build/artifacts/.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "core/L10n.h"
#include "fakes/FakeAudioCapture.h"
#include "fakes/FakeClock.h"
#include "platform/SettingsStore.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"
#include "ui/Colors.h"
#include "windows/OnboardingView.h"

namespace {
class OnboardingViewTest : public ::testing::Test {
protected:
    // The store defaults to the fixture's settings. The status answer comes back at once, access
    // requests are never answered, and the probe records through fake recorders on the fake clock,
    // so it reads only when the test advances the clock.
    std::unique_ptr<OnboardingView> make(OnboardingModel::Status status,
                                         SettingsStore* store = nullptr) {
        OnboardingView::Collaborators c;
        c.model.settings = store ? store : &settings;
        c.model.microphoneStatus = [status](std::function<void(OnboardingModel::Status)> answer) {
            answer(status);
        };
        c.model.requestAccess = [](std::function<void(bool)>) {};
        c.model.makeProbe = [this](std::function<void(double)> onLevel) {
            MicProbe::Collaborators pc;
            pc.makeRecorder = recorders.factory();
            pc.clock = &clock;
            pc.directory = testsupport::root() + "/tmp";
            return std::make_unique<MicProbe>(std::move(onLevel), pc);
        };
        c.hotkeyName = [] { return QStringLiteral("Right ⌥ Option"); };
        c.openSoundSettings = [this] { ++soundSettingsOpened; };
        // The finish callback only counts; the view is shown so that isVisible() can be true for
        // its widgets.
        auto view = std::make_unique<OnboardingView>([this] { ++finishes; }, c);
        view->show();
        return view;
    }
    // Only visible labels and push buttons with exactly this text count, so hidden widgets of the
    // other steps do not match.
    static bool shows(QWidget* view, const QString& text) {
        for (QLabel* label : view->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text) return true;
        for (QPushButton* button : view->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == text) return true;
        return false;
    }

    SettingsStore settings;
    FakeClock clock;
    FakeAudioCaptureFactory recorders;
    int finishes = 0;
    int soundSettingsOpened = 0;
};
}  // namespace

namespace {
// How far a bar of the meter is drawn from the accent colour (0: lit).
int distanceFromLit(QWidget* meter, int bar) {
    const QImage image = meter->grab().toImage();
    // The meter is 24 bars with 3-pixel gaps, so a bar is (width - 69) / 24 wide; with width 309 a
    // bar is 10 wide and bar 11 is sampled at x = 11 * 13 + 5 = 148, scaled to the image's device
    // pixels, on the middle row.
    const double w = (meter->width() - 3.0 * 23) / 24;
    const QColor c = image.pixelColor(
        QPoint(int((bar * (w + 3) + w / 2) * image.devicePixelRatio()), image.height() / 2));
    const QColor lit = Colors::accent(meter->palette());
    // Summed RGB difference from the accent colour, from 0 (lit) up to 765.
    return qAbs(c.red() - lit.red()) + qAbs(c.green() - lit.green()) + qAbs(c.blue() - lit.blue());
}
}  // namespace

TEST_F(OnboardingViewTest, ThreeStepsWithTheMeterLitBySound) {
    auto view = make(OnboardingModel::authorized);
    // The window has a fixed size.
    EXPECT_EQ(view->size(), QSize(480, 420));
    EXPECT_TRUE(shows(view.get(), L10n::onboardingModeTitle()));
    EXPECT_TRUE(shows(view.get(), "Right ⌥ Option"));
    EXPECT_EQ(view->mainButton()->text(), L10n::onboardingNext());
    testsupport::saveScreenshot(view.get(), "onboarding-step0-mode");

    // Return is the main button.
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_EQ(view->model().step(), 1);
    EXPECT_TRUE(shows(view.get(), L10n::onboardingMicSubtitle()));
    EXPECT_TRUE(shows(view.get(), L10n::onboardingMicWaiting()));
    ASSERT_TRUE(recorders.last());
    // At -25 the level is 0.5, so bars 0 to 11 light, since i / 24 < 0.5 up to i = 11.
    recorders.last()->powers = {-25};  // level 0.5: twelve bars
    // One tick makes the probe take a reading.
    clock.advance(MicProbe::tickSeconds);
    EXPECT_TRUE(shows(view.get(), L10n::onboardingMicOk()));
    EXPECT_FALSE(shows(view.get(), L10n::onboardingMicWaiting()));
    auto* meter = view->findChild<QWidget*>(QStringLiteral("levelMeter"));
    ASSERT_TRUE(meter);
    // Waited for, because the bars fade in rather than switch.
    EXPECT_TRUE(testsupport::waitUntil([&] { return distanceFromLit(meter, 11) < 10; }));
    testsupport::saveScreenshot(view.get(), "onboarding-step1-meter");

    view->mainButton()->click();
    EXPECT_TRUE(shows(view.get(), L10n::onboardingWhereTitle()));
    EXPECT_EQ(view->mainButton()->text(), L10n::onboardingStart());
    // Leaving the microphone step stops its recorder.
    EXPECT_EQ(recorders.alive(), 0);
    testsupport::saveScreenshot(view.get(), "onboarding-step2-where");

    view->mainButton()->click();
    EXPECT_EQ(finishes, 1);
}

TEST_F(OnboardingViewTest, ModeCardsWriteTheSettingAndShowTheChoice) {
    auto view = make(OnboardingModel::authorized);
    const auto cards = view->findChildren<QAbstractButton*>();
    QAbstractButton* toggle = nullptr;
    // A mode card is a button that is not a push button, has a label and shows the toggle title;
    // if several match, the last one is taken.
    for (QAbstractButton* b : cards)
        if (!qobject_cast<QPushButton*>(b) && b->findChild<QLabel*>() &&
            shows(b, L10n::toggleRecord()))
            toggle = b;
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Clicking the card writes the recording mode as the string toggle.
    EXPECT_EQ(settings.string("recordingMode"), QString("toggle"));
    testsupport::saveScreenshot(view.get(), "onboarding-step0-toggle");
}

TEST_F(OnboardingViewTest, DeniedMicrophoneOffersTheSoundSettings) {
    auto view = make(OnboardingModel::denied);
    // The main button moves to the microphone step, where the denied status replaces the waiting
    // text.
    view->mainButton()->click();
    EXPECT_TRUE(shows(view.get(), L10n::onboardingMicDenied()));
    EXPECT_FALSE(shows(view.get(), L10n::onboardingMicWaiting()));
    QPushButton* open = nullptr;
    for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == L10n::onboardingMicOpenSettings()) open = b;
    ASSERT_NE(open, nullptr);
    open->click();
    EXPECT_EQ(soundSettingsOpened, 1);
    testsupport::saveScreenshot(view.get(), "onboarding-step1-denied");
}

TEST_F(OnboardingViewTest, SkipAndClosingStopTheProbe) {
    auto view = make(OnboardingModel::authorized);
    view->mainButton()->click();
    ASSERT_EQ(recorders.alive(), 1);
    // Closing stops the recorder but does not count as finishing.
    view->close();
    EXPECT_EQ(recorders.alive(), 0);
    EXPECT_EQ(finishes, 0) << "the close button does not finish";

    view = make(OnboardingModel::authorized);
    view->mainButton()->click();
    // Skip finishes once and stops the recorder.
    view->skipButton()->click();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(recorders.alive(), 0);
}

// A reading does not switch the bars at once: they fade to it, and end where
// the level puts them (bar i lit while i / 24 < level).
TEST_F(OnboardingViewTest, TheMeterFadesToEachReading) {
    auto view = make(OnboardingModel::authorized);
    view->mainButton()->click();
    auto* meter = view->findChild<QWidget*>(QStringLiteral("levelMeter"));
    ASSERT_TRUE(meter);
    ASSERT_TRUE(recorders.last());
    // Thresholds on the summed RGB difference: under 10 is lit, over 150 is dark.
    constexpr int lit = 10, dark = 150;

    recorders.last()->powers = {-25};  // level 0.5
    clock.advance(MicProbe::tickSeconds);
    // Right after the first reading, bar 0 is still far from lit.
    EXPECT_GT(distanceFromLit(meter, 0), dark) << "the bars jumped to the reading";
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return distanceFromLit(meter, 0) < lit && distanceFromLit(meter, 11) < lit;
    })) << "the bars never reached the reading";
    // Bar 12 stays dark at level 0.5, since 12 / 24 is not below 0.5.
    EXPECT_GT(distanceFromLit(meter, 12), dark);

    recorders.last()->powers = {-60};  // silence
    clock.advance(MicProbe::tickSeconds);
    // After silence, bar 0 is still lit on the first tick and goes out only over time.
    EXPECT_LT(distanceFromLit(meter, 0), lit) << "the bars dropped at once";
    EXPECT_TRUE(testsupport::waitUntil([&] { return distanceFromLit(meter, 0) > dark; }))
        << "the bars never went out";
}

// The interface language changed while the window is open (in Settings, or
// pulled from the account): every text of every step follows at once.
TEST_F(OnboardingViewTest, TextsFollowTheInterfaceLanguage) {
    SettingsStore& shared = SettingsStore::shared();
    // The view uses the shared store, the same store the L10n texts change with.
    auto view = make(OnboardingModel::authorized, &shared);
    using Text = QString (*)();
    const Text texts[] = {&L10n::onboardingModeTitle,
                          &L10n::onboardingModeSubtitle,
                          &L10n::pushToTalk,
                          &L10n::pushToTalkDesc,
                          &L10n::toggleRecord,
                          &L10n::toggleRecordDesc,
                          &L10n::currentHotkey,
                          &L10n::onboardingMicTitle,
                          &L10n::onboardingMicSubtitle,
                          &L10n::onboardingMicOk,
                          &L10n::onboardingMicWaiting,
                          &L10n::onboardingMicOpenSettings,
                          &L10n::onboardingWhereTitle,
                          &L10n::onboardingWhereSubtitle,
                          &L10n::onboardingWhereHint,
                          &L10n::onboardingSkip,
                          &L10n::onboardingNext};
    // Everything a label or button shows, including the buttons' accessible names and
    // descriptions.
    const auto shown = [&] {
        QStringList all;
        for (QLabel* label : view->findChildren<QLabel*>()) all << label->text();
        for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
            all << button->text() << button->accessibleName() << button->accessibleDescription();
        return all;
    };
    for (const char* language : {"ru", "de"}) {
        SCOPED_TRACE(language);
        QStringList before;
        // The texts in the current language, read before the switch.
        for (Text text : texts) before << text();
        shared.set("interfaceLanguage", QString::fromLatin1(language));
        // Read without processing events, so the view must follow the setting at once.
        const QStringList now = shown();
        for (qsizetype i = 0; i < before.size(); ++i) {
            const QString text = texts[i]();
            // Each text must really differ in the new language, or the check below would prove
            // nothing.
            ASSERT_NE(text, before[i]);
            EXPECT_TRUE(now.contains(text)) << text.toStdString() << " is not shown";
            EXPECT_FALSE(now.contains(before[i])) << before[i].toStdString() << " is still shown";
        }
        testsupport::saveScreenshot(view.get(), QStringLiteral("onboarding-step0-%1").arg(language));
    }
    // Two clicks reach the last step, whose main button must also be in German.
    view->mainButton()->click();
    view->mainButton()->click();
    EXPECT_EQ(view->mainButton()->text(), L10n::onboardingStart());
    testsupport::saveScreenshot(view.get(), "onboarding-step2-where-de");
}
