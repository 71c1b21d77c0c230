// A dictation whose recording breaks off on a real sound server: the server
// goes away, or the disk under the recording fills. What was recorded up to
// the break is sent (or kept for retry), the user is told once, and once the
// server is back the next dictation records without a restart.
//
// The full disk is a small tmpfs mounted in a mount namespace of this test's
// own: the test runs itself again under `unshare --mount`, so nothing else
// on the machine sees the mount.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "audio/AacEncoder.h"
#include "audio/OggOpus.h"
#include "core/L10n.h"
#include "pipeline/DictationDispatch.h"
#include "platform/pulse/PulseAudioCapture.h"
#include "platform/pulse/PulseServer.h"
#include "pulse/RecorderSurroundings.h"
#include "support/PulseProbe.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr char kInPrivateMounts[] = "ORMIL_TEST_PRIVATE_MOUNTS";

// Runs the current test again in a private mount namespace; false when this
// already is that run.
bool rerunInPrivateMounts() {
    if (qEnvironmentVariableIsSet(kInPrivateMounts)) return false;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kInPrivateMounts, "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start("unshare",
                {"--mount", "--propagation", "private", QCoreApplication::applicationFilePath(),
                 QString("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
    EXPECT_TRUE(child.waitForFinished(180000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the run in the private mount namespace failed";
    return true;
}

class RecorderBreak : public ::testing::Test, protected RecorderSurroundings {
protected:
    void SetUp() override {
        if (!testsupport::hasPulse()) GTEST_SKIP() << "no PulseAudio test environment";
    }

    // The daemon and this program's connection to it.
    void connect() {
        ASSERT_TRUE(startDaemon());
        server = std::make_unique<PulseServer>(daemon.address().toUtf8(), 3s);
    }

    // The private daemon with a loud microphone: a sine source.
    bool startDaemon() {
        return daemon.start() &&
               pulseprobe::pactl({"load-module", "module-sine-source", "source_name=private_mic",
                                  "rate=16000", "frequency=440"},
                                 daemon.address()) &&
               pulseprobe::pactl({"set-default-source", "private_mic"}, daemon.address());
    }

    // The recorder on the private daemon, with the whole dispatch: the
    // speech service and the retry queue are stand-ins that remember.
    void makeRecorder(const QString& directory) {
        auto d = std::make_shared<DictationDispatch::Services>();
        d->context = &context;
        d->appState = &app;
        d->overlay = &overlay;
        d->sounds = &sounds;
        d->notifier = &notifier;
        d->settings = &settings;
        d->finishStreaming = [](const QString&, const QString&) { return std::nullopt; };
        d->transcribe = [this](const QByteArray& audio, const QString&, const QString&,
                               const QString&, const QString& format,
                               const std::optional<QString>&) -> QString {
            std::lock_guard lock(mutex);
            uploads.push_back({audio, format});
            if (serviceFails) throw std::runtime_error("The service is unavailable");
            return "heard";
        };
        d->encodeOpus = [](const QString& wav, int bitrate) {
            return OggOpus::encode(wav, bitrate);
        };
        d->encodeAAC = [](const QString& wav, const QString& m4a) {
            return AacEncoder::encode(wav, m4a);
        };
        d->resolveTone = [] { return QStringLiteral("neutral"); };
        d->saveFailedTranscription = [this](const QByteArray& audio, const QString& format,
                                            const QString&, const QString&, const QString&, double,
                                            const QString&) {
            kept.push_back({audio, format});
            return true;
        };
        d->reportError = [](const QString&, const QString&, const QString&, const QJsonObject&) {};
        d->deliver = [this](const QString& text, const QString&, double) { texts.push_back(text); };
        AudioRecorderService::Collaborators c = collaborators();
        c.makeRecorder = [this](const QString& path) {
            return std::make_unique<PulseAudioCapture>(path, QString(), *server);
        };
        c.recordingDirectory = [directory] { return directory; };
        c.dispatch = [d](FinishedRecording recording) {
            DictationDispatch::start(d, std::move(recording));
        };
        recorder = std::make_unique<AudioRecorderService>(std::move(c));
        QObject::connect(recorder.get(), &AudioRecorderService::recordingEndedByRecorder, &context,
                         [this] { ++endedByRecorder; });
    }

    // Starts a recording and lets it run for `seconds` of the recorder's
    // clock (the sine source delivers in bursts, ahead of that clock), with
    // at least that much audio in its file.
    void recordFor(double seconds) {
        QElapsedTimer running;
        running.start();
        recorder->startRecording();
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder->isRecording(); }));
        const QString path = *recorder->recordingURL();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return running.elapsed() >= qint64(seconds * 1000) &&
                       QFileInfo(path).size() > 44 + qint64(seconds * 32000);
            },
            60000));
    }

    int uploadCount() {
        std::lock_guard lock(mutex);
        return int(uploads.size());
    }

    struct Audio {
        QByteArray bytes;
        QString format;
    };
    PrivatePulseServer daemon;
    std::unique_ptr<PulseServer> server;
    std::unique_ptr<AudioRecorderService> recorder;
    QObject context;
    std::mutex mutex;
    std::vector<Audio> uploads;
    bool serviceFails = false;
    std::vector<Audio> kept;
    std::vector<QString> texts;
    int endedByRecorder = 0;

    // What every break shows: the error pill, a reason in lastError, one
    // notice saying what happened, and the hotkeys told.
    void expectToldOnce(const QString& notice) {
        EXPECT_NE(std::find(overlay.states.begin(), overlay.states.end(), OverlayState::error),
                  overlay.states.end());
        EXPECT_TRUE(app.lastError().has_value());
        ASSERT_EQ(notifier.notices.size(), 1u);
        EXPECT_EQ(notifier.notices[0].title, L10n::recordingInterruptedTitle());
        EXPECT_EQ(notifier.notices[0].body, notice);
        EXPECT_EQ(endedByRecorder, 1);
        EXPECT_FALSE(recorder->isRecording());
    }
};

TEST_F(RecorderBreak, TheServerGoingAwaySendsWhatWasRecordedAndTheNextDictationWorks) {
    connect();
    const QString dir = testsupport::root() + "/recordings";
    QDir().mkpath(dir);
    makeRecorder(dir);

    recordFor(1.5);
    daemon.kill();
    ASSERT_TRUE(testsupport::waitUntil([&] { return uploadCount() == 1; }, 60000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return texts.size() == 1; }));
    EXPECT_EQ(uploads[0].format, "ogg");
    EXPECT_GT(uploads[0].bytes.size(), 1000);
    expectToldOnce(L10n::recordingInterruptedSoundServer());

    // The server comes back: the next press records and sends as ever.
    ASSERT_TRUE(startDaemon());
    recordFor(1.0);
    recorder->stopRecording();
    ASSERT_TRUE(testsupport::waitUntil([&] { return uploadCount() == 2; }, 60000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return texts.size() == 2; }));
    EXPECT_EQ(uploads[1].format, "ogg");
    EXPECT_EQ(notifier.notices.size(), 1u);
    EXPECT_TRUE(testsupport::waitUntil([&] { return QDir(dir).isEmpty(); }));
}

TEST_F(RecorderBreak, AFullDiskKeepsWhatWasRecordedForRetryWhenTheServiceFails) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    if (rerunInPrivateMounts()) return;
    connect();
    const QString dir = testsupport::root() + "/small-disk";
    QDir().mkpath(dir);
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=1m,mode=0700"),
              0)
        << std::strerror(errno);
    serviceFails = true;
    makeRecorder(dir);

    recordFor(1.0);
    const QString path = *recorder->recordingURL();
    // Everything left on the disk goes to another file.
    {
        QFile filler(dir + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size()) {
        }
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return kept.size() == 1; }, 60000));
    EXPECT_EQ(uploadCount(), 1);
    EXPECT_EQ(kept[0].format, "ogg");
    EXPECT_GT(kept[0].bytes.size(), 1000);
    expectToldOnce(L10n::recordingInterruptedDiskFull());
    EXPECT_EQ(app.lastError().value_or(""), "Transcription failed — saved for retry");
    // The retry queue took the audio: the recording's file is gone.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFile::exists(path); }));
    EXPECT_EQ(::umount(QFile::encodeName(dir).constData()), 0);
}

}  // namespace
