#pragma once

#include <QList>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/SessionBackends.h"
#include "platform/linux/DBusNotifier.h"
#include "platform/linux/GlobalShortcutsPortal.h"
#include "platform/x11/X11Pasteboard.h"

class Clock;
class DataControlPasteboard;
class ForeignToplevelFrontmostApp;
class FrontmostApp;
class KeyEventSource;
class KeySynthesizer;
class KWinFrontmostApp;
class Pasteboard;
class PortalKeySynthesizer;
class SettingsStore;
class VirtualKeyboardSynthesizer;
class WaylandClient;

// One back end of a facility in the table of its choice: whether it can run
// in this session, its priority among those that can, and how to make it
// (null when it turns out unavailable, so that the next one is tried).
template <typename Facility>
struct Backend {
    const char* name;
    int priority;
    std::function<bool()> canRun;
    std::function<Facility*()> make;
};

// The back end of the highest priority that can run here and is made; null
// when none is (the facility keeps its default, X11's).
template <typename Facility>
Facility* chooseBackend(std::vector<Backend<Facility>> table) {
    std::stable_sort(table.begin(), table.end(),
                     [](const auto& a, const auto& b) { return a.priority > b.priority; });
    for (const Backend<Facility>& backend : table)
        if (backend.canRun())
            if (Facility* made = backend.make()) return made;
    return nullptr;
}

// The Linux back ends of this session, made once at start-up and kept as
// long as the process: the services made on first use hold references to
// them. The X11 back ends are every facility's default; a Wayland session
// replaces them with what its desktop offers (see SessionBackends).
class SessionPlatform {
public:
    // What the back ends are made with that this layer does not choose.
    struct Needs {
        SettingsStore* settings = nullptr;
        Clock* clock = nullptr;
        // The notice of a paste whose keys the desktop does not allow.
        std::function<QString()> pasteNoticeTitle;
        std::function<QString()> pasteNoticeBody;
        // The shortcuts offered to the desktop's global shortcuts portal,
        // and what to do when it fails (refused: the user said no).
        std::function<QList<GlobalShortcutsPortal::Shortcut>()> shortcuts;
        std::function<void(bool refused)> shortcutsFailed;
    };

    // Installs the desktop notifier as the process's.
    SessionPlatform();
    ~SessionPlatform();
    SessionPlatform(const SessionPlatform&) = delete;
    SessionPlatform& operator=(const SessionPlatform&) = delete;

    // The session and the portals on its bus; the portals are asked only on
    // a Wayland session, each answer bounded.
    SessionEnvironment probe();
    // At launch, before any service is made: the hotkeys' key source, the
    // clipboard and the paste chord.
    void installAtLaunch(const SessionBackends& backends, Needs needs);
    // After the launch emptied the log, which keeps their lines: the
    // wlroots compositor's back ends and the focused application.
    void installAfterLogReset(const SessionBackends& backends);

    // How the portals' host registry answered (empty off Wayland).
    const QString& hostRegistration() const { return m_hostRegistration; }
    // Whether the desktop tells which application has the focus.
    bool knowsFocusedApp() const;

private:
    std::vector<Backend<KeyEventSource>> keySources(const SessionBackends& b);
    std::vector<Backend<Pasteboard>> clipboards(const SessionBackends& b, bool atLaunch);
    std::vector<Backend<KeySynthesizer>> pasteKeys(const SessionBackends& b, bool atLaunch);
    std::vector<Backend<FrontmostApp>> focusedApps(const SessionBackends& b);
    bool isWlroots(const SessionBackends& b) const;

    Needs m_needs;
    QString m_hostRegistration;
    DBusNotifier m_notifier;
    X11Pasteboard m_pasteboard;
    X11Pasteboard m_primary;
    std::unique_ptr<GlobalShortcutsPortal> m_desktopShortcuts;
    // The paste of a Wayland session: the clipboard through data-control
    // (KDE, wlroots) and the chord through the remote desktop portal.
    std::unique_ptr<DataControlPasteboard> m_dataControl;
    std::unique_ptr<PortalKeySynthesizer> m_portalKeys;
    // A connection of our own to the Wayland compositor, and the back ends
    // of a wlroots one on it.
    std::unique_ptr<WaylandClient> m_wayland;
    std::unique_ptr<VirtualKeyboardSynthesizer> m_virtualKeyboard;
    std::unique_ptr<ForeignToplevelFrontmostApp> m_toplevels;
    std::unique_ptr<DataControlPasteboard> m_wlrootsClipboard;
    // The focused application on KDE, told by a script of ours in KWin.
    std::unique_ptr<KWinFrontmostApp> m_kwinFrontmost;
};
