#include "platform/x11/X11Pasteboard.h"

#include <qpa/qplatformnativeinterface.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <cstring>
#include <functional>
#include <thread>

// X11 headers last: their macros clash with Qt.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#undef Bool
#undef Status
#undef None
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include "platform/DebugLog.h"
#include "platform/Threading.h"

namespace {

// Formats that describe the selection protocol rather than the contents.
bool isProtocolTarget(const QString& format) {
    static const QStringList targets{"TARGETS",        "MULTIPLE", "TIMESTAMP",
                                     "SAVE_TARGETS",   "DELETE",   "INSERT_SELECTION",
                                     "INSERT_PROPERTY"};
    return targets.contains(format);
}

// Contents we put: counts how often a reader asked for a text format, which
// tells the paste that the target has taken its text.
class CountingMimeData : public QMimeData {
public:
    int textFetches = 0;
    // Our own reads (snapshots, string()) are not the target's.
    bool counting = true;

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        if (counting && Pasteboard::isTextFormat(format))
            ++const_cast<CountingMimeData*>(this)->textFetches;
        return QMimeData::retrieveData(format, type);
    }
};

// Suspends the fetch count of our contents for one read of our own.
class OwnRead {
public:
    explicit OwnRead(QMimeData* ours) : m_ours(static_cast<CountingMimeData*>(ours)) {
        if (m_ours) m_ours->counting = false;
    }
    ~OwnRead() {
        if (m_ours) m_ours->counting = true;
    }

private:
    QPointer<CountingMimeData> m_ours;
};

Display* qtDisplay() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Whether the owner of a foreign selection lists UTF8_STRING among its
// targets (Qt hands the list over as the 32-bit atoms of the wire). Our own
// contents list no targets.
bool offersUtf8String(const QMimeData& data) {
    static const unsigned long utf8String = [] {
        Display* dpy = qtDisplay();
        return dpy ? XInternAtom(dpy, "UTF8_STRING", True) : 0;
    }();
    if (!utf8String) return false;
    const QByteArray targets = data.data(QStringLiteral("TARGETS"));
    for (qsizetype at = 0; at + 4 <= targets.size(); at += 4) {
        quint32 atom = 0;
        std::memcpy(&atom, targets.constData() + at, 4);
        if (atom == utf8String) return true;
    }
    return false;
}

// The X server's time now (one round trip); 0 off xcb.
quint32 serverTime() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!native || !screen) return 0;
    return quint32(quintptr(native->nativeResourceForScreen("gettimestamp", screen)));
}

// Qt claims a selection with the time of the last X event it handled. When
// another client took the selection since, with a later time, and Qt has not
// handled that change's notice yet (a copy in another window just before the
// dictation is put: Ormil sees the user's keys on connections of its own),
// the server refuses the claim and a paste would put the other client's
// contents. Setting Qt's clock to the server's time now (one round trip)
// makes our claim the latest.
void takeServerTime() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    const quint32 now = serverTime();
    if (!now) return;
    // Handed out under a generic type; its own takes the time (xcb_timestamp_t).
    using SetTime = void (*)(QScreen*, quint32);
    const auto setTime = reinterpret_cast<SetTime>(
        reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen("setapptime")));
    if (setTime) setTime(screen, now);
}

// Runs what the event loop would, for the end of the run (the loop has
// ended): the X events Qt reads and what workers hand to the main thread;
// no input, timers or other sockets. Until `done` or the deadline.
void serveUntil(const std::function<bool()>& done, const QDeadlineTimer& deadline) {
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::X11ExcludeTimers);
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool believesItOwns(const QClipboard& clipboard, QClipboard::Mode mode) {
    return mode == QClipboard::Selection ? clipboard.ownsSelection() : clipboard.ownsClipboard();
}

// Qt, as the application is destroyed, asks the clipboard manager to keep
// every selection it believes it owns, and waits up to 5 s for the answer.
// Once the process has handed its clipboard over itself, that would be a
// second ask, and a long wait for a manager that does not answer: the
// process gives up what it still owns, and Qt is made to know what another
// client took.
void letGoOfSelections(Display* dpy) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const xcb_setup_t* setup = xcb_get_setup(XGetXCBConnection(dpy));
    auto ours = [setup](Window window) {
        return (window & ~Window(setup->resource_id_mask)) == setup->resource_id_base;
    };
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (!believesItOwns(*clipboard, mode)) continue;
        const Atom selection =
            mode == QClipboard::Selection ? XA_PRIMARY : XInternAtom(dpy, "CLIPBOARD", False);
        const Window owner = XGetSelectionOwner(dpy, selection);
        if (owner != 0 && !ours(owner)) {
            // Another client took it (a manager keeping what we handed over)
            // and Qt has not heard yet, or took the notice for one older than
            // its claim. A notice of our own, stamped with the server's time,
            // tells it; the window it comes to does not matter to Qt.
            const Window window =
                XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
            XEvent notice{};
            notice.xselectionclear.type = SelectionClear;
            notice.xselectionclear.display = dpy;
            notice.xselectionclear.window = window;
            notice.xselectionclear.selection = selection;
            notice.xselectionclear.time = serverTime();
            XSendEvent(dpy, window, False, NoEventMask, &notice);
            XFlush(dpy);
            serveUntil([&] { return !believesItOwns(*clipboard, mode); }, QDeadlineTimer(500));
            XDestroyWindow(dpy, window);
            XFlush(dpy);
            continue;
        }
        // Given to no owner by another client: Qt only gives up what it
        // holds, so it takes the selection back first (no one else's
        // contents are lost), at the server's time, which the server honours.
        if (owner == 0) {
            takeServerTime();
            clipboard->setMimeData(new QMimeData, mode);
        }
        clipboard->clear(mode);
    }
}

// Sees the clipboard manager's answer to our SAVE_TARGETS request among the
// events Qt reads: a SelectionNotify to the requestor window.
class SaveTargetsAnswer : public QAbstractNativeEventFilter {
public:
    explicit SaveTargetsAnswer(unsigned long requestor) : m_requestor(requestor) {}
    bool answered = false;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
        const auto* notify = static_cast<const xcb_selection_notify_event_t*>(message);
        if (notify->requestor != m_requestor) return false;
        answered = true;
        return true;
    }

private:
    unsigned long m_requestor;
};

// Asks the clipboard manager to keep the CLIPBOARD we own (SAVE_TARGETS) and
// serves its reads until it answers, at most timeoutMs. Whether it answered.
bool askManagerToKeep(Display* dpy, int timeoutMs) {
    if (!QGuiApplication::clipboard()->ownsClipboard()) return false;
    const Atom manager = XInternAtom(dpy, "CLIPBOARD_MANAGER", False);
    if (XGetSelectionOwner(dpy, manager) == 0) {
        debugLog(QStringLiteral("[Clipboard] No clipboard manager runs: what Ormil put on the "
                                "clipboard ends with it"));
        return false;
    }
    // The manager reads every target of the clipboard from its owner, which
    // Qt serves as it handles the events below, and then answers the
    // requestor: a window of our own, so that Qt takes the answer for none
    // of its requests.
    const Window requestor =
        XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    SaveTargetsAnswer answer(requestor);
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher) dispatcher->installNativeEventFilter(&answer);
    XConvertSelection(dpy, manager, XInternAtom(dpy, "SAVE_TARGETS", False),
                      XInternAtom(dpy, "ORMIL_SAVE_TARGETS", False), requestor, CurrentTime);
    XFlush(dpy);
    serveUntil([&] { return answer.answered; }, QDeadlineTimer(timeoutMs));
    if (dispatcher) dispatcher->removeNativeEventFilter(&answer);
    XDestroyWindow(dpy, requestor);
    XFlush(dpy);
    debugLog(answer.answered
                 ? QStringLiteral("[Clipboard] Handed to the clipboard manager")
                 : QStringLiteral("[Clipboard] The clipboard manager did not answer within %1 ms")
                       .arg(timeoutMs));
    return answer.answered;
}

}  // namespace

bool X11Pasteboard::handOverToClipboardManager(int timeoutMs) {
    Display* dpy = qtDisplay();
    if (!dpy) return false;
    const bool answered = askManagerToKeep(dpy, timeoutMs);
    // Asked once, whatever the answer: the manager is not asked again as
    // the application goes.
    letGoOfSelections(dpy);
    return answered;
}

X11Pasteboard::X11Pasteboard(QClipboard* clipboard, QObject* parent, QClipboard::Mode mode)
    : QObject(parent),
      m_clipboard(clipboard ? clipboard : QGuiApplication::clipboard()),
      m_mode(mode) {
    connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode changed) {
        if (changed == m_mode) onChanged();
    });
}

bool X11Pasteboard::ownsSelection() const {
    return m_mode == QClipboard::Selection ? m_clipboard->ownsSelection()
                                           : m_clipboard->ownsClipboard();
}

void X11Pasteboard::onChanged() {
    // Our own writes count once, when they are made.
    if (m_writing) return;
    if (m_ours && ownsSelection() && m_clipboard->mimeData(m_mode) == m_ours.data()) return;
    // Another client's copy after our clear stands: it is not given up.
    if (!ownsSelection()) m_cleared = false;
    ++m_changeCount;
}

QList<Pasteboard::Item> X11Pasteboard::items() const {
    if (m_cleared) return {};
    const OwnRead own(m_ours.data());
    const QMimeData* data = m_clipboard->mimeData(m_mode);
    if (!data) return {};
    QStringList formats = data->formats();
    formats.removeIf([](const QString& f) { return f.isEmpty() || isProtocolTarget(f); });
    return readItem(formats, [data](const QString& format) { return data->data(format); });
}

QStringList X11Pasteboard::types() const {
    if (m_cleared) return {};
    const QMimeData* data = m_clipboard->mimeData(m_mode);
    return data ? data->formats() : QStringList{};
}

QString X11Pasteboard::string() const {
    if (m_cleared) return {};
    const OwnRead own(m_ours.data());
    // GTK serves "text/plain" (with or without a charset) with CR LF line
    // ends, as that MIME type asks, and UTF8_STRING with the text's own;
    // Qt's text() takes the charset one. The text is what a reader asking
    // for UTF8_STRING gets: Qt reads that target as "text/plain" whenever
    // the owner offers it, and serves our "text/plain" as it (contents put
    // back after a paste included).
    if (const QMimeData* data = m_clipboard->mimeData(m_mode)) {
        const bool utf8String =
            ownsSelection() ? data->hasFormat(QStringLiteral("text/plain")) : offersUtf8String(*data);
        if (utf8String) {
            const QByteArray bytes = data->data(QStringLiteral("text/plain"));
            if (!bytes.isEmpty()) return QString::fromUtf8(bytes);
        }
        const QByteArray bytes = data->data(QStringLiteral("text/plain;charset=utf-8"));
        if (!bytes.isEmpty()) return QString::fromUtf8(bytes);
    }
    return m_clipboard->text(m_mode);
}

void X11Pasteboard::put(QMimeData* data) {
    // Claiming replaces the owner at once: a clear just before is not
    // carried out.
    m_cleared = false;
    m_writing = true;
    m_ours = data;
    takeServerTime();
    m_clipboard->setMimeData(data, m_mode);
    m_writing = false;
    ++m_changeCount;
}

int X11Pasteboard::clearContents() {
    ORMIL_ASSERT_MAIN_THREAD();
    m_ours = nullptr;
    if (ownsSelection()) {
        giveUp();
        return ++m_changeCount;
    }
    // A selection has no empty state on X11: clearing it is giving it to no
    // owner. Done at once before a claim (what every copy and paste does),
    // the owner the user copied from hears that the selection went to
    // nobody, and Qt takes that for its own giving up: that application
    // goes on believing it owns the clipboard. So the clipboard only reads
    // as empty from here; it is given up when this turn of the event loop
    // ends, unless a claim or another client's copy came first.
    m_cleared = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_cleared) giveUp();
        },
        Qt::QueuedConnection);
    return ++m_changeCount;
}

void X11Pasteboard::giveUp() {
    m_cleared = false;
    m_writing = true;
    takeServerTime();
    m_clipboard->clear(m_mode);
    m_writing = false;
}

bool X11Pasteboard::writeItems(const QList<Item>& items) {
    ORMIL_ASSERT_MAIN_THREAD();
    if (items.isEmpty()) return false;
    // The selection holds one item: a snapshot taken here never has more.
    auto* data = new CountingMimeData;
    for (const auto& format : items.first()) data->setData(format.first, format.second);
    put(data);
    return true;
}

bool X11Pasteboard::setString(const QString& text, const Item& extraFormats) {
    ORMIL_ASSERT_MAIN_THREAD();
    auto* data = new CountingMimeData;
    data->setText(text);
    data->setData("text/plain;charset=utf-8", text.toUtf8());
    for (const auto& format : extraFormats) data->setData(format.first, format.second);
    put(data);
    return true;
}

int X11Pasteboard::textFetchCount() const {
    auto* ours = static_cast<const CountingMimeData*>(m_ours.data());
    if (!ours || !ownsSelection()) return 0;
    return ours->textFetches;
}
