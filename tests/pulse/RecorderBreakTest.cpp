// A dictation whose recording breaks off on a real sound server: the server
// goes away, or the disk under the recording fills. What was recorded up to
// the break is sent (or kept for retry), the user is told once, and once the
// server is back the next dictation records without a restart.
//
// The full disk is a small tmpfs mounted in a mount namespace of this test's
// own: the test runs itself again under `unshare --mount`, so nothing else
// on the machine sees the mount.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "audio/AacEncoder.h"
#include "audio/OggOpus.h"
#include "core/L10n.h"
#include "pipeline/DictationDispatch.h"
#include "platform/pulse/PulseAudioCapture.h"
#include "platform/pulse/PulseServer.h"
#include "pulse/RecorderSurroundings.h"
#include "support/PrivateMounts.h"
#include "support/PulseProbe.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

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
                                            const QString&, const QString& recording) {
            kept.push_back({audio, format});
            QFile::remove(recording);  // what the queue does once it has kept the audio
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
    if (!testsupport::inPrivateMountNamespace()) return;
    connect();
    const QString dir = testsupport::root() + "/small-disk";
    ASSERT_TRUE(testsupport::mountTmpfs(dir, 1 << 20));
    serviceFails = true;
    makeRecorder(dir);

    recordFor(1.0);
    const QString path = *recorder->recordingURL();
    // Everything left on the disk goes to another file.
    ASSERT_FALSE(testsupport::fillDisk(dir).isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return kept.size() == 1; }, 60000));
    EXPECT_EQ(uploadCount(), 1);
    EXPECT_EQ(kept[0].format, "ogg");
    EXPECT_GT(kept[0].bytes.size(), 1000);
    expectToldOnce(L10n::recordingInterruptedDiskFull());
    EXPECT_EQ(app.lastError().value_or(""), "Transcription failed — saved for retry");
    // The retry queue took the audio: the recording's file is gone.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFile::exists(path); }));
}

}  // namespace
