// The recorder, ducking and tones on the test environment's PulseAudio
// daemon: speech goes into the virtual microphone, tones into the null sink.
#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <QDir>
#include <QElapsedTimer>
#include <QtEndian>
#include <atomic>
#include <mutex>
#include <thread>

#include "core/AppState.h"
#include "core/OverlayControl.h"
#include "fakes/FakeNotifier.h"
#include "fakes/FakeOverlay.h"
#include "fakes/FakeTonePlayer.h"
#include "pipeline/AudioDuckingService.h"
#include "pipeline/AudioRecorderService.h"
#include "pipeline/SoundService.h"
#include "platform/MicrophoneAccess.h"
#include "platform/Notifier.h"
#include "platform/SettingsStore.h"
#include "platform/TonePlayer.h"
#include "platform/pulse/PulseAudioCapture.h"
#include "platform/pulse/PulseServer.h"
#include "platform/pulse/PulseTonePlayer.h"
#include "platform/pulse/PulseVolume.h"
#include "pulse/RecorderSurroundings.h"
#include "support/PulseProbe.h"
#include "support/TestSupport.h"
#include "support/VirtualMic.h"

namespace {

// Reads the unsigned 32-bit little-endian field that starts at byte offset `at`, so the caller
// must leave at least four bytes after it.
quint32 le32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

std::vector<quint32> sinkChannels() {
    return pulseprobe::sinkVolume().channels;
}

void setSinkChannels(const QStringList& values) {
    // A failed ASSERT here returns only from this helper, not from the calling test; the test goes
    // on with the sink as it was.
    ASSERT_TRUE(pulseprobe::setSinkVolume(values));
}

class RealRecorder : public ::testing::Test, protected RecorderSurroundings {
protected:
    void SetUp() override {
        if (!testsupport::hasPulse()) GTEST_SKIP() << "no PulseAudio test environment";
        // The collaborators point into the RecorderSurroundings members, and the recorder is
        // destroyed before them because derived members are destroyed before base subobjects.
        recorder = std::make_unique<AudioRecorderService>(collaborators());
    }

    void startAndWait() {
        recorder->startRecording();
        // On a timeout the message shows the application's last error, or nothing if there is
        // none.
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder->isRecording(); }))
            << app.lastError().value_or("").toStdString();
    }

    // Records for `seconds` of real time (the main loop runs the meter).
    void recordFor(double seconds) {
        QElapsedTimer t;
        t.start();
        // The condition is met once `seconds` have passed; the extra 20 s only bounds the wait.
        // While waiting, the main loop keeps running, and that is where the meter ticks.
        testsupport::waitUntil([&] { return t.elapsed() >= qint64(seconds * 1000); },
                               int(seconds * 1000) + 20000);
    }

    std::unique_ptr<AudioRecorderService> recorder;
};

TEST_F(RealRecorder, SpeechFromTheMicrophoneEndsUpInAValidWav) {
    EXPECT_EQ(MicrophoneAccess::shared().authorizationStatus(), MicrophoneAccess::authorized);
    const QByteArray speech = VirtualMic::speech(
        "The quick brown fox jumps over the lazy dog while the recorder listens carefully");
    // At 32000 bytes per second of 16 kHz 16-bit mono, more than 96000 bytes means the speech
    // outlasts the 3-second recording.
    ASSERT_GT(speech.size(), 3 * 32000);

    QElapsedTimer latency;
    latency.start();
    startAndWait();
    const qint64 startMs = latency.elapsed();
    // The speech starts only after the capture reports it is recording, so none of it plays before
    // the microphone is open.
    VirtualMic::playAsync(speech);
    recordFor(3.0);
    // The timer is restarted so that stopMs measures only stopRecording().
    latency.restart();
    recorder->stopRecording();
    const qint64 stopMs = latency.elapsed();
    // Waiting for the feeder to finish keeps the speech from spilling into later tests.
    VirtualMic::waitPlayed();

    // The file is finished on the capture thread.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent.size() == 1; }));
    const auto [path, duration] = sent[0];
    // The 3 s of recordFor, with half a second of slack for the start and stop.
    EXPECT_NEAR(duration, 3.0, 0.5);
    const QByteArray wav = testsupport::readFile(path);
    ASSERT_GT(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    // Offset 24 holds the sample rate, and offset 36 the "data" chunk tag of the 44-byte header.
    EXPECT_EQ(le32(wav, 24), 16000u);
    EXPECT_EQ(wav.mid(36, 4), "data");
    // The RIFF size excludes the 8-byte "RIFF" tag and size field; the data size at offset 40
    // excludes the whole 44-byte header.
    EXPECT_EQ(le32(wav, 4), quint32(wav.size() - 8));
    EXPECT_EQ(le32(wav, 40), quint32(wav.size() - 44));
    const qint64 dataBytes = wav.size() - 44;
    // The virtual microphone is paced by a feeder process; on a loaded machine
    // it lags and then catches up in bursts, so the amount of audio is only
    // checked to be substantial, not to match the wall clock.
    EXPECT_GT(dataBytes, 32000);
    const int peak = VirtualMic::peak(wav.mid(44));
    EXPECT_GT(peak, 100);
    // These are the meter levels the fake overlay was shown while recording.
    const float loudest = *std::max_element(overlay.levels.begin(), overlay.levels.end());
    EXPECT_GT(loudest, 0.0f);
    EXPECT_GT(recorder->maxPowerObserved(), -50.0f);
    std::printf(
        "measured: start %lld ms, stop %lld ms, %.3f s recorded, %lld data bytes (%.3f s of "
        "audio), peak %d, %zu meter ticks, loudest level %.2f, max power %.1f dB\n",
        (long long)startMs, (long long)stopMs, duration, (long long)dataBytes, dataBytes / 32000.0,
        peak, overlay.levels.size(), loudest, recorder->maxPowerObserved());
    QFile::remove(path);
}

TEST_F(RealRecorder, SinkIsLoweredWhileRecordingAndRestoredExactlyAfter) {
    // The two channels are unequal so that a restore which set one shared level would show up as a
    // mismatch.
    setSinkChannels({"50000", "40000"});  // an unbalanced output
    const std::vector<quint32> before = sinkChannels();
    // This checks that the probe set the raw values exactly before anything is compared against
    // them.
    ASSERT_EQ(before, (std::vector<quint32>{50000, 40000}));
    settings.set("audioDucking", 1);
    settings.set("duckingLevel", 50);
    PulseVolume volume(PulseServer::shared());
    AudioDuckingService ducking(settings, volume, Clock::system());

    QElapsedTimer duckTime;
    duckTime.start();
    ducking.duck();  // blocks for the volume read
    const qint64 duckMs = duckTime.elapsed();
    startAndWait();
    // The lowering may be queued, so the queue is drained before the sink is read.
    ducking.waitForQueue();
    const pulseprobe::SinkVolume lowered = pulseprobe::sinkVolume();
    // 50000 of PulseAudio's normal 65536 is 76 %; a duckingLevel of 50 halves that to 38.
    EXPECT_EQ(lowered.percent, 76 * 50 / 100);
    ASSERT_EQ(lowered.channels.size(), 2u);
    std::printf("measured: duck() %lld ms, sink %u/%u before, %u/%u while recording\n",
                (long long)duckMs, before[0], before[1], lowered.channels[0], lowered.channels[1]);

    recorder->stopRecording();
    // The volume is restored after the recording stops, the same order the application uses.
    ducking.unduck();
    ducking.waitForQueue();
    EXPECT_EQ(sinkChannels(), before);
    // The repeated restores put back the same exact values.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return testsupport::debugLogText().contains("(повтор 3/3)"); }));
    ducking.waitForQueue();
    EXPECT_EQ(sinkChannels(), before);
    for (const auto& s : sent) QFile::remove(s.first);
    // The sink is put back for the tests that follow.
    setSinkChannels({"100%"});  // as the test environment starts
}

TEST_F(RealRecorder, AMissingSourceFailsTheStartAndAGoneChoiceFallsBack) {
    const QString path = QDir::temp().filePath("ormil_missing.wav");
    {
        // No source has this name, so opening must fail.
        PulseAudioCapture missing(path, "ormil_no_such_source");
        std::mutex mutex;
        // The outer optional records whether onStarted fired at all; the inner one holds the
        // failure message, if any.
        std::optional<std::optional<QString>> started;
        missing.onStarted = [&](std::optional<QString> failure) {
            std::lock_guard lock(mutex);
            started = failure;
        };
        // record() still returns true here; the failure arrives only later, through onStarted.
        EXPECT_TRUE(missing.record());
        ASSERT_TRUE(testsupport::waitUntil([&] {
            std::lock_guard lock(mutex);
            return started.has_value();
        }));
        ASSERT_TRUE(started->has_value());
        EXPECT_TRUE(started->value().startsWith("The microphone could not be opened: "));
        EXPECT_FALSE(missing.isRecording());
        EXPECT_EQ(missing.errorString(), started->value());
    }
    QFile::remove(path);

    // The chosen microphone is gone, so the factory's capture has to fall back to the default
    // source.
    SettingsStore::shared().set("selectedMicrophone", "ormil_no_such_source");
    auto capture = PulseAudioCapture::factory()(path);
    ASSERT_TRUE(capture);
    std::atomic<bool> stopped = false;
    // The counters are atomic because the callbacks run on the capture thread.
    std::atomic<qint64> pushed = 0;
    capture->onSamples = [&](const char*, qint64 bytes) { pushed += bytes; };
    capture->onStopped = [&](std::optional<QString> failure) {
        EXPECT_FALSE(failure.has_value());
        stopped = true;
    };
    EXPECT_TRUE(capture->record());
    // The default source delivers: the samples are pushed as they come.
    ASSERT_TRUE(testsupport::waitUntil([&] { return pushed > 0; }));
    capture->stop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return bool(stopped); }));
    EXPECT_FALSE(capture->isRecording());
    const QByteArray wav = testsupport::readFile(path);
    EXPECT_EQ(wav.left(4), "RIFF");
    // Every byte handed to onSamples is written after the 44-byte header, and no other bytes are.
    EXPECT_EQ(wav.size() - 44, pushed);
    QFile::remove(path);
    // The setting is cleared so that later tests use the default source.
    SettingsStore::shared().remove("selectedMicrophone");
}

TEST_F(RealRecorder, TonesReachTheSpeakers) {
    // Full sink volume keeps the heard peak equal to the synthesized amplitude.
    setSinkChannels({"100%"});
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 1};
    int err = 0;
    // The monitor is opened before play() so that the tone's start is captured.
    pa_simple* monitor =
        pa_simple_new(nullptr, "ormil-test", PA_STREAM_RECORD, "ormil_speakers.monitor", "monitor",
                      &spec, nullptr, nullptr, &err);
    ASSERT_NE(monitor, nullptr) << pa_strerror(err);
    PulseServer server;
    PulseTonePlayer player(server);
    std::mutex mutex;
    std::optional<QString> played;
    player.onPlayed = [&](const QString& failure) {
        std::lock_guard lock(mutex);
        played = failure;
    };
    // The tone is 440 Hz for 0.5 s at half of full scale.
    player.play(SoundService::synthesize({{440.0, 0.5}}, 0.5f), SoundService::sampleRate);
    QByteArray heard(44100 * 2, 0);  // 1 s
    // The read blocks until the whole second has arrived, which covers the tone and its tail.
    ASSERT_EQ(pa_simple_read(monitor, heard.data(), size_t(heard.size()), &err), 0)
        << pa_strerror(err);
    pa_simple_free(monitor);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        std::lock_guard lock(mutex);
        return played.has_value();
    }));
    // An empty message means the tone played; "?" would mean onPlayed never ran.
    EXPECT_EQ(played.value_or("?"), "");
    const int peak = VirtualMic::peak(heard);
    // 0.5 of full scale, less whatever resampling does to the edges.
    EXPECT_GT(peak, 12000);
    EXPECT_LT(peak, 20000);
    std::printf("measured: tone peak on the sink monitor %d (expected about 16384)\n", peak);
}

}  // namespace
