#include "platform/ProcessControl.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <cerrno>
#include <csignal>

#include "launch/HandOverLink.h"

namespace {

class PosixProcessControl : public ProcessControl {
public:
    qint64 ownPid() const override { return qint64(::getpid()); }
    void terminate(qint64 pid) override {
        if (pid <= 0) return;
        // A stopped process keeps the request pending until it runs again.
        ::kill(pid_t(pid), SIGTERM);
        ::kill(pid_t(pid), SIGCONT);
    }
    void forceTerminate(qint64 pid) override {
        if (pid > 0) ::kill(pid_t(pid), SIGKILL);
    }
    bool isTerminated(qint64 pid) const override {
        // 0 and below name process groups (our own, or every process), and
        // never one process that could still be running.
        if (pid <= 0) return true;
        // A child of ours that ended is reaped here; anything else is gone
        // once it no longer exists or only its parent's reaping is left.
        int status = 0;
        if (::waitpid(pid_t(pid), &status, WNOHANG) == pid_t(pid)) return true;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return true;
        const QByteArray stat = readProcFile(pid, "stat");
        const qsizetype end = stat.lastIndexOf(") ");
        return end >= 0 && end + 2 < stat.size() && (stat[end + 2] == 'Z' || stat[end + 2] == 'X');
    }
    std::optional<qint64> peerOfSameUser(qintptr socketDescriptor) const override {
        return ::peerOfSameUser(int(socketDescriptor));
    }
    bool runsThisProgram(qint64 pid) const override {
        const auto program = [](const QString& exe) {
            QString path = QFile::symLinkTarget(exe);
            path.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
            return QFileInfo(path).fileName();
        };
        const QString own = program(QStringLiteral("/proc/self/exe"));
        return !own.isEmpty() && program(QStringLiteral("/proc/%1/exe").arg(pid)) == own;
    }

private:
    static QByteArray readProcFile(qint64 pid, const char* name) {
        QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

}  // namespace

ProcessControl& ProcessControl::system() {
    static PosixProcessControl instance;
    return instance;
}
