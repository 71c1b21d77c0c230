#include "platform/SessionPlatform.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include "platform/DebugLog.h"
#include "platform/FrontmostApp.h"
#include "platform/KeyEventSource.h"
#include "platform/KeySynthesizer.h"
#include "platform/Pasteboard.h"
#include "platform/Required.h"
#include "platform/linux/DesktopPortal.h"
#include "platform/wayland/DataControlPasteboard.h"
#include "platform/wayland/ForeignToplevelFrontmostApp.h"
#include "platform/wayland/KWinFrontmostApp.h"
#include "platform/wayland/PortalKeySynthesizer.h"
#include "platform/wayland/VirtualKeyboardSynthesizer.h"
#include "platform/wayland/WaylandClient.h"
#include "platform/x11/X11OverlayWindow.h"

namespace {

// The shipped desktop entry's id (ormil.desktop): the application's id for
// the portals.
const QString kDesktopEntryId = QStringLiteral("ormil");

// The desktop's back end for the focused application did not start: the
// Settings page says that per-app styles keep to X11 applications.
void focusedAppUntold() {
    SessionBackends backends = SessionBackends::current();
    backends.frontmost = SessionBackends::Frontmost::none;
    SessionBackends::setCurrent(backends);
}

}  // namespace

SessionPlatform::SessionPlatform() : m_primary(nullptr, nullptr, QClipboard::Selection) {
    Notifier::setShared(&m_notifier);
}

SessionPlatform::~SessionPlatform() = default;

SessionEnvironment SessionPlatform::probe() {
    SessionEnvironment session = SessionEnvironment::fromProcess();
    if (!session.isWayland()) return session;
    m_wayland = std::make_unique<WaylandClient>();
    session.waylandGlobals = m_wayland->globals();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    constexpr int kPortalTimeoutMs = 3000;
    // The application's id first: the portals tie it to this connection at
    // its first call, and some refuse shortcuts to a program without one.
    QString error;
    if (DesktopPortal::registerHostApplication(bus, kDesktopEntryId, kPortalTimeoutMs, &error))
        m_hostRegistration = QStringLiteral("registered as ") + kDesktopEntryId;
    else
        m_hostRegistration = QStringLiteral("not used (%1)").arg(error);
    session.globalShortcutsVersion = DesktopPortal::interfaceVersion(
        bus, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), kPortalTimeoutMs);
    session.remoteDesktopVersion = DesktopPortal::interfaceVersion(
        bus, QStringLiteral("org.freedesktop.portal.RemoteDesktop"), kPortalTimeoutMs);
    return session;
}

bool SessionPlatform::isWlroots(const SessionBackends& b) const {
    return b.paste == SessionBackends::Paste::virtualKeyboard && m_wayland;
}

// The hotkeys: X11 keys, or the desktop's global shortcuts portal offering
// the shortcuts.
std::vector<Backend<KeyEventSource>> SessionPlatform::keySources(const SessionBackends& b) {
    return {
        {"GlobalShortcuts portal", 1,
         [b] { return b.hotkeys == SessionBackends::Hotkeys::globalShortcutsPortal; },
         [this]() -> KeyEventSource* {
             m_desktopShortcuts = std::make_unique<GlobalShortcutsPortal>(
                 QDBusConnection::sessionBus(), m_needs.shortcuts);
             QObject::connect(m_desktopShortcuts.get(), &GlobalShortcutsPortal::failed,
                              [failed = m_needs.shortcutsFailed](const QString&, bool refused) {
                                  failed(refused);
                              });
             GlobalShortcutsPortal::setCurrent(m_desktopShortcuts.get());
             return m_desktopShortcuts.get();
         }},
    };
}

// The clipboard set and read without the focus. At launch: data-control
// where the session has it (KDE, wlroots), X11's otherwise. A wlroots
// compositor's data-control is asked again after the launch when it was not
// there at first.
std::vector<Backend<Pasteboard>> SessionPlatform::clipboards(const SessionBackends& b,
                                                             bool atLaunch) {
    if (!atLaunch)
        return {{"data-control (wlroots)", 1, [this, b] { return isWlroots(b) && !m_dataControl; },
                 [this]() -> Pasteboard* {
                     m_wlrootsClipboard = DataControlPasteboard::create();
                     return m_wlrootsClipboard.get();
                 }}};
    return {
        {"data-control", 1,
         [b] { return b.clipboard == SessionBackends::Clipboard::dataControl; },
         [this]() -> Pasteboard* {
             m_dataControl = DataControlPasteboard::create();
             if (!m_dataControl)
                 debugLog(QStringLiteral(
                     "[Paste] no data-control on this desktop: the clipboard is X11's under "
                     "XWayland, which Wayland windows see only while an X11 window has the "
                     "focus"));
             return m_dataControl.get();
         }},
        {"X11", 0, [] { return true; }, [this] { return &m_pasteboard; }},
    };
}

// The paste chord: XTest by default; the remote desktop portal, or a
// wlroots compositor's virtual keyboard. Without the portal at start-up on
// Wayland it is asked again at the first paste, which then says once that
// the keys cannot be pressed and leaves the text on the clipboard (XTest
// would reach X11 windows alone).
std::vector<Backend<KeySynthesizer>> SessionPlatform::pasteKeys(const SessionBackends& b,
                                                               bool atLaunch) {
    using Paste = SessionBackends::Paste;
    if (!atLaunch)
        return {{"virtual keyboard", 1, [this, b] { return isWlroots(b); },
                 [this]() -> KeySynthesizer* {
                     m_virtualKeyboard = std::make_unique<VirtualKeyboardSynthesizer>(*m_wayland);
                     return m_virtualKeyboard->isAvailable() ? m_virtualKeyboard.get() : nullptr;
                 }}};
    return {{"RemoteDesktop portal", 1,
             [b] {
                 return b.paste == Paste::remoteDesktopPortal ||
                        (b.wayland && b.paste == Paste::none);
             },
             [this]() -> KeySynthesizer* {
                 PortalKeySynthesizer::Options options;
                 options.noticeTitle = m_needs.pasteNoticeTitle;
                 options.noticeBody = m_needs.pasteNoticeBody;
                 m_portalKeys = std::make_unique<PortalKeySynthesizer>(
                     *m_needs.settings, m_notifier, *m_needs.clock, options);
                 return m_portalKeys.get();
             }}};
}

// Which application has the focus: X11's active window by default; KWin
// through a script loaded into it for this run and taken out again at quit;
// a wlroots compositor's list of toplevels. Where the desktop's back end
// does not start, per-app styles keep to X11 applications (said once, by
// the back end).
std::vector<Backend<FrontmostApp>> SessionPlatform::focusedApps(const SessionBackends& b) {
    return {
        {"KWin script", 2,
         [] {
             return SessionBackends::current().frontmost ==
                    SessionBackends::Frontmost::kwinScript;
         },
         [this]() -> FrontmostApp* {
             m_kwinFrontmost = std::make_unique<KWinFrontmostApp>(KWinFrontmostApp::Options{});
             if (!m_kwinFrontmost->isAvailable()) {
                 m_kwinFrontmost.reset();
                 focusedAppUntold();
                 return nullptr;
             }
             // After the remote-desktop dialog the paste waits for KWin to
             // give the focus back to the window it was asked in.
             if (m_portalKeys) m_portalKeys->setFocusSource(m_kwinFrontmost.get());
             QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                              [this] { m_kwinFrontmost->unload(); });
             return m_kwinFrontmost.get();
         }},
        {"foreign toplevels", 1, [this, b] { return isWlroots(b); },
         [this]() -> FrontmostApp* {
             m_toplevels = std::make_unique<ForeignToplevelFrontmostApp>(*m_wayland);
             if (m_toplevels->isAvailable()) return m_toplevels.get();
             focusedAppUntold();
             return nullptr;
         }},
    };
}

void SessionPlatform::installAtLaunch(const SessionBackends& backends, Needs needs) {
    requireCollaborators("SessionPlatform", "settings", needs.settings, "clock", needs.clock,
                         "shortcuts", needs.shortcuts, "shortcutsFailed", needs.shortcutsFailed);
    m_needs = std::move(needs);
    if (KeyEventSource* keys = chooseBackend(keySources(backends))) KeyEventSource::setShared(keys);
    Pasteboard::setShared(chooseBackend(clipboards(backends, true)));
    Pasteboard::setSharedPrimary(&m_primary);
    if (KeySynthesizer* keys = chooseBackend(pasteKeys(backends, true)))
        KeySynthesizer::setShared(keys);
}

void SessionPlatform::installAfterLogReset(const SessionBackends& backends) {
    if (Pasteboard* clipboard = chooseBackend(clipboards(backends, false)))
        Pasteboard::setShared(clipboard);
    if (KeySynthesizer* keys = chooseBackend(pasteKeys(backends, false)))
        KeySynthesizer::setShared(keys);
    if (FrontmostApp* app = chooseBackend(focusedApps(backends))) FrontmostApp::setShared(app);
    if (!isWlroots(backends)) {
        // Only a wlroots compositor's back ends use the connection.
        m_wayland.reset();
        return;
    }
    // The pill an override-redirect window of XWayland: a managed one would
    // be tiled and focused.
    OverlayWindowSystem::setBypassWindowManager(true);
    debugLog(QStringLiteral("[Session] wlroots compositor: the focused application from its list "
                            "of toplevels, the pill an override-redirect XWayland window"));
}

bool SessionPlatform::knowsFocusedApp() const {
    // (wlroots compositors list their windows, KWin tells a script of ours;
    // the others do not tell, and KWin's back end said why not.)
    return (m_toplevels && m_toplevels->isAvailable()) || m_kwinFrontmost;
}
