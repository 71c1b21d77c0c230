// What the application owns on the clipboard goes to the desktop's clipboard
// manager when the process ends without destroying the application: the
// manager keeps it after the owner is gone. It is asked once: afterwards the
// process owns no selection, so that Qt, as the application is destroyed,
// does not ask it again (and wait up to 5 s for an answer).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "ClipboardManagerPeer.h"
#include "platform/x11/X11Pasteboard.h"
#include "support/TestSupport.h"
// X11 headers last: their macros clash with Qt and gtest.
#include <X11/Xlib.h>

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

// The process owns the clipboard and the primary selection (a paste into a
// terminal of the xterm family puts both back). Whether the manager answers
// or not, it is asked once, and Qt is left believing it owns neither: it has
// nothing to ask the manager as the application goes. What the manager
// answered for is kept.
TEST(ClipboardManagerHandOver, AskedOnceAndQtOwnsNothingAfterwards) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
    const struct {
        const char* name;
        ClipboardManagerPeer::Answers answers;
        int timeoutMs;
    } cases[] = {
        {"answers", ClipboardManagerPeer::Answers::yes, 10000},
        {"never answers", ClipboardManagerPeer::Answers::never, 500},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardManagerPeer manager(c.answers);
        ASSERT_TRUE(manager.ready());
        X11Pasteboard pasteboard;
        X11Pasteboard primary(nullptr, nullptr, QClipboard::Selection);
        const QString copied = QStringLiteral("copied before the quit (%1)").arg(c.name);
        pasteboard.setString(copied);
        primary.setString("selected before the quit");
        ASSERT_TRUE(clipboard->ownsClipboard());
        ASSERT_TRUE(clipboard->ownsSelection());

        const bool yes = c.answers == ClipboardManagerPeer::Answers::yes;
        EXPECT_EQ(X11Pasteboard::handOverToClipboardManager(c.timeoutMs), yes);
        EXPECT_EQ(manager.asks(), 1);
        EXPECT_FALSE(clipboard->ownsClipboard());
        EXPECT_FALSE(clipboard->ownsSelection());
        if (yes) {
            EXPECT_EQ(manager.handOvers(), 1);
            EXPECT_EQ(clipboard->text(), copied);
        } else {
            EXPECT_TRUE(testsupport::debugLogText().contains(
                QStringLiteral("[Clipboard] The clipboard manager did not answer within %1 ms")
                    .arg(c.timeoutMs)));
        }
    }
}

// Another client takes the clipboard stamped with the very time of our
// claim: the server lets it (the time is not earlier than the selection's
// last change), and Qt disregards the notice, taking it for one older than
// its claim, so it goes on believing it owns the clipboard. The end of the
// run tells Qt, and leaves the other client its clipboard.
TEST(ClipboardManagerHandOver, QtLearnsOfAClaimItDisregardedAndTheClaimStands) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
    QClipboard* clipboard = QGuiApplication::clipboard();
    X11Pasteboard pasteboard;
    pasteboard.setString("ours until the other client's claim");
    ASSERT_TRUE(clipboard->ownsClipboard());

    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboardAtom = XInternAtom(other, "CLIPBOARD", False);
    const Atom property = XInternAtom(other, "ORMIL_TEST_CLAIM_TIME", False);
    // The time of our claim, as Qt serves it (TIMESTAMP).
    XConvertSelection(other, clipboardAtom, XInternAtom(other, "TIMESTAMP", False), property,
                      window, CurrentTime);
    XFlush(other);
    XEvent answer;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return XCheckTypedWindowEvent(other, window, SelectionNotify, &answer); }));
    ASSERT_EQ(answer.xselection.property, property);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(other, window, property, 0, 1, True, AnyPropertyType, &type,
                                 &format, &count, &after, &data),
              Success);
    ASSERT_TRUE(data && format == 32 && count == 1);
    const Time claimed = *reinterpret_cast<unsigned long*>(data);
    XFree(data);

    XSetSelectionOwner(other, clipboardAtom, window, claimed);
    XSync(other, False);
    ASSERT_EQ(XGetSelectionOwner(other, clipboardAtom), window);
    ASSERT_TRUE(clipboard->ownsClipboard());

    EXPECT_FALSE(X11Pasteboard::handOverToClipboardManager(5000));
    EXPECT_FALSE(clipboard->ownsClipboard());
    EXPECT_EQ(XGetSelectionOwner(other, clipboardAtom), window);
    XCloseDisplay(other);
}
