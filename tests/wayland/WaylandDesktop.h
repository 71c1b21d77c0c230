#pragma once

// The headless desktop of scripts/with-wayland-env as a test sees it: a
// Wayland-native text field of another process, and the user's keyboard.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

#include "support/TestSupport.h"
#include "support/WaylandField.h"

namespace wltest {

using ::WaylandField;

// The other toolkits' windows, as Wayland clients: a GTK entry and a
// terminal (VTE, the widget of GNOME's terminals).
inline std::unique_ptr<WaylandField> gtkField() {
    return std::make_unique<WaylandField>(
        WaylandField::Peer{ORMIL_GTK_FIELD_PEER, {{"GDK_BACKEND", "wayland"}}});
}
inline std::unique_ptr<WaylandField> vteTerminal() {
    return std::make_unique<WaylandField>(
        WaylandField::Peer{ORMIL_VTE_TERMINAL_PEER, {{"GDK_BACKEND", "wayland"}}});
}

inline QString desktop() {
    return qEnvironmentVariable("ORMIL_WAYLAND_DESKTOP");
}

// The keys pressed so far in this test, a line each with the times the
// driver started and ended (the debug log's clock), for a failure to show.
inline QString& keysPressed() {
    static QString pressed;
    return pressed;
}

// Keys as the user presses them (Linux key codes; see the drivers).
inline bool pressKeys(const QStringList& specs) {
    const auto now = [] { return QDateTime::currentDateTime().toString("HH:mm:ss.zzz"); };
    const QString began = now();
    int rc = -1;
    if (desktop() == "kde")
        testsupport::runProgram(ORMIL_KWIN_FAKE_KEYS, specs, &rc);
    else
        testsupport::runProgram(ORMIL_MUTTER_KEYS, specs, &rc);
    keysPressed() += began + '-' + now() + ' ' + specs.join(' ') +
                     QStringLiteral(" (exit %1)\n").arg(rc);
    return rc == 0;
}

// Whether keys reach a window that has just got the focus: a lone Shift,
// pressed again until the window tells it got one. (A window's first keys
// can be lost while it is still being mapped.)
inline bool takesKeys(const WaylandField& window) {
    const qsizetype before = window.keys().size();
    return testsupport::waitUntil(
        [&] {
            if (window.keys().size() > before) return true;
            pressKeys({"42"});
            return testsupport::waitUntil([&] { return window.keys().size() > before; }, 2000);
        },
        30000);
}

}  // namespace wltest
