#pragma once

// The desktop's clipboard manager for one test (tests/peers), ended with it.
#include <QProcess>
#include <ostream>

#include "support/TestSupport.h"

class ClipboardManagerPeer {
public:
    // A manager that keeps what it is handed, or one that never answers.
    enum class Answers { yes, never };
    friend void PrintTo(Answers answers, std::ostream* out) {
        *out << (answers == Answers::yes ? "answers" : "never answers");
    }

    explicit ClipboardManagerPeer(Answers answers = Answers::yes) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ORMIL_CLIPBOARD_MANAGER_PEER),
                        answers == Answers::never ? QStringList{QStringLiteral("--silent")}
                                                  : QStringList{});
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
    // How many times a client asked it to keep the clipboard (SAVE_TARGETS).
    int asks() { return int(said().count("asked\n")); }
    // How many hand-overs it took so far.
    int handOvers() { return int(said().count("kept ")); }

private:
    // Everything it printed so far, also without an event loop turning.
    QByteArray said() {
        while (m_process.waitForReadyRead(0)) {
        }
        m_said += m_process.readAllStandardOutput();
        return m_said;
    }
    QProcess m_process;
    QByteArray m_said;
};
