#include "platform/linux/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "launch/CommandFront.h"
#include "launch/HandOverLink.h"
#include "platform/DebugLog.h"
#include "platform/PrivateFiles.h"

namespace {

constexpr qint64 kMaxLine = HandOver::maxLine;
// How far ahead of this process's reading of the steady clock a launch's
// reading may lie: both read one clock, the launch only just before.
constexpr double kClockSlackMs = 1000;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// What a launch logs of its contact with the running copy.
QString silentLine() {
    return QStringLiteral("[App] Running instance did not answer");
}
QString impostorLine() {
    return QStringLiteral("[App] Single-instance socket held by another process; taking over");
}
QString refusalLine(const std::optional<QString>& reason) {
    return reason ? QStringLiteral("[App] Running instance refused the arguments: ") + *reason
                  : QStringLiteral("[App] Running instance did not take the arguments; "
                                   "leaving it running");
}

QByteArray jsonLine(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The socket address of a path; false when the path is too long for one.
bool socketAddress(const QString& path, sockaddr_un* address) {
    const QByteArray name = QFile::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address->sun_path)) return false;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

// The running copy's side of one connection: it says who it is at once and
// takes one line of arguments. Never blocks the main thread: a peer that does
// not read its small answers at once is dropped.
class Caller : public QObject {
public:
    using Handler = std::function<void(const QStringList&, std::optional<double> issuedAt)>;
    // `screen`: the running copy's, asked as the line comes (it outlives
    // its callers, their parent).
    Caller(int fd, const QByteArray& hello, const SingleInstance::Screen* screen,
           Handler onArguments, QObject* parent)
        : QObject(parent),
          m_fd(fd),
          m_screen(screen),
          m_onArguments(std::move(onArguments)) {
        if (!send(hello)) {
            finish();
            return;
        }
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
    }
    ~Caller() override {
        if (m_fd >= 0) ::close(m_fd);
    }

private:
    bool send(const QByteArray& data) {
        const ssize_t n =
            ::send(m_fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        return n == data.size();
    }
    void onReadable() {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, chunk, sizeof(chunk));
            if (n > 0) {
                m_buffer.append(chunk, n);
                if (std::memchr(chunk, '\n', size_t(n)) || m_buffer.size() > kMaxLine) break;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;  // the rest of the line is still to come
            break;  // the caller stopped sending, or the socket failed
        }
        // Every hand-over gets an answer: the launch waits for it, and one
        // that hears nothing must not take the running copy for dead.
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0 || end > kMaxLine) {
            refuse(m_buffer.size() > kMaxLine ? QStringLiteral("longer than %1 bytes").arg(kMaxLine)
                                              : QStringLiteral("incomplete"));
            return;
        }
        const auto doc = QJsonDocument::fromJson(m_buffer.left(end).trimmed());
        const QJsonValue args = doc.object().value(key(HandOver::argsKey));
        if (!doc.isObject() || !args.isArray()) {
            refuse(QStringLiteral("not a list of arguments"));
            return;
        }
        QStringList list;
        for (const auto& v : args.toArray()) {
            if (v.isString()) list << v.toString();
        }
        // In seconds of the steady clock, as Clock::system() counts them. A
        // moment that no launch of this machine can have given (not a
        // number, before the clock began, ahead of it) is refused: taken as
        // given, it would end or cut a recording at a moment nobody chose.
        const QJsonValue at = doc.object().value(key(HandOver::issuedAtKey));
        std::optional<double> issuedAt;
        if (!at.isUndefined() && !at.isNull()) {
            const double ms = at.toDouble(std::nan(""));
            if (!at.isDouble() || !std::isfinite(ms) || ms < 0 ||
                ms > double(CommandFront::steadyNowMs()) + kClockSlackMs) {
                refuse(QStringLiteral("issuedAt is not a moment of this machine's steady clock"));
                return;
            }
            issuedAt = ms / 1000.0;
        }
        if (*m_screen) {
            if (const std::optional<QString> why = (*m_screen)(list, issuedAt)) {
                refuse(*why);
                return;
            }
        }
        send(jsonLine({{key(HandOver::okKey), true}}));
        finish();
        m_onArguments(list, issuedAt);
    }
    void refuse(const QString& reason) {
        debugLog(QStringLiteral("[App] Hand-over refused: ") + reason);
        send(jsonLine({{key(HandOver::okKey), false}, {key(HandOver::errorKey), reason}}));
        finish();
    }
    void finish() {
        if (m_notifier) m_notifier->setEnabled(false);
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        deleteLater();
    }

    int m_fd;
    const SingleInstance::Screen* m_screen;
    Handler m_onArguments;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_buffer;
};

}  // namespace

SingleInstance::SingleInstance(QString socketPath, Identity self, ProcessControl& processes,
                               Clock& clock, QObject* parent, int answerTimeout)
    : QObject(parent),
      m_socketPath(std::move(socketPath)),
      m_self(std::move(self)),
      m_processes(processes),
      m_clock(clock),
      m_answerTimeout(answerTimeout) {}

SingleInstance::~SingleInstance() {
    stopListening();
}

namespace {

// Why `path` is no folder of this user's alone; nothing when it is one (it
// is made, mode 0700, when absent). A link is never followed.
std::optional<QString> whyNotPrivate(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(info.st_mode)) return QStringLiteral("a link");
    if (!S_ISDIR(info.st_mode)) return QStringLiteral("not a folder");
    if (info.st_uid != ::getuid()) return QStringLiteral("another user's");
    if ((info.st_mode & 077) != 0) return QStringLiteral("open to other users");
    return std::nullopt;
}

}  // namespace

QString SingleInstance::defaultSocketPath() {
    return socketPathIn(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(),
                        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                            QStringLiteral("/Ormil"));
}

QString SingleInstance::socketPathIn(const QString& runtimeDir, const QString& tempDir,
                                     const QString& fallbackDir) {
    // The runtime folder is the user's own; in a shared temporary folder
    // another user could take any name first, so there the socket lives in a
    // folder only this user may enter.
    const QString name =
        QString::fromStdString(CommandFront::socketName(QDir::homePath().toStdString()));
    if (const auto inRuntime = CommandFront::socketInRuntimeFolder(
            QFile::encodeName(runtimeDir).toStdString(), name.toStdString()))
        return QFile::decodeName(QByteArray::fromStdString(*inRuntime));
    const QString folder = tempDir + QLatin1Char('/') + name;
    const std::optional<QString> why = whyNotPrivate(folder);
    if (!why) return folder + key(HandOver::fileInPrivateFolder);
    // Every launch comes to the same conclusion, so they all meet there.
    debugLog(QStringLiteral("[App] Single-instance folder %1 is not usable (%2); using %3")
                 .arg(folder, *why, fallbackDir));
    PrivateFiles::ensureDir(fallbackDir);
    return fallbackDir + QLatin1Char('/') + name + QStringLiteral(".sock");
}

SingleInstance::Identity SingleInstance::currentIdentity(const QString& version) {
    // As the launch front names it, also before the application object
    // exists (a command handed over early).
    Identity id;
    id.pid = qint64(::getpid());
    id.installation = QFile::decodeName(QByteArray::fromStdString(CommandFront::executablePath()));
    id.version = version;
    return id;
}

void SingleInstance::note(const QString& line) {
    debugLog(line);
    m_launchNotes << line;
}

void SingleInstance::setScreen(Screen screen) {
    m_screen = std::move(screen);
}

void SingleInstance::adoptStartLock(int fd) {
    m_startLock.adopt(fd);
}

bool SingleInstance::isListening() const {
    return m_listenFd >= 0;
}

SingleInstance::Outcome SingleInstance::start(const QStringList& arguments) {
    // The early contact already waited the whole answer time for the copy on
    // the socket; asking again would keep the user waiting twice as long.
    if (!m_startLock.held())
        m_startLock.acquire(StartLock::pathFor(QFile::encodeName(m_socketPath).toStdString()),
                            HandOver::startWaitMs);
    // Another copy's turn comes once this launch knows what it is.
    auto release = qScopeGuard([this] { m_startLock.release(); });
    using HandOver::FrontContact;
    const FrontContact contact =
        m_foundSilent ? FrontContact::silent : contactRunning(arguments, true, m_answerTimeout);
    switch (contact) {
        case FrontContact::handedOver:
            return Outcome::handedOver;
        case FrontContact::refused:
            return Outcome::refused;
        case FrontContact::silent: {
            // A key binding's command must not leave a second copy behind,
            // nor end the first one: it is dropped.
            std::vector<std::string> plain;
            for (const QString& a : arguments) plain.push_back(a.toStdString());
            if (CommandFront::onlyDictationCommands(plain)) {
                note(QStringLiteral("[App] A dictation command does not take over from it; "
                                    "leaving it running"));
                return Outcome::refused;
            }
            endSilent();
            break;
        }
        default:
            break;
    }
    // A copy of this home folder that listens elsewhere (another runtime
    // folder) takes the launch; else this copy holds the home's mark.
    if (const auto met = meetCopyOfHome(arguments, true, m_answerTimeout)) return *met;
    listen();
    // This copy answers once its event loop runs; until then a launch that
    // finds nobody waits for it rather than starting a second copy.
    release.dismiss();
    QTimer::singleShot(0, this, [this] { m_startLock.release(); });
    return Outcome::primary;
}

std::optional<SingleInstance::Outcome> SingleInstance::handOverBeforeStart(
    const QStringList& arguments) {
    using HandOver::FrontContact;
    // As long as the front waits: a key press is not kept waiting longer
    // here.
    const int timeoutMs = std::min(m_answerTimeout, HandOver::commandAnswerTimeoutMs);
    m_earlyContact = contactRunning(arguments, false, timeoutMs);
    if (m_earlyContact == FrontContact::none)
        if (const auto met = meetCopyOfHome(arguments, false, timeoutMs)) return met;
    switch (m_earlyContact) {
        case FrontContact::handedOver:
            return Outcome::handedOver;
        case FrontContact::refused:
            return Outcome::refused;
        case FrontContact::silent:
            m_foundSilent = true;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<SingleInstance::Outcome> SingleInstance::carryOnFrom(
    HandOver::FrontContact found, const std::optional<QString>& refusal) {
    using HandOver::FrontContact;
    m_earlyContact = found;
    switch (found) {
        case FrontContact::handedOver:
            return Outcome::handedOver;
        case FrontContact::refused:
            note(refusalLine(refusal));
            return Outcome::refused;
        case FrontContact::silent:
            note(silentLine());
            m_foundSilent = true;
            return std::nullopt;
        case FrontContact::impostor:
            note(impostorLine());
            return std::nullopt;
        case FrontContact::notTried:
        case FrontContact::none:
        case FrontContact::otherInstallation:
            return std::nullopt;
    }
    return std::nullopt;
}

HandOver::FrontContact SingleInstance::contactRunning(const QStringList& arguments,
                                                      bool endOtherInstallation, int timeoutMs) {
    using HandOver::FrontContact;
    const CommandFront::Contact contact =
        handOverTo(QFile::encodeName(m_socketPath).toStdString(), arguments, timeoutMs);
    switch (contact.found) {
        case FrontContact::refused:
            note(refusalLine(contact.refusal
                                 ? std::optional(QString::fromStdString(*contact.refusal))
                                 : std::nullopt));
            break;
        case FrontContact::silent:
            note(silentLine());
            // Who listens is known without a word from it.
            m_silentPid = contact.pid > 0 ? std::optional<qint64>(contact.pid) : std::nullopt;
            break;
        case FrontContact::impostor:
            // Neither trusted nor ended: as if nobody listened.
            note(impostorLine());
            return FrontContact::none;
        case FrontContact::otherInstallation:
            // Ending it is the start's to do: the launch that ends it must
            // become the running copy itself.
            if (!endOtherInstallation) break;
            endOther(contact.pid);
            return FrontContact::none;
        case FrontContact::handedOver:
        case FrontContact::notTried:
        case FrontContact::none:
            break;
    }
    return contact.found;
}

CommandFront::Contact SingleInstance::handOverTo(const std::string& socketPath,
                                                 const QStringList& arguments, int timeoutMs) {
    std::vector<std::string> plain;
    for (const QString& a : arguments) plain.push_back(a.toStdString());
    const CommandFront::Peers peers{
        [this](int fd) -> std::optional<long long> {
            const auto pid = m_processes.peerOfSameUser(fd);
            return pid ? std::optional<long long>(*pid) : std::nullopt;
        },
        [this](long long pid) {
            return !m_processes.isTerminated(pid) && m_processes.runsThisProgram(pid);
        }};
    return CommandFront::handOver(
        socketPath,
        {m_processes.ownPid(), m_self.installation.toStdString(), m_self.version.toStdString()},
        plain, CommandFront::steadyNowMs(), timeoutMs, peers);
}

void SingleInstance::endOther(qint64 pid) {
    note(QStringLiteral("[App] Terminating other instance pid=%1").arg(pid));
    endCopy(pid);
}

void SingleInstance::endSilent() {
    std::optional<qint64> pid = m_silentPid;
    if (!pid) {
        // The front's contact found it silent: only who listens is asked.
        HandOverLink socket;
        if (socket.connectTo(QFile::encodeName(m_socketPath).toStdString(), m_answerTimeout))
            pid = m_processes.peerOfSameUser(socket.fd());
    }
    // Only a copy of this program is ended; whatever else holds the name
    // only loses it.
    if (!pid || *pid == m_processes.ownPid() || !m_processes.runsThisProgram(*pid)) {
        note(impostorLine());
        return;
    }
    note(QStringLiteral("[App] Asking the silent instance pid=%1 to quit").arg(*pid));
    endCopy(*pid);
}

void SingleInstance::endCopy(qint64 pid) {
    m_processes.terminate(pid);
    const int polls = qRound(quitGrace / quitPollInterval);
    for (int i = 0; i < polls; ++i) {
        if (m_processes.isTerminated(pid)) {
            note(QStringLiteral("[App] Instance pid=%1 quit after %2 s")
                         .arg(pid)
                         .arg(i * quitPollInterval, 0, 'f', 2));
            return;
        }
        m_clock.sleep(quitPollInterval);
    }
    if (m_processes.isTerminated(pid)) return;
    note(QStringLiteral("[App] Instance pid=%1 still there after %2 s; ending it by force")
                 .arg(pid)
                 .arg(quitGrace, 0, 'f', 1));
    m_processes.forceTerminate(pid);
    m_clock.sleep(forceTerminateWait);
}

bool SingleInstance::listen() {
    const auto fail = [this](const QString& reason) {
        note(QStringLiteral("[App] Single-instance socket unavailable: ") + reason);
        return false;
    };
    // Bound in a private folder beside the final name and moved there once
    // only this user may connect: no moment exists in which another user
    // could reach it. The move also replaces a socket file left behind by a
    // copy that ended without removing it.
    const QString folder = QFileInfo(m_socketPath).absolutePath();
    QByteArray privateFolder = QFile::encodeName(folder + QStringLiteral("/.ormil-XXXXXX"));
    if (!::mkdtemp(privateFolder.data())) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const QString bound = QFile::decodeName(privateFolder) + QStringLiteral("/s");
    const QByteArray boundName = QFile::encodeName(bound);
    const QByteArray finalName = QFile::encodeName(m_socketPath);
    const auto cleanup = qScopeGuard([&] {
        ::unlink(boundName.constData());
        ::rmdir(privateFolder.constData());
    });
    sockaddr_un address, finalAddress;
    if (!socketAddress(m_socketPath, &finalAddress) || !socketAddress(bound, &address))
        return fail(QStringLiteral("the socket path is too long"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    struct stat info {};
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(boundName.constData(), 0600) != 0 || ::listen(fd, 50) != 0 ||
        ::rename(boundName.constData(), finalName.constData()) != 0 ||
        ::stat(finalName.constData(), &info) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return fail(reason);
    }
    m_listenFd = fd;
    m_socketFile = {quint64(info.st_dev), quint64(info.st_ino)};
    m_listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::stopListening() {
    if (m_listenFd < 0) return;
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    // A later copy may have taken the name over: its socket stays.
    const QByteArray name = QFile::encodeName(m_socketPath);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 &&
        std::pair{quint64(info.st_dev), quint64(info.st_ino)} == m_socketFile)
        ::unlink(name.constData());
}

void SingleInstance::onNewConnection() {
    const QByteArray hello = jsonLine({{key(HandOver::pidKey), m_self.pid},
                                       {key(HandOver::installationKey), m_self.installation},
                                       {key(HandOver::versionKey), m_self.version}});
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // nothing more waiting (EAGAIN), or out of descriptors for now
        }
        new Caller(
            fd, hello, &m_screen,
            [this](const QStringList& list, std::optional<double> issuedAt) {
                emit argumentsReceived(list, issuedAt);
            },
            this);
    }
}

void SingleInstance::useHomeMark(std::string path, int waitMs) {
    m_homeMarkPath = std::move(path);
    m_homeMarkWaitMs = waitMs;
}

std::optional<SingleInstance::Outcome> SingleInstance::meetCopyOfHome(const QStringList& arguments,
                                                                      bool claim, int timeoutMs) {
    if (m_homeMarkPath.empty()) return std::nullopt;
    const HomeCopy::Holder self{m_self.pid, QFile::encodeName(m_socketPath).toStdString()};
    const auto take = [&] {
        std::string why;
        switch (m_homeMark.claim(m_homeMarkPath, self, &why)) {
            case HomeCopy::Mark::Claim::taken:
                return true;
            case HomeCopy::Mark::Claim::heldByAnother:
                return false;
            case HomeCopy::Mark::Claim::unavailable:
                break;
        }
        note(QStringLiteral("[App] No single-copy mark for the home folder (%1): a launch with "
                            "another runtime folder may start a second copy")
                 .arg(QString::fromStdString(why)));
        return true;
    };
    const auto met = HomeCopy::meet(
        m_homeMarkPath, claim ? std::function<bool()>(take) : std::function<bool()>(),
        [&](const std::string& socketPath) { return handOverTo(socketPath, arguments, timeoutMs); },
        m_homeMarkWaitMs);
    if (!met) return std::nullopt;
    switch (met->contact.found) {
        case HandOver::FrontContact::handedOver:
            return Outcome::handedOver;
        case HandOver::FrontContact::refused:
            note(refusalLine(met->contact.refusal
                                 ? std::optional(QString::fromStdString(*met->contact.refusal))
                                 : std::nullopt));
            return Outcome::refused;
        default:
            break;
    }
    note(QString::fromStdString(HomeCopy::notReachedLogLine(*met)));
    std::fputs(HomeCopy::notReachedText(*met, CommandFront::interfaceLanguage).c_str(), stderr);
    return Outcome::refused;
}
