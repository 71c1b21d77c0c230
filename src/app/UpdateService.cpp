/*
 * Implements the self-update service: it decides whether a manifest mirror announces a newer
 * version, offers it, and installs it by downloading, verifying and unpacking an archive in a
 * private work folder before a detached bash script swaps the bundle in and starts it. Checks
 * begin from checkAfterDelay, a repeating timer, a logind wake signal or a manual call; each runs
 * runCheck off the main thread and hands its outcome to showUpdateAlert, which asks the presenter.
 * The atomic m_busy flag covers the span from the alert to the end of an installation, so only one
 * alert or installation runs at a time. downloadAndInstall runs its stages in a fixed order, and
 * each thrown StoppedByTheQuit, StageFailure or InstallError removes the work folder and clears
 * busy on the main thread. The pendingUpdateVersion setting carries the target version across the
 * restart, so the next launch can report the outcome.
 */
#include "app/UpdateService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/L10n.h"
#include "platform/DebugLog.h"
#include "platform/PrivateFiles.h"
#include "platform/SafeFile.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "service/AnswerLimits.h"
#include "service/HttpClient.h"
#include "service/HttpServiceConfig.h"
#include "platform/Required.h"
#include "platform/SharedInstance.h"

namespace {

// Prefix for every debug line the updater writes.
const QString kTag = QStringLiteral("[Update] ");

// Thrown by a file or process step of the installation.
struct InstallError {
    QString description;
};

// Thrown when the end of the run cut the download or the unpacking short:
// no failure of the update, which the next launch checks for again.
struct StoppedByTheQuit {
    QString stage;
};

// Each dotted piece as a signed 64-bit integer; pieces that are not one
// are dropped.
QList<qint64> versionPieces(const QString& version) {
    // Pieces that are not all digits are dropped. For example, "2.10.3" gives [2, 10, 3],
    // "2.0-beta" gives [2] because "0-beta" has a non-digit, and a piece too long for qint64 fails
    // toLongLong and is also dropped.
    QList<qint64> out;
    for (const QString& piece : version.split('.', Qt::SkipEmptyParts)) {
        QString digits = piece;
        if (digits.startsWith('+') || digits.startsWith('-')) digits = digits.mid(1);
        if (digits.isEmpty()) continue;
        bool allDigits = true;
        for (QChar c : digits) allDigits = allDigits && c >= '0' && c <= '9';
        if (!allDigits) continue;
        bool ok = false;
        // A leading '-' is kept, so the piece parses as negative; a leading '+' is removed before
        // parsing.
        const qint64 value = piece.startsWith('+') ? digits.toLongLong(&ok) : piece.toLongLong(&ok);
        if (ok) out << value;
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------------ statics

bool UpdateService::isNewer(const QString& a, const QString& b) {
    // Dropped pieces shift the later ones, so "1.x.3" compares as [1, 3].
    const QList<qint64> pa = versionPieces(a);
    const QList<qint64> pb = versionPieces(b);
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // A missing piece counts as 0, so "1.2" and "1.2.0" are equal; "1.10" against "1.9"
        // compares 10 with 9 and is newer.
        const qint64 x = i < pa.size() ? pa[i] : 0;
        const qint64 y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x > y;
    }
    // Equal versions, including two strings with no numeric piece at all, are not newer.
    return false;
}

QString UpdateService::sha256(const QByteArray& data) {
    // toHex() gives lower-case digits.
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

std::optional<QString> UpdateService::sha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the open file to its end, and a read error makes the whole digest unavailable.
    if (!hash.addData(&file)) return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

// The copy goes to a name beside the installed bundle, suffixed with the script's own process id,
// so the final mv is a rename within one folder; if that rename fails, the old bundle is moved
// back. The new copy starts under setsid with no standard streams, so it is not tied to the
// script. After that the work folder is removed.
QByteArray UpdateService::relaunchScript() {
    // Everything variable arrives as an argument: no path or id is ever
    // part of the text, so no character in them can run as code.
    return "#!/bin/bash\n"
           "# Arguments: the old process id, the installed bundle, the new bundle, the work "
           "folder\n"
           "pid=\"$1\"; installed=\"$2\"; bundle=\"$3\"; work=\"$4\"\n"
           "# Wait up to 3s for Ormil to quit gracefully, then force-close that one process\n"
           "for _ in $(seq 1 15); do\n"
           "    kill -0 \"$pid\" 2>/dev/null || break\n"
           "    sleep 0.2\n"
           "done\n"
           "# (only while it still runs: a number already free may be another's soon)\n"
           "if kill -0 \"$pid\" 2>/dev/null; then kill -9 \"$pid\" 2>/dev/null || true; fi\n"
           "sleep 0.2\n"
           "# Replace app: copy beside the old bundle, then swap it in; a failed copy\n"
           "# leaves the old installation as it was\n"
           "staged=\"$installed.new.$$\"; old=\"$installed.old.$$\"\n"
           "rm -rf \"$staged\"\n"
           "mkdir -p \"$(dirname \"$installed\")\"\n"
           "if cp -a \"$bundle\" \"$staged\"; then\n"
           "    if [ -e \"$installed\" ]; then mv \"$installed\" \"$old\"; fi\n"
           "    if mv \"$staged\" \"$installed\"; then rm -rf \"$old\"; "
           "elif [ -e \"$old\" ]; then mv \"$old\" \"$installed\"; fi\n"
           "fi\n"
           "rm -rf \"$staged\"\n"
           "# Relaunch\n"
           "setsid \"$installed/bin/ormil\" </dev/null >/dev/null 2>&1 &\n"
           "# Cleanup\n"
           "rm -rf \"$work\"\n"
           "rm -f \"$0\"";
}

std::optional<QString> UpdateService::findBundle(const QString& folder) {
    // In name order, so when several folders hold the executable the alphabetically first one
    // wins.
    const QDir dir(folder);
    // A link would make the installation copy whatever it points to.
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
        const QString candidate = dir.filePath(name);
        if (QFileInfo(candidate + QStringLiteral("/bin/ormil")).isFile()) return candidate;
    }
    return std::nullopt;
}

QStringList UpdateService::manifestMirrors() {
    // runCheck tries these in order; each base gets the same manifest path appended.
    const QString path = QStringLiteral("/ORMIL-linux/manifest.json");
    return {ServiceConfig::updateBase() + path,
            ServiceConfig::apiBase() + QStringLiteral("/updates") + path,
            QStringLiteral(ORMIL_UPDATE_MIRROR3) + QStringLiteral("/ormil-updates") + path,
            QStringLiteral(ORMIL_UPDATE_MIRROR4) + path};
}

QString UpdateService::installedBundlePath() {
    // A fixed place under the home folder, whatever folder the running bundle is in.
    return QDir::homePath() + QStringLiteral("/.local/opt/Ormil");
}

// ------------------------------------------------------------------ service

namespace {
// shared() and wireShared() both go through this one named holder.
SharedInstance<UpdateService> g_shared("UpdateService");
}

UpdateService& UpdateService::shared() {
    return g_shared.get();
}

void UpdateService::wireShared(std::function<UpdateService*()> make) {
    g_shared.install(std::move(make));
}

UpdateService::UpdateService(Collaborators c, QObject* parent)
    : QObject(parent), m_c(std::move(c)) {
    // Each required collaborator is checked by name here, so later code uses them without null
    // checks.
    requireCollaborators("UpdateService", "http", m_c.http, "settings", m_c.settings, "presenter",
                         m_c.presenter, "report", m_c.report, "schedule", m_c.schedule,
                         "unixTime", m_c.unixTime, "terminate", m_c.terminate);
    // A default-constructed std::stop_token has no stop state and stop_possible() is false, so an
    // endOfRun the application never wired is refused.
    if (!m_c.endOfRun.stop_possible())
        throw std::invalid_argument("UpdateService needs endOfRun");
    if (m_c.currentVersion.isEmpty()) {
        const QString v = QCoreApplication::applicationVersion();
        // A build without an application version is treated as 0.0.0, so any real release counts
        // as newer.
        m_c.currentVersion = v.isEmpty() ? QStringLiteral("0.0.0") : v;
    }
    if (m_c.manifestURLs.isEmpty()) m_c.manifestURLs = manifestMirrors();
    if (m_c.installedPath.isEmpty()) m_c.installedPath = installedBundlePath();
    if (m_c.bundlePath.isEmpty())
        m_c.bundlePath = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
    // A pid of 0 means this process, which is the one the script waits for.
    if (m_c.pid == 0) m_c.pid = QCoreApplication::applicationPid();
}

UpdateService::~UpdateService() = default;

void UpdateService::onMain(std::function<void()> fn) {
    runOnMain(this, std::move(fn));
}

bool UpdateService::isBusy() const {
    return m_busy.load();
}

QString UpdateService::updateFolder() const {
    return m_workFolder;
}

QString UpdateService::scriptPath() const {
    // Empty until an installation has made its folder.
    return m_workFolder.isEmpty() ? QString() : m_workFolder + QStringLiteral("/ormil-update.sh");
}

QString UpdateService::makeWorkFolder() {
    const QString parent = m_c.tempDir.isEmpty() ? PrivateFiles::temporaryDirectory() : m_c.tempDir;
    // mkpath also creates any missing parent folders.
    if (parent.isEmpty() || !QDir().mkpath(parent))
        throw InstallError{QStringLiteral("The folder “%1” could not be created.").arg(parent)};
    // mkdtemp makes the folder, mode 0700, under a name that did not exist:
    // nothing another user prepared is ever used.
    QByteArray name = QFile::encodeName(parent + QStringLiteral("/update-XXXXXX"));
    // mkdtemp replaces the six X's in the buffer itself, so afterwards name holds the path it
    // created.
    if (!::mkdtemp(name.data()))
        throw InstallError{QStringLiteral("The work folder could not be created in “%1”: %2")
                               .arg(parent, QString::fromLocal8Bit(std::strerror(errno)))};
    return QFile::decodeName(name);
}

void UpdateService::removeWorkFolder() {
    if (m_workFolder.isEmpty()) return;
    // Only the folder itself, never what a link in its place points to;
    // links inside are removed, not followed.
    struct stat info {};
    // lstat does not follow a link: if the path is now a link, or no longer exists, nothing is
    // removed. m_workFolder keeps its value, so updateFolder() still names it.
    if (::lstat(QFile::encodeName(m_workFolder).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        QDir(m_workFolder).removeRecursively();
}

void UpdateService::reportUpdate(const QString& code, const QString& message,
                                 const std::optional<QString>& target) {
    // Every report carries the running version and bundle; the target version is added only when
    // given.
    QJsonObject context{{"current_version", m_c.currentVersion}, {"app_path", m_c.bundlePath}};
    if (target) context.insert(QStringLiteral("target_version"), *target);
    m_c.report(code, message, context);
}

// ------------------------------------------------------------------ checks

void UpdateService::checkAfterDelay(double seconds) {
    // setHasChecked(false) lets a later call run again, but startPeriodicChecks has its own flag,
    // so the timer and wake connection are still set up only once.
    if (m_hasChecked) return;
    m_hasChecked = true;
    checkPendingUpdateMarker();
    // A one-shot check with showUpToDate false: it stays silent unless it finds an update.
    m_c.schedule(seconds, false, [this] { checkForUpdates(false); });
    startPeriodicChecks();
}

void UpdateService::checkPendingUpdateMarker() {
    const std::optional<QString> marker = m_c.settings->string(QLatin1String(pendingUpdateKey));
    if (!marker) return;
    // The marker is a hand-over between two copies: it is gone from the file
    // before anything else happens, so that no later start reports it again.
    m_c.settings->remove(QLatin1String(pendingUpdateKey));
    m_c.settings->flush();
    // For example, with marker "2.1" and running "2.0" the restart did not land on the new version
    // and is reported as failed; with running "2.1" or later it is reported as completed.
    if (isNewer(*marker, m_c.currentVersion)) {
        reportUpdate(QStringLiteral("update_failed_after_restart"),
                     QStringLiteral("Update to ") + *marker +
                         QStringLiteral(" did not apply; current is ") + m_c.currentVersion,
                     *marker);
    } else {
        reportUpdate(QStringLiteral("update_completed"),
                     QStringLiteral("Update to ") + *marker +
                         QStringLiteral(" completed; current is ") + m_c.currentVersion,
                     *marker);
    }
}

void UpdateService::startPeriodicChecks() {
    if (m_periodicStarted) return;
    m_periodicStarted = true;
    // The repeating callback holds a guarded pointer, so a tick after the service is destroyed
    // does nothing.
    QPointer<UpdateService> self(this);
    m_c.schedule(periodicInterval, true, [self] {
        if (self) self->checkForUpdates(false);
    });
    // Waking from sleep: logind says PrepareForSleep(false).
    QDBusConnection bus = QDBusConnection::systemBus();
    const bool logind =
        bus.isConnected() && bus.interface() &&
        bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));
    // When logind is absent or the connection fails, this is only logged, and the six-hourly timer
    // remains the only recurring check.
    if (!logind ||
        !bus.connect(QStringLiteral("org.freedesktop.login1"),
                     QStringLiteral("/org/freedesktop/login1"),
                     QStringLiteral("org.freedesktop.login1.Manager"),
                     QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)))) {
        debugLog(kTag + QStringLiteral("No logind on the system bus: no check after waking up"));
    }
    debugLog(kTag +
             QStringLiteral("Периодическая проверка включена: раз в 6 часов и после пробуждения"));
}

void UpdateService::onPrepareForSleep(bool sleeping) {
    // logind sends true before sleeping and false after waking; only waking schedules a check.
    if (!sleeping) handleWake();
}

void UpdateService::handleWake() {
    QPointer<UpdateService> self(this);
    m_c.schedule(wakeDelay, false, [self] {
        if (self) self->checkForUpdates(false);
    });
}

void UpdateService::checkForUpdates(bool showUpToDate, std::function<void()> done) {
    debugLog(kTag + QStringLiteral("Checking for updates... current: ") + m_c.currentVersion);
    // runAsync runs runCheck off the main thread and passes its outcome to the second lambda. done
    // goes on to showUpdateAlert, which calls it after the alert, so done runs once on every path.
    runAsync(
        this, [this, showUpToDate] { return runCheck(showUpToDate); },
        [this, done = std::move(done)](const CheckOutcome& outcome) {
            if (outcome.newer) {
                showUpdateAlert(*outcome.newer, done);
                return;
            }
            if (outcome.info) m_c.presenter->showInfo(*outcome.info);
            if (done) done();
        });
}

UpdateService::CheckOutcome UpdateService::runCheck(bool showUpToDate) {
    // The note is kept only when the user asked, so automatic checks that find nothing stay
    // silent.
    auto finish = [showUpToDate](const QString& text) {
        return CheckOutcome{std::nullopt, showUpToDate ? std::optional(text) : std::nullopt};
    };
    // A malformed URL, a transport error or a status other than 200 moves on to the next mirror;
    // the first 200 decides, and if none answers the result is "check failed".
    for (const QString& mirror : m_c.manifestURLs) {
        QUrl url(mirror, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) continue;
        QUrlQuery query;
        // setQuery replaces any query the mirror URL had; the changing t value, together with
        // no-cache, keeps a cache from answering with an older manifest.
        query.addQueryItem(QStringLiteral("t"), QString::number(m_c.unixTime()));
        url.setQuery(query);
        HttpRequest request;
        request.url = url.toString(QUrl::FullyEncoded);
        request.headers.set("Cache-Control", "no-cache");
        request.timeout = 6;
        AnswerLimitsTable::apply(request, AnswerKind::updateManifest);
        HttpResponse response;
        try {
            response = m_c.http->send(request);
        } catch (const HttpError& e) {
            debugLog(kTag + QStringLiteral("Mirror ") + mirror + QStringLiteral(" error: ") +
                     e.description());
            continue;
        }
        if (response.status != 200) {
            debugLog(kTag + QStringLiteral("Mirror ") + mirror + QStringLiteral(" failed: HTTP ") +
                     QString::number(response.status));
            continue;
        }
        // A mirror that answers with something else than a manifest ends
        // the check: the others are not asked.
        const UpdateManifestDecoded decoded = UpdateManifest::decode(response.body);
        if (!decoded.manifest) {
            debugLog(kTag + QStringLiteral("Check failed: ") + decoded.error);
            return finish(L10n::updateCheckFailed());
        }
        const UpdateManifest manifest = *decoded.manifest;
        debugLog(kTag + QStringLiteral("Latest version: ") + manifest.version +
                 QStringLiteral(", current: ") + m_c.currentVersion);
        // For example, manifest 1.4.0 against current 1.3.9 returns the manifest to offer; an
        // equal or older version gives the up-to-date note.
        if (isNewer(manifest.version, m_c.currentVersion)) return CheckOutcome{manifest, {}};
        debugLog(kTag + QStringLiteral("App is up to date"));
        return finish(L10n::updateUpToDate(m_c.currentVersion));
    }
    return finish(L10n::updateCheckFailed());
}

void UpdateService::showUpdateAlert(const UpdateManifest& manifest, std::function<void()> done) {
    // Two checks may find the same update (a manual one while an automatic
    // one runs): one alert, one installation.
    if (m_busy.exchange(true)) {
        debugLog(kTag + QStringLiteral("Update ") + manifest.version +
                 QStringLiteral(" is already offered or installing; skipping this alert"));
        if (done) done();
        return;
    }
    const QString title = L10n::updateAvailableTitle() + ' ' + manifest.version;
    const QString text = manifest.releaseNotes + QStringLiteral("\n\n") +
                         L10n::updateCurrentVersion() + QStringLiteral(": ") + m_c.currentVersion;
    // offerUpdate blocks until the user answers. On acceptance the progress window opens before
    // the blocking installation moves to another thread, and busy stays set until the installation
    // clears it; on refusal busy is cleared at once, so a later check can offer again.
    if (m_c.presenter->offerUpdate(title, text)) {
        m_c.presenter->showProgress(L10n::updateWindowTitle(),
                                 L10n::updateDownloading(manifest.version));
        runAsync([this, manifest] { downloadAndInstall(manifest); });
    } else {
        m_busy = false;
    }
    if (done) done();
}

// ------------------------------------------------------------- installation

void UpdateService::failInstall(const QString& code, const QString& message, const QString& alert,
                                const QString& target) {
    // The report goes out from the calling thread, and the presenter calls move to the main
    // thread. Busy is cleared only after showError returns, and with the widget presenter the box
    // is modal, so no new alert appears before it is dismissed.
    reportUpdate(code, message, target);
    onMain([this, alert] {
        m_c.presenter->closeProgress();
        m_c.presenter->showError(alert);
        m_busy = false;
    });
}

void UpdateService::downloadAndInstall(const UpdateManifest& manifest) {
    // Set here as well, so busy holds even when this is called directly rather than through the
    // alert.
    m_busy = true;
    const QString version = manifest.version;
    // Each status change is queued to the main thread, where the presenter's label lives.
    auto status = [this](const QString& text) {
        onMain([this, text] { m_c.presenter->setProgressStatus(text); });
    };
    status(L10n::updateDownloading(version));
    // Every failure takes the work folder and all in it along.
    try {
        const QString archive = createDownloadFile();
        download(manifest, archive);
        status(L10n::updateVerifying());
        verify(manifest, archive);
        status(L10n::updateInstalling());
        const QString folder = updateFolder();
        const QString bundle = extract(archive, folder);
        status(L10n::updateRestarting());
        startRelaunch(version, bundle, folder);
    } catch (const StoppedByTheQuit& stopped) {
        // A quit is not a failure: nothing is reported and no error is shown, only the progress
        // window is closed.
        removeWorkFolder();
        debugLog(kTag + QStringLiteral("The ") + stopped.stage + QStringLiteral(" of ") + version +
                 QStringLiteral(" was stopped by the quit; the next launch checks again"));
        onMain([this] {
            m_c.presenter->closeProgress();
            m_busy = false;
        });
    } catch (const StageFailure& f) {
        removeWorkFolder();
        failInstall(f.code, f.message, f.alert, version);
    } catch (const InstallError& e) {
        removeWorkFolder();
        debugLog(kTag + QStringLiteral("Install failed: ") + e.description);
        // The user sees a general install-failed alert, while the report carries the exact
        // description.
        reportUpdate(QStringLiteral("apply_failed"), e.description, version);
        onMain([this, e] {
            m_c.presenter->closeProgress();
            debugLog(kTag + QStringLiteral("Установка не удалась: ") + e.description);
            m_c.presenter->showError(L10n::updateFailedInstall());
            m_busy = false;
        });
    }
}

QString UpdateService::createDownloadFile() {
    // The body goes straight to disk; the archive is never held in memory.
    // It is downloaded, checked and unpacked inside a folder of this
    // installation's own, so nothing can be swapped in between.
    m_workFolder = makeWorkFolder();
    const QString download = m_workFolder + QStringLiteral("/update.zip");
    // O_EXCL fails if anything already exists at that name, and O_NOFOLLOW refuses a link. The
    // descriptor is closed at once because the HTTP client writes to the file by its path
    // (bodyFile).
    const int fd = ::open(QFile::encodeName(download).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw InstallError{QStringLiteral("The file “%1” could not be created.").arg(download)};
    ::close(fd);
    return download;
}

void UpdateService::download(const UpdateManifest& manifest, const QString& file) {
    // Stays -1 when no mirror gave any answer, so the report then reads "HTTP -1".
    int lastStatus = -1;
    bool passedSize = false;
    for (const QString& location : manifest.downloadLocations()) {
        const QUrl url(location, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) continue;
        debugLog(kTag + QStringLiteral("Downloading ") + location + QStringLiteral("..."));
        HttpRequest request;
        request.url = location;
        request.bodyFile = file;
        request.timeout = 60;
        // Measured from empty: an earlier mirror's answer does not count.
        QFile::resize(file, 0);
        AnswerLimitsTable::apply(request, AnswerKind::updateArchive);
        // An answer longer than the announced archive is not it, and an
        // endless one would fill the disk: stop at the announced size.
        request.maxBodyBytes = std::min(*request.maxBodyBytes, manifest.fileSize);
        try {
            const HttpResponse response = m_c.http->send(request);
            // A 200 with a short body also returns here; verify() rejects it by size.
            if (response.status == 200) return;
            lastStatus = response.status;
        } catch (const HttpError& e) {
            // Only the end of the run cancels a download.
            if (e.kind() == HttpErrorKind::cancelled)
                throw StoppedByTheQuit{QStringLiteral("download")};
            if (e.isAnswerTooLarge()) {
                passedSize = true;
                debugLog(kTag + QStringLiteral("Download mirror ") + location +
                         QStringLiteral(" sent more than the announced %1 bytes; stopped")
                             .arg(manifest.fileSize));
                continue;
            }
            debugLog(kTag + QStringLiteral("Download mirror ") + location +
                     QStringLiteral(" failed: ") + e.description());
        }
    }
    // If any mirror sent more than the announced size and none succeeded, the failure is reported
    // as a size mismatch rather than a download failure.
    if (passedSize)
        throw StageFailure{QStringLiteral("size_mismatch"),
                           QStringLiteral("expected %1 bytes, got more").arg(manifest.fileSize),
                           L10n::updateFailedDownload()};
    throw StageFailure{QStringLiteral("download_failed"),
                       QStringLiteral("HTTP ") + QString::number(lastStatus),
                       L10n::updateFailedDownload()};
}

void UpdateService::verify(const UpdateManifest& manifest, const QString& file) {
    // The manifest announces the archive's size: anything else is not the
    // published archive.
    const qint64 size = QFileInfo(file).size();
    // Size is checked before hashing, so a short or padded file fails without being read.
    if (size != manifest.fileSize) {
        debugLog(kTag + QStringLiteral("Size mismatch! Expected: %1 bytes, got %2")
                            .arg(manifest.fileSize)
                            .arg(size));
        throw StageFailure{
            QStringLiteral("size_mismatch"),
            QStringLiteral("expected %1 bytes, got %2").arg(manifest.fileSize).arg(size),
            L10n::updateFailedDownload()};
    }
    const std::optional<QString> digest = sha256OfFile(file);
    // An unreadable file is an InstallError, reported as apply_failed, not as a digest mismatch.
    if (!digest) throw InstallError{QStringLiteral("The downloaded file could not be read.")};
    debugLog(kTag + QStringLiteral("SHA256: ") + *digest);
    // The comparison ignores case, so an upper-case digest in the manifest still matches; the
    // report shows only the first 12 characters of each.
    if (digest->toLower() != manifest.sha256.toLower()) {
        debugLog(kTag + QStringLiteral("SHA256 mismatch! Expected: ") + manifest.sha256);
        throw StageFailure{QStringLiteral("sha256_mismatch"),
                           QStringLiteral("expected ") + manifest.sha256.left(12) +
                               QStringLiteral(", got ") + digest->left(12),
                           L10n::updateFailedDownload()};
    }
}

QString UpdateService::extract(const QString& archive, const QString& folder) {
    const StoppedByTheQuit stopped{QStringLiteral("unpacking")};
    // Checked once before starting, so a quit that came during verification never launches unzip.
    if (m_c.endOfRun.stop_requested()) throw stopped;
    QProcess unzip;
    unzip.setProcessChannelMode(QProcess::MergedChannels);
    // -o overwrites without asking, and -d unpacks into the work folder, next to the archive.
    unzip.start(m_c.unzipProgram, {QStringLiteral("-o"), archive, QStringLiteral("-d"), folder});
    // -1 waits with no time limit.
    if (!unzip.waitForStarted(-1))
        throw InstallError{QStringLiteral("unzip could not be started: ") + unzip.errorString()};
    // A large archive on a slow disk takes a while: the end of the run ends
    // the unpacking rather than leave it writing into a folder nobody will
    // use (the caller removes the folder).
    constexpr int kStopCheckMs = 50;
    // Polls every 50 ms; the loop ends when unzip finishes or is no longer running, or kills it
    // and waits for it once the run is ending.
    while (!unzip.waitForFinished(kStopCheckMs) && unzip.state() != QProcess::NotRunning) {
        if (!m_c.endOfRun.stop_requested()) continue;
        unzip.kill();
        unzip.waitForFinished(-1);
        throw stopped;
    }
    // A crash counts as exit code -1, so it fails like any non-zero exit.
    const int exitCode = unzip.exitStatus() == QProcess::NormalExit ? unzip.exitCode() : -1;
    if (exitCode != 0)
        throw StageFailure{QStringLiteral("extract_failed"),
                           QStringLiteral("unzip exit ") + QString::number(exitCode),
                           L10n::updateFailedInstall()};
    const std::optional<QString> bundle = findBundle(folder);
    if (!bundle)
        throw StageFailure{QStringLiteral("extract_failed"), QStringLiteral("no .app in archive"),
                           L10n::updateFailedInstall()};
    debugLog(kTag + QStringLiteral("Extracted: ") + QFileInfo(*bundle).fileName());
    return *bundle;
}

void UpdateService::startRelaunch(const QString& version, const QString& bundle,
                                  const QString& folder) {
    QString scriptError;
    // The script is written into the work folder at scriptPath(), so the script's final removal of
    // that folder also takes the script.
    if (!SafeFile::replace(scriptPath(), relaunchScript(), 0700, &scriptError))
        throw InstallError{QStringLiteral("The script could not be written: ") + scriptError};

    // The marker and the report come first: once the script runs, this
    // process may be gone at any moment.
    m_c.settings->set(QLatin1String(pendingUpdateKey), version);
    // On disk now, not once the settings' writer gets to it: the new copy
    // reads the marker at its first start.
    m_c.settings->flush();
    reportUpdate(QStringLiteral("apply_started"),
                 QStringLiteral("Installing update ") + version + QStringLiteral(" from ") +
                     m_c.currentVersion,
                 version);
    // bash receives the script path as $0, and the next four match the script's $1 to $4: pid,
    // installed path, new bundle, work folder.
    const QStringList arguments{scriptPath(), QString::number(m_c.pid), m_c.installedPath, bundle,
                                folder};
    if (!QProcess::startDetached(m_c.bashProgram, arguments)) {
        // The marker is taken back so the next start does not report an installation that never
        // began.
        m_c.settings->remove(QLatin1String(pendingUpdateKey));
        throw InstallError{QStringLiteral("The installer script could not be started.")};
    }
    debugLog(kTag + QStringLiteral("Relaunch script started, terminating..."));
    // Termination runs on the main thread; the script waits up to 3 seconds for this pid before it
    // kills it.
    onMain([this] { m_c.terminate(); });
}
