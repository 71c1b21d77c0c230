// Download, verification, unpacking and the hand-over to the script; then
// the script itself, run for real on a temporary installation whose paths
// hold characters a shell would otherwise act on.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QScopeGuard>
#include <atomic>
#include <cerrno>
#include <future>
#include <thread>

#include "UpdateTestKit.h"
#include "core/L10n.h"
#include "platform/PrivateFiles.h"

using namespace updatetest;

namespace {

// The new program writes a file named started one level above its own bin folder, so for a bundle
// at X the file X/started appears once the new binary has actually run.
const QByteArray kNewBinary = "#!/bin/sh\necho started > \"$(dirname \"$0\")/../started\"\n";

// An archive holding one bundle "Ormil" (and whatever else `extra` adds).
QByteArray bundleArchive(const QString& name,
                         const std::function<void(const QString&)>& extra = {}) {
    // Each name gets its own staging folder under the test root, and it is emptied first so a name
    // used twice starts from nothing.
    const QString staging = testsupport::root() + "/stage-" + name;
    QDir(staging).removeRecursively();
    makeBundle(staging + "/Ormil", kNewBinary);
    QStringList entries{"Ormil"};
    if (extra) {
        extra(staging);
        // The top entries are listed again because `extra` may add, rename or replace them; for
        // example, the nested case leaves only "release" at the top.
        entries = QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    return zipOf(staging, entries);
}

// The permission bits of a path itself (a link is not followed).
unsigned modeOf(const QString& path) {
    struct stat info {};
    // A path that cannot be examined yields 0, which matches no expected mode, so a missing folder
    // fails the mode checks instead of passing them.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits, so a private folder compares equal to 0700.
    return info.st_mode & 07777;
}

// Hidden and System are included so dot-files and dangling links also count, which keeps the
// "nothing left behind" checks strict.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

// Stands in for bash: writes the arguments the script would get.
QString argumentRecorder() {
    const QString recorder = testsupport::root() + "/record-args";
    // Each argument is written on its own line to a file named after the recorder plus ".out", and
    // that file appears only when the service actually started the program.
    testsupport::writeFile(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.out\"\n");
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::ExeOwner);
    // Output left by an earlier run is removed so that a later wait sees only this installation's
    // arguments.
    QFile::remove(recorder + ".out");
    return recorder;
}

QStringList recordedArguments(const QString& recorder) {
    // If the recorder never ran within the wait, the result is an empty list, which fails any
    // comparison with the expected five arguments.
    if (!testsupport::waitUntil([&] { return QFileInfo::exists(recorder + ".out"); })) return {};
    return QString::fromUtf8(testsupport::readFile(recorder + ".out"))
        .split('\n', Qt::SkipEmptyParts);
}

// Runs one installation and waits until it failed or handed over.
void install(Rig& rig, const UpdateManifest& manifest) {
    // The call may return before the work ends, so the outcome is read from its effects: either an
    // alert was shown or the terminate hook was called.
    rig.service().downloadAndInstall(manifest);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !rig.presenter.errors.isEmpty() || rig.terminations > 0; }));
    // Pending events get a short time to run, so the progress close and the reports that follow
    // the failure or hand-over are in place before the test checks them.
    testsupport::processEvents(50);
}

}  // namespace

TEST(UpdateDownload, FailuresOfEachStage) {
    DevService stand;
    const QByteArray good = bundleArchive("good");
    publish(stand, "/__control/updates/archive?name=good.zip", good);
    // Only the first half of the good archive is published, so the download and digest succeed
    // against this case's own digest, and unzip fails on the truncated file.
    publish(stand, "/__control/updates/archive?name=corrupt.zip", good.left(good.size() / 2));
    const QByteArray nested = bundleArchive("nested", [](const QString& staging) {
        QDir().mkpath(staging + "/release");
        QDir().rename(staging + "/Ormil", staging + "/release/Ormil");
    });
    publish(stand, "/__control/updates/archive?name=nested.zip", nested);
    // The bundle at the top is a link to a bundle elsewhere on the disk.
    makeBundle(testsupport::root() + "/elsewhere/Ormil", kNewBinary);
    const QByteArray linked = bundleArchive("linked", [](const QString& staging) {
        QDir(staging + "/Ormil").removeRecursively();
        QFile::link(testsupport::root() + "/elsewhere/Ormil", staging + "/Ormil");
    });
    publish(stand, "/__control/updates/archive?name=linked.zip", linked);
    // The port was listened on briefly and then released, so the connection is refused; like the
    // malformed second URL, this is a transport error, which is reported as HTTP -1.
    const QString dead = "http://127.0.0.1:" + QString::number(closedPort()) + "/x.zip";
    const QString archiveUrl = stand.url("/updates/archive?name=");

    // An empty digest and a negative size mean "use what manifestFor derived from the archive", so
    // a case overrides only what it tests.
    struct Case {
        const char* name;
        QString url;
        QStringList more;
        QByteArray archive;
        QString digest;  // empty: the archive's own
        QString code;
        QString message;
        QString alert;
        qint64 fileSize = -1;  // the archive's own
    };
    const Case cases[] = {
        {"all 404",
         archiveUrl + "a.zip",
         {archiveUrl + "b.zip"},
         good,
         {},
         "download_failed",
         "HTTP 404",
         L10n::updateFailedDownload()},
        {"transport errors only",
         dead,
         {"::not a url::"},
         good,
         {},
         "download_failed",
         "HTTP -1",
         L10n::updateFailedDownload()},
        {"nothing usable",
         "",
         {},
         good,
         {},
         "download_failed",
         "HTTP -1",
         L10n::updateFailedDownload()},
        {"wrong digest",
         archiveUrl + "good.zip",
         {},
         good,
         QString(64, 'e'),
         "sha256_mismatch",
         "expected eeeeeeeeeeee, got " + UpdateService::sha256(good).left(12),
         L10n::updateFailedDownload()},
        {"corrupt zip",
         archiveUrl + "corrupt.zip",
         {},
         good.left(good.size() / 2),
         {},
         "extract_failed",
         "unzip exit 9",
         L10n::updateFailedInstall()},
        {"bundle not at the top",
         archiveUrl + "nested.zip",
         {},
         nested,
         {},
         "extract_failed",
         "no .app in archive",
         L10n::updateFailedInstall()},
        {"bundle is a link",
         archiveUrl + "linked.zip",
         {},
         linked,
         {},
         "extract_failed",
         "no .app in archive",
         L10n::updateFailedInstall()},
        {"longer than announced",
         archiveUrl + "good.zip",
         {},
         good,
         {},
         "size_mismatch",
         // Stopped at the announced size, so the whole length is never known.
         QString("expected %1 bytes, got more").arg(good.size() - 1),
         L10n::updateFailedDownload(),
         good.size() - 1},
        {"shorter than announced",
         archiveUrl + "good.zip",
         {},
         good,
         {},
         "size_mismatch",
         QString("expected %1 bytes, got %2").arg(good.size() + 1).arg(good.size()),
         L10n::updateFailedDownload(),
         good.size() + 1},
    };
    // Each case gets a fresh Rig, so no report, setting or busy state carries over from the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Nothing is ever run, whatever the outcome.
        rig.collaborators.bashProgram = "true";
        UpdateManifest m = manifestFor("2.0", c.archive, c.url);
        // The extra URLs replace the manifest's mirrors outright; an empty list leaves only the
        // main URL, and in "nothing usable" that URL is empty as well.
        m.downloadUrls = c.more;
        if (!c.digest.isEmpty()) m.sha256 = c.digest;
        // Announcing one byte fewer makes the service stop before the end, and announcing one byte
        // more makes it reach the end short, which yields the two size_mismatch messages.
        if (c.fileSize >= 0) m.fileSize = c.fileSize;
        install(rig, m);
        ASSERT_EQ(rig.reports.size(), 1u);
        EXPECT_EQ(rig.reports[0].code, c.code);
        // Only the first word and its space are compared here. For "unzip exit 9", that is "unzip
        // ", so the exit code of the local unzip does not have to match exactly.
        EXPECT_TRUE(rig.reports[0].message.startsWith(c.message.left(c.message.indexOf(' ') + 1)))
            << rig.reports[0].message.toStdString();
        // The full message is compared for every case except the corrupt archive, because only its
        // text depends on the unzip program installed.
        if (c.code != "extract_failed" || c.message.startsWith("no")) {
            EXPECT_EQ(rig.reports[0].message, c.message);
        }
        EXPECT_EQ(rig.reports[0].context.value("target_version").toString(), "2.0");
        EXPECT_EQ(rig.presenter.errors, QStringList{c.alert});
        EXPECT_EQ(rig.presenter.progress.last(), "close");
        EXPECT_EQ(rig.terminations, 0);
        EXPECT_FALSE(rig.settings->contains(UpdateService::pendingUpdateKey));
        EXPECT_FALSE(rig.service().isBusy());
        // Nothing reaches the installation path, whatever stage failed.
        EXPECT_FALSE(QFileInfo::exists(rig.collaborators.installedPath));
        // A failed installation takes its download and unpacked files along.
        EXPECT_EQ(entries(rig.collaborators.tempDir), QStringList{});
        // The folder is removed so that the next case's Rig recreates it empty with mkpath.
        QDir(rig.collaborators.tempDir).removeRecursively();
    }
    // The clean-up removed the unpacked link, not what it led to.
    EXPECT_TRUE(QFileInfo(testsupport::root() + "/elsewhere/Ormil/bin/ormil").isFile());
    // The log keeps both sizes for the shorter answer, for example "Expected: N+1 bytes, got N"
    // for an archive of N bytes.
    EXPECT_TRUE(testsupport::debugLogText().contains(
        QString("[Update] Size mismatch! Expected: %1 bytes, got %2")
            .arg(good.size() + 1)
            .arg(good.size())));
    EXPECT_TRUE(testsupport::debugLogText().contains("[Update] SHA256 mismatch! Expected: " +
                                                     QString(64, 'e')));
}

TEST(UpdateDownload, HandsOverToTheScript) {
    DevService stand;
    // A metadata folder sorts before the bundle; the bundle is still found.
    const QByteArray archive = bundleArchive("meta", [](const QString& staging) {
        QDir().mkpath(staging + "/.metadata");
        testsupport::writeFile(staging + "/.metadata/info", "x");
        QDir().mkpath(staging + "/Docs");
        testsupport::writeFile(staging + "/Docs/readme", "x");
    });
    publish(stand, "/__control/updates/archive?name=u.zip", archive);
    // The current version is given so the apply_started message can name both versions, "from
    // 1.0".
    Rig rig("1.0");
    // The script is recorded, not run: a stand-in "bash" writes its arguments.
    const QString recorder = argumentRecorder();
    rig.collaborators.bashProgram = recorder;
    // The application's private temporary folder holds the work folder.
    rig.collaborators.tempDir.clear();
    // 404 first, then the archive; the digest in upper case still matches.
    UpdateManifest m = manifestFor("2.0", archive, stand.url("/updates/archive?name=gone.zip"));
    m.downloadUrls = QStringList{stand.url("/updates/archive?name=u.zip")};
    // The manifest's digest is turned to upper case, so the comparison must ignore case for the
    // installation to reach the hand-over.
    m.sha256 = m.sha256.toUpper();
    install(rig, m);

    EXPECT_TRUE(rig.presenter.errors.isEmpty()) << rig.presenter.errors.join("; ").toStdString();
    EXPECT_EQ(rig.terminations, 1);
    // A successful hand-over produces exactly one report, apply_started, and no failure code.
    EXPECT_EQ(rig.codes(), QStringList{"apply_started"});
    EXPECT_EQ(rig.reports[0].message, "Installing update 2.0 from 1.0");
    // The pending marker holds the target version, so a later launch can tell which update it was
    // waiting for.
    EXPECT_EQ(rig.settings->string(UpdateService::pendingUpdateKey), QString("2.0"));
    EXPECT_EQ(rig.presenter.progress,
              (QStringList{L10n::updateDownloading("2.0"), L10n::updateVerifying(),
                           L10n::updateInstalling(), L10n::updateRestarting()}));
    // The work folder's name is chosen by the service, so the test asks for it instead of assuming
    // one.
    const QString folder = rig.service().updateFolder();
    EXPECT_EQ(testsupport::readFile(rig.service().scriptPath()), UpdateService::relaunchScript());
    // The script receives, in this order: the script path, the pid from the Rig (424242), the
    // installed path, the unpacked bundle and the work folder to remove.
    EXPECT_EQ(recordedArguments(recorder),
              (QStringList{rig.service().scriptPath(), "424242", rig.collaborators.installedPath,
                           folder + "/Ormil", folder}));
    // Everything lies in a folder only this user may enter, the archive
    // readable by this user alone.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), PrivateFiles::temporaryDirectory());
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + "/update.zip"), 0600u);
    EXPECT_TRUE(rig.service().scriptPath().startsWith(folder + "/"));
    // The log names the entry that was taken as the bundle.
    EXPECT_TRUE(testsupport::debugLogText().contains("[Update] Extracted: Ormil"));
}

// A mirror whose archive never ends: one connection, answered with 200 and
// then bytes for as long as the client reads them.
class EndlessMirror {
public:
    EndlessMirror() {
        // SOCK_CLOEXEC keeps the listener out of child processes that tests start, such as unzip
        // or bash.
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The length is an in-out value for getsockname, which writes back the port the kernel
        // chose, because sin_port was left at 0.
        socklen_t length = sizeof(address);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            // One connection is served; when the destructor shuts the listener down, a pending
            // accept returns an error and the thread ends.
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0) return;
            char request[4096];
            // The request is read once and ignored: every path gets the same endless answer.
            [[maybe_unused]] const ssize_t got = ::recv(client, request, sizeof(request), 0);
            // The header has no Content-Length, so the client learns the body's size only from the
            // manifest.
            const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n\r\n";
            const QByteArray chunk(64 * 1024, 'z');
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the test process.
            bool open = ::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL) > 0;
            // The loop ends when the client stops reading and closes the connection, or when 1 GiB
            // has been sent.
            while (open && m_sent < kGiveUp) {
                const ssize_t n =
                    ::send(client, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
                open = n > 0;
                if (open) m_sent += n;
            }
            ::close(client);
        });
    }
    ~EndlessMirror() {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        // Joining waits for the serving thread, which ends once the client is gone or the listener
        // is shut down.
        m_thread.join();
    }
    QString url() const { return QString("http://127.0.0.1:%1/endless.zip").arg(m_port); }
    // The count lets a test show that the client stopped early instead of reading the whole
    // gigabyte.
    qint64 sent() const { return m_sent; }
    // Far more than any test waits for.
    static constexpr qint64 kGiveUp = qint64(1) << 30;

private:
    int m_listener = -1;
    int m_port = 0;
    // The count is atomic because the serving thread writes it while the test thread reads it.
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};

TEST(UpdateDownload, AnAnswerPastTheAnnouncedSizeIsStopped) {
    EndlessMirror mirror;
    Rig rig("1.0");
    rig.collaborators.bashProgram = "true";
    // The archive's content does not matter here; it fixes the announced size at 100000 bytes, and
    // the mirror goes far past that.
    UpdateManifest m = manifestFor("2.0", QByteArray(100000, 'z'), mirror.url());
    install(rig, m);
    ASSERT_EQ(rig.codes(), QStringList{"size_mismatch"});
    EXPECT_EQ(rig.reports[0].message.toStdString(), "expected 100000 bytes, got more");
    EXPECT_EQ(rig.presenter.errors, QStringList{L10n::updateFailedDownload()});
    // Fewer than 1 GiB sent shows the download was cut off at the limit, not read to the mirror's
    // end.
    EXPECT_LT(mirror.sent(), EndlessMirror::kGiveUp) << mirror.sent();
    EXPECT_EQ(entries(rig.collaborators.tempDir), QStringList{});
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[Update] Download mirror " + mirror.url() +
        " sent more than the announced 100000 bytes; stopped"));
}

TEST(UpdateDownload, WhatAnotherUserPreparedIsNeitherUsedNorFollowed) {
    DevService stand;
    const QByteArray archive = bundleArchive("takeover");
    publish(stand, "/__control/updates/archive?name=t.zip", archive);
    // Another user's files: a bundle of theirs, and a folder and a file of
    // this user's that links lead to.
    const QString theirs = testsupport::root() + "/theirs";
    const QString victim = testsupport::root() + "/victim";
    struct Case {
        const char* name;
        std::function<void(const QString& tmp)> prepare;
    };
    const Case cases[] = {
        {"a folder open to everyone at the old name",
         [&](const QString& tmp) {
             makeBundle(tmp + "/ormil-update/Ormil", "#!/bin/sh\necho theirs\n");
             testsupport::writeFile(tmp + "/ormil-update/marker", "theirs");
             // The other user's folder is given an open mode, so that using it would let them swap
             // files inside.
             QFile::setPermissions(tmp + "/ormil-update", QFileDevice::Permissions(0x7777));
         }},
        {"links at the old names",
         [&](const QString& tmp) {
             // Both old names now lead into this user's own folder and file, so writing through
             // them would change "keep".
             QFile::link(victim, tmp + "/ormil-update");
             QFile::link(victim + "/keep", tmp + "/ormil-update.sh");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig("1.0");
        const QString tmp = rig.collaborators.tempDir;
        QDir(tmp).removeRecursively();
        QDir().mkpath(tmp);
        // "keep" is written again for every case, so each case checks its own effect on it.
        testsupport::writeFile(victim + "/keep", "mine");
        c.prepare(tmp);
        // The names present before the installation are kept so the test can show that none was
        // reused or removed.
        const QStringList before = entries(tmp);
        const QString recorder = argumentRecorder();
        rig.collaborators.bashProgram = recorder;
        install(rig, manifestFor("2.0", archive, stand.url("/updates/archive?name=t.zip")));

        ASSERT_TRUE(rig.presenter.errors.isEmpty()) << rig.presenter.errors.join(";").toStdString();
        const QString folder = rig.service().updateFolder();
        const QStringList args = recordedArguments(recorder);
        // Five arguments are expected: script, pid, installed path, bundle and work folder.
        ASSERT_EQ(args.size(), 5);
        EXPECT_EQ(args[3], folder + "/Ormil");
        EXPECT_EQ(args[4], folder);
        // The work folder must be a fresh name, not the prepared one, whether that was a folder or
        // a link.
        EXPECT_FALSE(before.contains(QFileInfo(folder).fileName())) << "a new folder";
        EXPECT_EQ(modeOf(folder), 0700u);
        // The unpacked program is this archive's, not the other user's "echo theirs".
        EXPECT_EQ(testsupport::readFile(folder + "/Ormil/bin/ormil"), kNewBinary);
        // What was there is untouched, and the links lead nowhere new.
        for (const QString& name : before)
            EXPECT_TRUE(entries(tmp).contains(name)) << name.toStdString();
        EXPECT_EQ(entries(victim), QStringList{"keep"});
        EXPECT_EQ(testsupport::readFile(victim + "/keep"), "mine");
        // The link case has no marker or mode of its own to check, so it stops here.
        if (QFileInfo(tmp + "/ormil-update").isSymLink()) continue;
        // The other user's folder keeps its content and its open mode: the service neither used it
        // nor repaired it.
        EXPECT_EQ(testsupport::readFile(tmp + "/ormil-update/marker"), "theirs");
        EXPECT_EQ(modeOf(tmp + "/ormil-update"), 0777u);
    }
}

// The end of the run cuts the download short (the client is shut down):
// that is no failure of the update. Nothing is shown or reported, and the
// work folder with the partial archive goes.
TEST(UpdateDownload, ADownloadTheQuitCutsShortIsNoFailure) {
    DevService stand;
    const QByteArray archive = bundleArchive("cut");
    publish(stand, "/__control/updates/archive?name=cut.zip", archive);
    // The request for the archive is held open, so the download stays in flight until the test
    // ends it.
    stand.hold("/updates/archive");
    Rig rig("1.0");
    rig.collaborators.bashProgram = "true";
    // The installation runs on another thread because the call does not return while the archive
    // request is held.
    auto download = std::async(std::launch::async, [&] {
        rig.service().downloadAndInstall(
            manifestFor("2.0", archive, stand.url("/updates/archive?name=cut.zip")));
    });
    // Once one request is in flight, the work folder already exists, which the next line checks.
    ASSERT_TRUE(testsupport::waitUntil([&] { return stand.inFlight() == 1; }));
    ASSERT_EQ(entries(rig.collaborators.tempDir).size(), 1);
    // Shutting the client down stands in for the quit, which ends the transfer under way.
    rig.http.shutDown();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return download.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
               !rig.service().isBusy();
    }));
    // The held request is released only after the service has given up, so its late answer finds
    // no listener.
    stand.release();
    EXPECT_EQ(rig.codes(), QStringList{});
    EXPECT_EQ(rig.presenter.errors, QStringList{});
    ASSERT_FALSE(rig.presenter.progress.isEmpty());
    EXPECT_EQ(rig.presenter.progress.last(), "close");
    EXPECT_EQ(rig.terminations, 0);
    // The work folder and its partial archive are gone.
    EXPECT_EQ(entries(rig.collaborators.tempDir), QStringList{});
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[Update] The download of 2.0 was stopped by the quit; the next launch checks again"));
}

// The end of the run cuts a slow unpacking short as it cuts the download:
// unzip does not outlive the quit, and what it unpacked goes with the work
// folder. Nothing is shown or reported.
TEST(UpdateDownload, AnUnpackingTheQuitCutsShortIsEndedAndRemoved) {
    DevService stand;
    const QByteArray archive = bundleArchive("slow");
    publish(stand, "/__control/updates/archive?name=slow.zip", archive);
    Rig rig("1.0");
    rig.collaborators.bashProgram = "true";
    // Stands in for unzip (-o ARCHIVE -d FOLDER) on a slow disk: unpacks a
    // part, gives its process id and keeps on.
    const QString unzip = testsupport::root() + "/slow-unzip";
    const QString pidFile = testsupport::root() + "/slow-unzip.pid";
    // The script is called as "-o ARCHIVE -d FOLDER", so $4 is the folder. The pid is written to a
    // new file and then renamed, so the reader never sees a partial number. exec makes the
    // sleeping process keep that same pid.
    testsupport::writeFile(unzip, "#!/bin/sh\n"
                                  "mkdir -p \"$4/Ormil/bin\" && echo part > \"$4/Ormil/bin/ormil\"\n"
                                  "echo $$ > \"$0.pid.new\" && mv \"$0.pid.new\" \"$0.pid\"\n"
                                  "exec sleep 600\n");
    QFile::setPermissions(unzip, QFile::ReadOwner | QFile::ExeOwner);
    rig.collaborators.unzipProgram = unzip;
    auto installing = std::async(std::launch::async, [&] {
        rig.service().downloadAndInstall(
            manifestFor("2.0", archive, stand.url("/updates/archive?name=slow.zip")));
    });
    qint64 pid = 0;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        pid = testsupport::readFile(pidFile).trimmed().toLongLong();
        return pid > 0;
    }));
    auto noLeftover = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });
    const QStringList work = entries(rig.collaborators.tempDir);
    ASSERT_EQ(work.size(), 1);
    // Part of the bundle exists before the stop, so its removal below is a real removal.
    ASSERT_TRUE(QFileInfo::exists(rig.collaborators.tempDir + "/" + work[0] + "/Ormil/bin/ormil"));

    // Stopping the token stands in for the end of the run reaching the unpacking.
    rig.endOfRun.request_stop();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return installing.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
               !rig.service().isBusy();
    }));
    // Ended and reaped: no such process any more.
    errno = 0;
    // Signal 0 only tests whether the pid exists; an unreaped child would still exist, so ESRCH
    // shows the process was ended and reaped.
    EXPECT_EQ(::kill(pid_t(pid), 0), -1);
    EXPECT_EQ(errno, ESRCH);
    // The guard is dismissed only when the process is known to be gone.
    if (errno == ESRCH) noLeftover.dismiss();
    EXPECT_EQ(entries(rig.collaborators.tempDir), QStringList{});
    EXPECT_EQ(rig.codes(), QStringList{});
    EXPECT_EQ(rig.presenter.errors, QStringList{});
    ASSERT_FALSE(rig.presenter.progress.isEmpty());
    EXPECT_EQ(rig.presenter.progress.last(), "close");
    EXPECT_EQ(rig.terminations, 0);
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[Update] The unpacking of 2.0 was stopped by the quit; the next launch checks again"));
}

TEST(UpdateDownload, AScriptThatCannotStartLeavesNoMarker) {
    DevService stand;
    const QByteArray archive = bundleArchive("nostart");
    publish(stand, "/__control/updates/archive?name=n.zip", archive);
    Rig rig("1.0");
    // The shell does not exist, so starting the script fails after apply_started has already been
    // reported.
    rig.collaborators.bashProgram = testsupport::root() + "/no-such-shell";
    install(rig, manifestFor("2.0", archive, stand.url("/updates/archive?name=n.zip")));
    EXPECT_EQ(rig.terminations, 0);
    EXPECT_EQ(rig.codes(), (QStringList{"apply_started", "apply_failed"}));
    // No pending marker is left, so the next launch does not wait for an update that never ran.
    EXPECT_FALSE(rig.settings->contains(UpdateService::pendingUpdateKey));
    EXPECT_EQ(rig.presenter.errors, QStringList{L10n::updateFailedInstall()});
    EXPECT_TRUE(testsupport::debugLogText().contains("[Update] Установка не удалась: "));
}

TEST(UpdateScript, ReplacesOnlyAfterTheOldProcessAndSurvivesHostilePaths) {
    // Every path holds a quote, a dollar, a backtick and a space.
    const QString base = testsupport::root() + "/it's $HOME `id` dir";
    const QString installed = base + "/opt/Ormil";
    const QString work = base + "/tmp/ormil-update";
    makeBundle(installed, "#!/bin/sh\nexit 0\n");
    // This file exists only in the old bundle, so its absence later shows that the old bundle was
    // replaced, not merged with the new one.
    testsupport::writeFile(installed + "/old-only", "old");
    makeBundle(work + "/Ormil", kNewBinary);
    const QString script = base + "/tmp/ormil-update.sh";
    testsupport::writeFile(script, UpdateService::relaunchScript());

    // The old process: it must be gone before anything is replaced.
    QProcess old;
    old.start("sleep", {"600"});
    ASSERT_TRUE(old.waitForStarted());
    QProcess bystander;  // another process must survive
    bystander.start("sleep", {"600"});
    ASSERT_TRUE(bystander.waitForStarted());

    // The script is started detached, in the same way it must outlive the process it replaces.
    QProcess::startDetached(
        "bash", {script, QString::number(old.processId()), installed, work + "/Ormil", work});
    // The started file appears only when the new binary runs from the installed path, which
    // happens after the replacement.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(installed + "/started"); }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return old.state() == QProcess::NotRunning; }));
    EXPECT_EQ(old.exitStatus(), QProcess::CrashExit);  // killed after its 3 s of grace
    // Nothing of the old bundle remains beside the new one.
    EXPECT_FALSE(QFileInfo::exists(installed + "/old-only"));
    EXPECT_TRUE(QFileInfo(installed + "/bin/ormil").isExecutable());
    // The script removes itself, and after that the work folder is expected gone too.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(script); }));
    EXPECT_FALSE(QFileInfo::exists(work));
    // Only the bundle is left in its parent folder, with no backup or temporary copy.
    EXPECT_EQ(QDir(base + "/opt").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"Ormil"});
    // The script ended only the process whose pid it was given.
    EXPECT_EQ(bystander.state(), QProcess::Running);
    bystander.kill();
    bystander.waitForFinished();
}

TEST(UpdateScript, AFailedCopyKeepsTheOldInstallation) {
    const QString base = testsupport::root() + "/failing";
    const QString installed = base + "/opt/Ormil";
    makeBundle(installed, "#!/bin/sh\necho relaunched > \"$(dirname \"$0\")/../relaunched\"\n");
    const QString script = base + "/ormil-update.sh";
    testsupport::writeFile(script, UpdateService::relaunchScript());
    // The new bundle does not exist: the copy fails.
    QProcess run;
    // A missing bundle is passed, so the copy step is bound to fail.
    run.start("bash", {script, "999999999", installed, base + "/missing/Ormil", base + "/work"});
    ASSERT_TRUE(run.waitForFinished(20000));
    // The old program writes "relaunched", so its appearance shows the script started the old
    // installation again after the failed copy.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return QFileInfo::exists(installed + "/relaunched"); }));
    EXPECT_TRUE(QFileInfo(installed + "/bin/ormil").isFile());
    // No backup or partial copy stays beside the kept installation.
    EXPECT_EQ(QDir(base + "/opt").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"Ormil"});
}

TEST(UpdateScript, BundleIsTheFirstFolderWithTheProgram) {
    const QString folder = testsupport::root() + "/unpacked";
    // A folder without bin/ormil is skipped, and so is the plain file "0-file", although both sort
    // first.
    QDir().mkpath(folder + "/A-docs");
    makeBundle(folder + "/Ormil-2", "x");
    // Both bundles qualify, and "Ormil-1" sorts before "Ormil-2", so the choice follows name
    // order, not the order of creation.
    makeBundle(folder + "/Ormil-1", "x");
    testsupport::writeFile(folder + "/0-file", "x");
    EXPECT_EQ(UpdateService::findBundle(folder), QString(folder + "/Ormil-1"));
    EXPECT_FALSE(UpdateService::findBundle(folder + "/A-docs"));
    // Neither a folder with no bundle in it nor a path that does not exist yields a bundle.
    EXPECT_FALSE(UpdateService::findBundle(testsupport::root() + "/none"));
}
