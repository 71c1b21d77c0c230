// What the application owns on the clipboard goes to the desktop's clipboard
// manager when the process ends without destroying the application: the
// manager keeps it after the owner is gone.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "ClipboardManagerPeer.h"
#include "platform/x11/X11Pasteboard.h"
#include "support/TestSupport.h"

TEST(ClipboardManagerHandOver, TheManagerKeepsWhatWeOwnedAndNothingElseIsAsked) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
    QClipboard* clipboard = QGuiApplication::clipboard();
    X11Pasteboard pasteboard;

    // No manager: nothing to hand to, said once in the log.
    pasteboard.setString("no one keeps this");
    ASSERT_TRUE(clipboard->ownsClipboard());
    EXPECT_FALSE(X11Pasteboard::handOverToClipboardManager(5000));
    EXPECT_TRUE(testsupport::debugLogText().contains("[Clipboard] No clipboard manager runs"));

    ClipboardManagerPeer manager;
    ASSERT_TRUE(manager.ready());
    const QString copied = QString::fromUtf8("kept by the manager — ünïcode");
    pasteboard.setString(copied);
    ASSERT_TRUE(clipboard->ownsClipboard());
    EXPECT_TRUE(X11Pasteboard::handOverToClipboardManager(10000));
    EXPECT_EQ(manager.handOvers(), 1);
    // The manager owns the clipboard now and serves the text.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !clipboard->ownsClipboard(); }));
    EXPECT_EQ(clipboard->text(), copied);

    // What another client owns is not ours to hand over.
    EXPECT_FALSE(X11Pasteboard::handOverToClipboardManager(5000));
    EXPECT_EQ(manager.handOvers(), 1);
}
