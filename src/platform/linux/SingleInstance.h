#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "launch/HandOverProtocol.h"
#include "launch/HomeCopy.h"
#include "launch/LaunchDecision.h"
#include "launch/StartLock.h"
#include "platform/Clock.h"
#include "platform/ProcessControl.h"

class QSocketNotifier;

// One running copy per user session. The running copy listens on a local
// socket and tells every caller who it is (process id, installation path,
// version). A launch of the same installation hands its arguments over and
// exits, as the desktop does for an application that is already running;
// the running copy answers every hand-over, refusing one it does not take,
// and a copy that answered is never ended by a launch of its installation. A
// copy of another installation or version, and a copy that holds the socket
// without answering (stopped, or hung), is asked to quit, ended by force when
// it is still there after quitGrace, and the new launch takes the socket
// over. A launch of dictation commands alone never ends a silent copy. One
// copy runs per home folder, whatever runtime folder each launch was given
// (useHomeMark): a launch whose socket is elsewhere hands over to the copy
// of its home folder, and never takes over from it.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    struct Identity {
        qint64 pid = 0;
        QString installation;  // canonical path of the executable
        QString version;
    };
    // The launch's outcome (primary: this launch becomes the running copy).
    // handedOver: the running copy took the arguments; refused: it answered
    // but did not take them (too long, not understood). In both this launch
    // exits and the running copy goes on.
    using Outcome = Launch::Outcome;

    // How long a copy asked to quit may take to finish its running work and
    // write what it holds before it is ended by force; a copy that ends
    // sooner is not waited for further.
    static constexpr double quitGrace = 5.0;
    // How often the launch looks whether it ended meanwhile.
    static constexpr double quitPollInterval = 0.05;
    static constexpr double forceTerminateWait = 0.2;
    // How long a launch waits for the running copy to answer.
    static constexpr int answerTimeoutMs = HandOver::answerTimeoutMs;

    // socketPath: a full path of the local socket (defaultSocketPath() in the
    // application). The clock's sleep() makes the two waits of the hand-over.
    // Needs no application object until start() listens.
    SingleInstance(QString socketPath, Identity self, ProcessControl& processes, Clock& clock,
                   QObject* parent = nullptr, int answerTimeout = answerTimeoutMs);
    ~SingleInstance() override;

    // The socket of this user's session: in the user's runtime folder, else
    // in a folder of the temporary folder that only this user may enter.
    static QString defaultSocketPath();
    // The same from the given folders (runtimeDir empty: none). A folder in
    // tempDir that is not this user's alone (made first by someone else, a
    // link, open to others) is reported and the socket goes to fallbackDir
    // instead, so that every launch still finds the one running copy.
    static QString socketPathIn(const QString& runtimeDir, const QString& tempDir,
                                const QString& fallbackDir);
    // This process: its id, executable path and the given version. Needs no
    // application object.
    static Identity currentIdentity(const QString& version);

    // Why this copy does not take a hand-over it was given (a start come too
    // late), asked before the launch is answered; nothing when it takes it.
    // A refused hand-over is answered with the reason and not carried out.
    using Screen =
        std::function<std::optional<QString>(const QStringList&, std::optional<double> issuedAt)>;
    void setScreen(Screen screen);

    // The mark of the home folder (HomeCopy) that the running copy holds for
    // its whole life, so that a launch whose socket is elsewhere (another
    // runtime folder) still finds it and hands over, never starting a second
    // copy; none until given (HomeCopy::defaultMarkPath in the application).
    // `waitMs`: how long a launch waits for the mark's holder to listen.
    void useHomeMark(std::string path, int waitMs = HandOver::startWaitMs);

    // The start lock the launch front took (a descriptor; -1: none), which
    // start() then holds instead of taking it again.
    void adoptStartLock(int fd);

    // Run once at launch, before anything else is set up: holds the start
    // lock (StartLock) from the look for a running copy until the event loop
    // runs, so that launches at the same moment meet one copy. Anything but
    // primary: a copy runs already and this process should exit now (a launch
    // of dictation commands alone that finds a silent copy is refused).
    Outcome start(const QStringList& arguments);

    // A launch that only carries a command for the running copy (a desktop's
    // key bound to `ormil --stop-dictation`) is on the user's way to the text:
    // it hands the command over before the application object, its windows
    // and services are made, and exits (handedOver, or refused as start()
    // has it). Nothing when no copy of this installation answered (none runs,
    // another installation's or version's, an impostor, a start with no
    // answer within HandOver::commandAnswerTimeoutMs; a stop or a toggle
    // waits while the copy lives): earlyContact() tells which, and the
    // launch then either settles without a copy (Launch::settle) or starts
    // as usual and start() does the rest, without waiting again for a copy
    // that this contact found silent.
    std::optional<Outcome> handOverBeforeStart(const QStringList& arguments);
    // The same when the launch front (bin/ormil) made that contact already:
    // what it found is reported as this contact would have, and a copy found
    // silent is not waited for again. `refusal`: the copy's reason, when it
    // refused and gave one.
    std::optional<Outcome> carryOnFrom(HandOver::FrontContact found,
                                       const std::optional<QString>& refusal);

    bool isListening() const;
    // What the early contact (handOverBeforeStart, carryOnFrom) found;
    // notTried before one.
    HandOver::FrontContact earlyContact() const { return m_earlyContact; }
    // What this launch logged of the copy it found (and ended): the launch
    // empties the debug log afterwards and writes them again.
    const QStringList& launchNotes() const { return m_launchNotes; }

signals:
    // Another launch of this installation handed its arguments over (empty
    // for a plain launch: the user asked for the app again). `issuedAt`:
    // when that launch started, on the steady clock in seconds (the
    // timeline of Clock::system()), when it said.
    void argumentsReceived(const QStringList& arguments, std::optional<double> issuedAt);

private:
    // What the contact found; a copy of another installation that it ended
    // (endOtherInstallation) counts as none.
    HandOver::FrontContact contactRunning(const QStringList& arguments, bool endOtherInstallation,
                                          int timeoutMs);
    CommandFront::Contact handOverTo(const std::string& socketPath, const QStringList& arguments,
                                     int timeoutMs);
    // A launch that found no copy on its own socket meets the copy of its
    // home folder that runs elsewhere (HomeCopy::meet): handed over, refused
    // (said on stderr and in the log when it could not be reached), or
    // nothing when none runs; with `claim`, this launch then holds the mark.
    std::optional<Outcome> meetCopyOfHome(const QStringList& arguments, bool claim,
                                          int timeoutMs);
    void endOther(qint64 pid);
    void endSilent();
    void endCopy(qint64 pid);
    void note(const QString& line);
    bool listen();
    void stopListening();
    void onNewConnection();

    QString m_socketPath;
    Identity m_self;
    ProcessControl& m_processes;
    Clock& m_clock;
    int m_answerTimeout;
    // handOverBeforeStart() waited out a copy that held the socket silently.
    bool m_foundSilent = false;
    // The process that held the socket silently, when known.
    std::optional<qint64> m_silentPid;
    HandOver::FrontContact m_earlyContact = HandOver::FrontContact::notTried;
    QStringList m_launchNotes;
    Screen m_screen;
    StartLock m_startLock;
    std::string m_homeMarkPath;
    int m_homeMarkWaitMs = HandOver::startWaitMs;
    HomeCopy::Mark m_homeMark;
    // The listening socket and the file it is bound to (device and inode), so
    // that closing removes the file only while it is still this copy's.
    int m_listenFd = -1;
    QSocketNotifier* m_listenNotifier = nullptr;
    std::pair<quint64, quint64> m_socketFile{0, 0};
};
