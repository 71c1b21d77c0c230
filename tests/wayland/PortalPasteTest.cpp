// The paste on a Wayland desktop: the text on a clipboard any Wayland window
// can read without our having the focus, one Control+V through the desktop's
// remote-desktop portal, and the user's clipboard back afterwards. Runs in
// scripts/with-wayland-env (mutter with its portal: the user's answer to the
// remote-interaction dialog is driven like a keyboard).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDBusConnection>
#include <QGuiApplication>
#include <functional>
#include <memory>

#include "WaylandDesktop.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFrontmostApp.h"
#include "fakes/FakeNotifier.h"
#include "pipeline/KeyboardSimulator.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "platform/wayland/PortalKeySynthesizer.h"
#include "platform/x11/X11Pasteboard.h"
#include "support/TestSupport.h"

namespace {

// The paste stack of a GNOME session: the X11 clipboard of XWayland (mutter
// hands it to Wayland windows without the focus) and the portal's keys. The
// paste's own pauses run on a clock the test moves: the chord goes when the
// test says, and the selections come back only once the window has shown
// the text (how long the restore waits for a slow window is for the unit
// tests; here it would only race the window).
class PortalPasteOnGnome : public ::testing::Test {
protected:
    void SetUp() override {
        if (wltest::desktop() != "gnome") GTEST_SKIP() << "not in the headless GNOME desktop";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(field.waitFocused());
        // As the application sets it up on GNOME.
        paste.setSelectionsBridgedByDesktop(true);
    }
    // The pause before the chord is over, once mutter has taken the new
    // selections (its copy of the clipboard shows it), as the paste waits.
    void chord() {
        EXPECT_TRUE(testsupport::waitUntil([&] { return clipboard.textFetchCount() > 0; }))
            << "mutter did not read the clipboard";
        pasteClock.advance(KeyboardSimulator::kKeystrokeDelay);
    }
    // The paste's later steps run to their end (the restore included).
    bool over() {
        for (int step = 0; step < 100 && paste.isInserting(); ++step) {
            pasteClock.advance(KeyboardSimulator::kRestorePoll);
            testsupport::processEvents();
        }
        return !paste.isInserting();
    }
    PortalKeySynthesizer::Options options() {
        PortalKeySynthesizer::Options o;
        o.noticeTitle = [] { return QStringLiteral("Text is ready"); };
        o.noticeBody = [] { return QStringLiteral("press Ctrl+V"); };
        return o;
    }

    wltest::WaylandField field;
    X11Pasteboard clipboard;
    SettingsStore settings;
    FakeNotifier notifier;
    FakeFrontmostApp frontmost;
    PortalKeySynthesizer keys{settings, notifier, Clock::system(), options()};
    FakeClock pasteClock;
    KeyboardSimulator paste{clipboard, keys, frontmost, notifier, settings, pasteClock};
};

// What a failing case shows: what the window said when, the keys the user
// pressed, and this process's log (the paste's steps).
std::string story(const wltest::WaylandField& target) {
    return ("\nthe window said:\n" + target.history() + "keys pressed:\n" +
            wltest::keysPressed() + "the log:\n" + testsupport::debugLogText())
        .toStdString();
}

}  // namespace

TEST_F(PortalPasteOnGnome, PastedIntoTheWaylandFieldOnceTheUserAllowsItThenClipboardBack) {
    clipboard.setString("keep me");
    paste.insertText(QString::fromUtf8("Привет, Wayland "));
    chord();
    // The desktop's dialog takes the focus; the user allows remote interaction.
    ASSERT_TRUE(field.waitUnfocused()) << "no dialog" << story(field);
    ASSERT_TRUE(wltest::pressKeys({"answer-dialog"}));
    EXPECT_TRUE(field.waitText(QString::fromUtf8("Привет, Wayland ")))
        << field.text().toStdString() << story(field);
    EXPECT_TRUE(over());
    EXPECT_EQ(clipboard.string(), "keep me");

    // The session is kept: the next text goes without a dialog.
    const int focusIns = field.focusIns();
    paste.insertText("again");
    chord();
    EXPECT_TRUE(field.waitText(QString::fromUtf8("Привет, Wayland again")))
        << field.text().toStdString() << story(field);
    EXPECT_TRUE(over());
    EXPECT_EQ(clipboard.string(), "keep me");
    EXPECT_EQ(field.focusIns(), focusIns) << "the second paste showed a dialog";
    EXPECT_TRUE(notifier.notices.empty());
}

// GNOME does not tell which application a Wayland window belongs to:
// Control-V would be the control character U+0016 in a terminal. Shift+Insert
// with the text on the clipboard and PRIMARY lands in a terminal (which
// pastes PRIMARY) and in GTK and Qt fields (the clipboard) alike, and both
// selections come back.
TEST_F(PortalPasteOnGnome, AnUnknownApplicationGetsTheTextFromBothSelections) {
    X11Pasteboard primary{nullptr, nullptr, QClipboard::Selection};
    paste.setPrimarySelection(&primary);
    paste.setPasteBothIntoUnknownApps(true);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<wltest::WaylandField>()> start;
    };
    const Case cases[] = {
        {"VTE terminal", wltest::vteTerminal},
        {"GTK entry", wltest::gtkField},
        {"Qt field", [] { return std::make_unique<wltest::WaylandField>(); }},
    };
    bool asked = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<wltest::WaylandField> target = c.start();
        ASSERT_TRUE(target->waitFocused()) << story(*target);
        ASSERT_TRUE(wltest::takesKeys(*target)) << story(*target);
        clipboard.setString("keep me");
        primary.setString("keep my selection");
        const QString text = QString::fromUtf8("Привет, ") + c.name;
        paste.insertText(text);
        chord();
        if (!asked) {
            // The first paste asks the user.
            ASSERT_TRUE(target->waitUnfocused()) << "no dialog" << story(*target);
            ASSERT_TRUE(wltest::pressKeys({"answer-dialog"}));
            asked = true;
        }
        EXPECT_TRUE(target->waitText(text)) << target->text().toStdString() << story(*target);
        ASSERT_TRUE(over()) << story(*target);
        EXPECT_EQ(clipboard.string(), "keep me");
        EXPECT_EQ(primary.string(), "keep my selection");
    }
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[Paste] the desktop does not tell the focused application: Shift+Insert"));
}

TEST_F(PortalPasteOnGnome, RefusedDialogLeavesTheTextOnTheClipboardWithOneNotice) {
    clipboard.setString("keep me");
    paste.insertText("not pasted");
    chord();
    ASSERT_TRUE(field.waitUnfocused()) << "no dialog" << story(field);
    ASSERT_TRUE(wltest::pressKeys({"1"}));  // Escape: the user says no
    ASSERT_TRUE(testsupport::waitUntil([&] { return !paste.isInserting(); })) << story(field);
    EXPECT_EQ(clipboard.string(), "not pasted");
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].title, "Text is ready");
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[Paste] the desktop does not let Ormil press keys (the user did not allow it)"));

    // Not asked again in this run; the next text waits on the clipboard too.
    ASSERT_TRUE(field.waitFocused());
    paste.insertText("second");
    chord();
    ASSERT_TRUE(over());
    EXPECT_EQ(clipboard.string(), "second");
    EXPECT_TRUE(field.focused());
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(notifier.notices.size(), 1u);
}

TEST_F(PortalPasteOnGnome, MissingPortalLeavesTheTextOnTheClipboardWithOneNotice) {
    PortalKeySynthesizer::Options o = options();
    o.service = "org.ormil.test.NoPortalHere";
    PortalKeySynthesizer absent{settings, notifier, Clock::system(), o};
    KeyboardSimulator noKeys{clipboard, absent, frontmost, notifier, settings, Clock::system()};
    clipboard.setString("keep me");
    noKeys.insertText("dictated");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !noKeys.isInserting(); }));
    EXPECT_EQ(clipboard.string(), "dictated");
    EXPECT_EQ(notifier.notices.size(), 1u);
    EXPECT_TRUE(testsupport::debugLogText().contains("no remote-desktop portal"));
    EXPECT_EQ(absent.state(), PortalKeySynthesizer::State::refused);
}
