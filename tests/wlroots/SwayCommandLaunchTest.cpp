// A desktop's key bound to `ormil --start-dictation` pressed while no copy
// runs, on a headless sway: the launch starts Ormil in the tray without a
// window of its own, the Wayland field keeps the focus and gets the text;
// the next plain launch opens the window that start-up left.
#include <gtest/gtest.h>

#include "WlrootsDesktop.h"
#include "platform/SettingsStore.h"
#include "support/DevService.h"
#include "support/VirtualMic.h"
#include "x11/AppInput.h"

namespace {

const QString kScripted = QStringLiteral("Words for the focused field");

class SwayCommandLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wlroots::onSway()) GTEST_SKIP() << "not inside scripts/with-wayland-env sway";
        if (!testsupport::hasPulse()) GTEST_SKIP() << "no sound server";
        service.exportBases();
        const DevService::Tokens tokens =
            service.createSignedInAccount({{"email", "key@ormil.test"}, {"password", "pw"}});
        SettingsStore(SettingsStore::defaultFilePath())
            .setMany({{"hasSeenOnboarding", true},
                      {"ormil_auth_fallback_access_token", tokens.access},
                      {"ormil_auth_fallback_refresh_token", tokens.refresh}});
    }
    void TearDown() override {
        if (app) apptest::stop(*app);
    }

    DevService service;
    std::unique_ptr<QProcess> app;
};

TEST_F(SwayCommandLaunch, StartWithNoCopyRunningDictatesIntoTheFocusedFieldWithoutAWindow) {
    wlroots::Field field(QStringLiteral("org.ormil.field"));
    ASSERT_TRUE(field.waitFocused());
    ASSERT_TRUE(testsupport::waitUntil([] { return wlroots::focusedApp() == "org.ormil.field"; }));
    service.queue("/transcribe", apptest::transcript(kScripted));

    apptest::dictateWith(
        [&] {
            // The key's launch becomes the running copy.
            app = apptest::launch(QStringLiteral(ORMIL_BINARY_PATH), {"--start-dictation"});
            ASSERT_TRUE(app->waitForStarted());
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return apptest::runningPid() == app->processId(); }));
        },
        [&] {
            EXPECT_TRUE(field.focused());
            EXPECT_FALSE(wlroots::manages("Ormil"))
                << wlroots::swaymsg({"-t", "get_tree"}).toJson().toStdString();
            apptest::handOver("--stop-dictation");
        },
        VirtualMic::speech("testing one two three") + VirtualMic::silence(0.5));

    EXPECT_TRUE(field.waitText(kScripted + " ", 30000))
        << field.text().toStdString() << "\nthe application's log ends:\n"
        << apptest::logText().right(4000).toStdString();
    EXPECT_TRUE(field.focused());
    EXPECT_EQ(wlroots::focusedApp(), "org.ormil.field");
    EXPECT_FALSE(wlroots::manages("Ormil"))
        << wlroots::swaymsg({"-t", "get_tree"}).toJson().toStdString();
    EXPECT_EQ(service.requests("/transcribe").size(), 1);
    EXPECT_TRUE(apptest::logText().contains(
        "[App] Launched with a dictation command — no window until the next launch"));

    // The user starts Ormil from the menu: now its window opens.
    const auto plain = apptest::launch();
    ASSERT_TRUE(plain->waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return plain->state() == QProcess::NotRunning; }));
    EXPECT_EQ(plain->exitCode(), 0);
    EXPECT_TRUE(testsupport::waitUntil([] { return wlroots::managesTitled("Ormil"); }))
        << wlroots::swaymsg({"-t", "get_tree"}).toJson().toStdString();
}

}  // namespace
