// The Clipboard page on the real X server: an entry's text is selected by
// dragging the real pointer over it and lands in PRIMARY, where another
// client reads it; Ctrl+C puts it on CLIPBOARD; a double click takes a word.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <optional>

#include "core/AppState.h"
#include "fakes/FakeClock.h"
#include "fakes/FakePasteboard.h"
#include "mainwindow/ClipboardSection.h"
#include "platform/NotificationCenter.h"
#include "platform/SettingsStore.h"
#include "records/ClipboardHistoryService.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"
#include "ui/RecordList.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Another X client asking for a selection's text, as a terminal pasting
// with the middle button does; the test's event loop runs meanwhile, so the
// page can answer.
class SelectionReader {
public:
    // Opens its own connection to the X server, as a separate client would. The 1×1 window is
    // never mapped and only receives the converted selection. It is created only when the
    // connection opened.
    SelectionReader() : m_dpy(XOpenDisplay(nullptr)) {
        if (m_dpy)
            m_window = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 1, 1, 0, 0, 0);
    }
    // Without a connection there is nothing to tear down. The window belongs to this connection,
    // so it goes before the connection closes.
    ~SelectionReader() {
        if (!m_dpy) return;
        XDestroyWindow(m_dpy, m_window);
        XCloseDisplay(m_dpy);
    }
    // Asks the owner of the named selection to convert it to UTF8_STRING into a property on this
    // window, waits for SelectionNotify, then reads and deletes that property. It returns nullopt
    // when no answer arrives within waitUntil's limit, when the owner refuses (property None), or
    // when the read fails.
    std::optional<QString> read(const char* selection) {
        const Atom property = XInternAtom(m_dpy, "ORMIL_TEST_SELECTION", False);
        XConvertSelection(m_dpy, XInternAtom(m_dpy, selection, False),
                          XInternAtom(m_dpy, "UTF8_STRING", False), property, m_window,
                          CurrentTime);
        // Without the flush the request could stay in Xlib's buffer, and the owner would never
        // hear of it.
        XFlush(m_dpy);
        XEvent event;
        // Polls instead of blocking in XNextEvent. waitUntil keeps this process's event loop
        // turning, and the page answering the request lives in this process.
        const bool answered = testsupport::waitUntil(
            [&] { return XCheckTypedWindowEvent(m_dpy, m_window, SelectionNotify, &event); });
        if (!answered || event.xselection.property == None) return std::nullopt;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so up to 4 MiB is read. Passing True deletes the
        // property, so a later read on the same window starts empty.
        if (XGetWindowProperty(m_dpy, m_window, property, 0, 1 << 20, True, AnyPropertyType,
                               &type, &format, &count, &after, &data) != Success)
            return std::nullopt;
        // count is taken as the byte length, which holds for 8-bit text.
        const QString text = QString::fromUtf8(reinterpret_cast<char*>(data), int(count));
        if (data) XFree(data);
        return text;
    }

private:
    Display* m_dpy;
    Window m_window = 0;
};

// A failed command is a non-fatal failure naming the whole command line, so the test goes on.
void xdotool(const QStringList& args) {
    int exitCode = -1;
    testsupport::runProgram("xdotool", args, &exitCode);
    EXPECT_EQ(exitCode, 0) << args.join(' ').toStdString();
}

// Gives "x y", which splits into two xdotool arguments; (52, 71) becomes "52 71".
QString at(const QPoint& global) {
    return QString("%1 %2").arg(global.x()).arg(global.y());
}

}  // namespace

class ClipboardSelectionOnX11 : public ::testing::Test {
protected:
    // xdotool drives the real X pointer, so the test runs only on an xcb display.
    void SetUp() override {
        if (!testsupport::hasDisplay()) GTEST_SKIP() << "no X display";
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "not on xcb";
        context.settings = &SettingsStore::shared();
        context.appState = &appState;
        context.notifications = &NotificationCenter::shared();
        context.pasteboard = &pasteboard;
        context.clock = &clock;
        context.clipboardHistory = &history;
        history.start();
        // Set after history.start(), so the service records it as its one entry; the row count
        // below checks this.
        pasteboard.setString(kEntry);
        clock.advance(1.0);
        page = std::make_unique<ClipboardSection>(context);
        page->resize(640, 400);
        page->move(40, 40);
        page->show();
        page->notifyAppeared();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        ASSERT_EQ(page->list()->model()->rowCount(), 1);
        // Lets layout settle before screenPoint measures character positions.
        testsupport::processEvents(50);
    }
    // Where on the screen the entry's character `offset` begins.
    QPoint screenPoint(int offset) {
        // Takes the first selectable part of row 0 and the rectangle of character [offset,
        // offset+1). It maps a point 1 px inside its left edge, at mid height, to screen
        // coordinates. Offset 13 of kEntry is the space after "notes", so a drag from 0 ends just
        // before it.
        RecordListView* view = page->list();
        for (const PlacedPart& part : view->placement(0).parts) {
            if (!part.part.selectable) continue;
            const QRect r = ListRows::rangeRects(part, offset, offset + 1).value(0);
            return view->viewport()->mapToGlobal(QPoint(r.left() + 1, r.center().y()));
        }
        ADD_FAILURE() << "no selectable text in the row";
        return {};
    }

    const QString kEntry = QStringLiteral("Meeting notes from Tuesday, room 4");
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(14, 30))};
    FakePasteboard pasteboard;
    AppState appState{SettingsStore::shared(), [](const QString&) { return TokenReadResult{}; }};
    MainWindowContext context;
    // Members are built in declaration order, so history gets an existing pasteboard and clock.
    // page comes last, so it is destroyed first, before the members its context points at.
    ClipboardHistoryService history{&pasteboard, clock};
    std::unique_ptr<ClipboardSection> page;
};

TEST_F(ClipboardSelectionOnX11, ADragSelectsTheEntrysTextIntoPrimaryAndCtrlCCopiesIt) {
    const QPoint from = screenPoint(0);
    const QPoint to = screenPoint(13);
    // The extra move sends motion while the button is held, as a real drag does. --sync waits
    // until the pointer has arrived.
    const QPoint midway = (from + to) / 2;
    xdotool(QString("mousemove --sync %1 mousedown 1 mousemove --sync %2 mousemove --sync %3 "
                    "mouseup 1")
                .arg(at(from), at(midway), at(to))
                .split(' '));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->list()->selectedText().isEmpty(); }));
    EXPECT_EQ(page->list()->selectedText(), "Meeting notes");
    // The drag selected; it did not expand the entry as a click would.
    EXPECT_FALSE(page->expandedIndex().has_value());
    testsupport::saveScreenshot(page.get(), "clipboard-text-selected");

    SelectionReader terminal;
    EXPECT_EQ(terminal.read("PRIMARY"), std::optional<QString>("Meeting notes"));

    // Each read issues a fresh conversion, so polling picks up the copy once it lands on
    // CLIPBOARD.
    xdotool({"key", "ctrl+c"});
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return terminal.read("CLIPBOARD") == std::optional<QString>("Meeting notes"); }));
}

TEST_F(ClipboardSelectionOnX11, ADoubleClickPutsTheWordIntoPrimary) {
    // Offset 21 is the 'e' of "Tuesday" (T sits at 19). Two clicks 40 ms apart form a double
    // click.
    xdotool(QString("mousemove --sync %1 click --repeat 2 --delay 40 1").arg(at(screenPoint(21))).split(' '));
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->list()->selectedText() == "Tuesday"; }))
        << page->list()->selectedText().toStdString();
    SelectionReader terminal;
    EXPECT_EQ(terminal.read("PRIMARY"), std::optional<QString>("Tuesday"));
}
