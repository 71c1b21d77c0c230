#pragma once

// The desktop's clipboard manager for one test (tests/peers), ended with it.
#include <QProcess>

#include "support/TestSupport.h"

class ClipboardManagerPeer {
public:
    ClipboardManagerPeer() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ORMIL_CLIPBOARD_MANAGER_PEER));
    }
    ~ClipboardManagerPeer() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    ClipboardManagerPeer(const ClipboardManagerPeer&) = delete;
    ClipboardManagerPeer& operator=(const ClipboardManagerPeer&) = delete;

    // Waits until it owns CLIPBOARD_MANAGER.
    bool ready() {
        return testsupport::waitUntil([&] { return said().contains("ready\n"); });
    }
    // How many hand-overs it took so far.
    int handOvers() { return int(said().count("kept ")); }

private:
    QByteArray said() {
        m_said += m_process.readAllStandardOutput();
        return m_said;
    }
    QProcess m_process;
    QByteArray m_said;
};
