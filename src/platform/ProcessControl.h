#pragma once

#include <QtGlobal>
#include <optional>

// Ends, signals and watches other processes of the application: the single
// copy's hand-over ends a copy that does not answer, and asks who is at the
// other end of its socket. Tests hand in a fake.
class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    virtual qint64 ownPid() const = 0;
    // Asks the process to end (SIGTERM), waking it when it is stopped so that
    // it can hear the request and save what it holds.
    virtual void terminate(qint64 pid) = 0;
    // Ends it at once (SIGKILL).
    virtual void forceTerminate(qint64 pid) = 0;
    virtual bool isTerminated(qint64 pid) const = 0;
    // The process at the other end of a connected local socket, when it
    // runs as this user.
    virtual std::optional<qint64> peerOfSameUser(qintptr socketDescriptor) const = 0;
    // Whether the process runs this program (a copy of any installation).
    virtual bool runsThisProgram(qint64 pid) const = 0;

    // The system's processes (PosixProcessControl).
    static ProcessControl& system();
};
