/*
 * Drives AudioRecorderService through the rig's fake capture and fake clock and checks what each
 * start, stop, cancel, cap or break-off leaves behind: files in the temporary directory,
 * dispatched recordings, live timers, lastError, overlay states, sounds and notices. The fixture
 * swaps three collaborators for counters and a list, so a test can see how often the connection
 * was warmed up, how often streaming began, and which file and duration were dispatched. Durations
 * come from the fake clock, so advancing it by 2.0 before a stop yields a dispatched duration of
 * 2.0. Sizes are bytes of a 16 kHz mono 16-bit WAV: 32000 per second after a 44-byte header.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

#include "RecorderTestRig.h"
#include "core/L10n.h"

namespace {

// Expected lastError when the duration cap ends a recording judged to have heard nothing; it is
// compared whole, so any change to the service's wording must be matched here.
const QString kCapText =
    "Запись достигла предела и была завершена. Похоже, залипла клавиша — запишите заново.";
// Expected lastError when the size check at stop refuses a file larger than maxAudioBytes.
const QString kTooLongText = "Запись слишком длинная — вероятно, залипла клавиша. Запишите заново.";

// Each test gets a fresh service built from rigCollaborators; a test that needs other hooks
// rebuilds recorder itself, as ALateStopLeavesOutWhatWasRecordedAfterIt does.
class Recorder : public RecorderTestRig {
protected:
    void SetUp() override {
        makeDirectory();
        make();
    }

    void make() {
        AudioRecorderService::Collaborators c = rigCollaborators();
        c.warmUpConnection = [this] { ++warmUps; };
        c.beginStreaming = [this] { ++streamStarts; };
        // Keeps only path and duration; the live part of FinishedRecording is dropped here, so
        // tests about it install their own dispatch.
        c.dispatch = [this](FinishedRecording r) { sent.push_back({r.audioURL, r.duration}); };
        recorder = std::make_unique<AudioRecorderService>(std::move(c));
    }

    // One entry per dispatch, in order: the file path and the duration in seconds.
    std::vector<std::pair<QString, double>> sent;
    int warmUps = 0;
    int streamStarts = 0;
};

// The release returns before the file is finished; a press meanwhile starts a
// new recording at once, and the first is handed on, whole, when its file is.
TEST_F(Recorder, APressWhileTheLastRecordingFinishesStartsANewOne) {
    start();
    FakeAudioCapture* first = captures.last();
    // deferStop holds the capture's stop open until finishStop, so stopRecording returns before
    // the file is handed on.
    first->deferStop = true;
    // A 44-byte header plus 64000 bytes, which is two seconds of samples at 32000 bytes per
    // second.
    first->growFileTo(44 + 64000);
    const QString firstFile = *recorder->recordingURL();
    clock.advance(2.0);
    recorder->stopRecording();
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(recorder->isRecording());

    start();
    // attempts counts capture creations; 2 shows the press made a new capture instead of waiting
    // for the first to finish.
    ASSERT_EQ(captures.attempts, 2);
    ASSERT_TRUE(recorder->isRecording());
    EXPECT_NE(*recorder->recordingURL(), firstFile);

    // Only now does the first file reach dispatch; waitUntil gives any hand-on queued on the event
    // loop time to run.
    first->finishStop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent.size() == 1; }));
    EXPECT_EQ(sent[0].first, firstFile);
    // The duration is the 2.0 s advanced before the first stop, not the time until finishStop.
    EXPECT_DOUBLE_EQ(sent[0].second, 2.0);
    // The new recording goes on, and the finished recorder is released.
    EXPECT_TRUE(recorder->isRecording());
    // alive counts captures that still exist; 1 means the first was released and only the second
    // remains.
    ASSERT_TRUE(testsupport::waitUntil([&] { return captures.alive() == 1; }));
    clock.advance(1.0);
    recorder->stopRecording();
    // Without deferStop the dispatch is done before stopRecording returns, and the 1.0 s is
    // measured from the second start.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_DOUBLE_EQ(sent[1].second, 1.0);
}

TEST_F(Recorder, StartRecordsIntoANewTemporaryWavAndStartsTheLaterStages) {
    start();
    ASSERT_TRUE(recorder->isRecording());
    ASSERT_EQ(files().size(), 1);
    // The name is ormil_ plus an uppercase UUID plus .wav; the streamed name is printed if the
    // match fails.
    EXPECT_TRUE(QRegularExpression(
                    "^ormil_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.wav$")
                    .match(files().first())
                    .hasMatch())
        << files().first().toStdString();
    EXPECT_EQ(*recorder->recordingURL(), QDir(dir).filePath(files().first()));
    EXPECT_EQ(warmUps, 1);
    EXPECT_EQ(streamStarts, 1);

    // A second start while recording must not orphan the running recorder.
    recorder->startRecording();
    // Events run for a while so that a deferred second start would have time to show itself;
    // attempts and files staying at 1 show it was ignored.
    testsupport::processEvents(50);
    EXPECT_EQ(captures.attempts, 1);
    EXPECT_EQ(files().size(), 1);
    EXPECT_TRUE(recorder->isRecording());

    clock.advance(3.0);
    recorder->stopRecording();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, QDir(dir).filePath(files().first()));
    EXPECT_DOUBLE_EQ(sent[0].second, 3.0);
    // After a plain stop no capture remains and recordingURL is empty, leaving the next start free
    // to make a new file.
    EXPECT_EQ(captures.alive(), 0);
    EXPECT_FALSE(recorder->recordingURL());
    // The file now belongs to the dispatch step.
    EXPECT_EQ(files().size(), 1);
}

TEST_F(Recorder, CancelWhileRecordingDeletesTheFileAndStopsTheTimers) {
    start();
    captures.last()->growFileTo(5000);
    recorder->cancelRecording();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(captures.alive(), 0);
    EXPECT_EQ(overlay.current, OverlayState::idle);
    // 1600 s is past both the 1440 s warning and the cap at which the salvage test dispatches 1500
    // s; nothing fires because cancel stopped every timer.
    clock.advance(1600);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(notifier.notices.empty());
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(Recorder, StopWithNothingRecordingReturnsTheOverlayToIdle) {
    overlay.show(OverlayState::processing);  // what the hotkey flow shows first
    recorder->stopRecording();
    EXPECT_EQ(overlay.current, OverlayState::idle);
    EXPECT_TRUE(sent.empty());
    // Stopping with nothing recording is not an error: lastError stays empty and only the debug
    // log records it.
    EXPECT_FALSE(app.lastError());
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[Audio] stopRecording: no active recorder! audioRecorder=false, isRecording=false"));
}

TEST_F(Recorder, SizeLimitAtStopCoversEveryRecordingTheCapAllows) {
    // Sizes include the header, so even a header-only 44-byte file is dispatched; only exceeding
    // maxAudioBytes by one byte is refused.
    struct Case {
        qint64 size;
        bool dispatched;
    } cases[] = {
        {44, true},
        {41943041, true},  // about 22 minutes of speech
        {AudioRecorderService::maxAudioBytes, true},
        {AudioRecorderService::maxAudioBytes + 1, false},
    };
    // 48032044 − 44 = 48032000 bytes, which is 1501 s at 32000 bytes per second, one second above
    // the 1500 s at which the cap ends a recording.
    EXPECT_EQ(AudioRecorderService::maxAudioBytes, 48032044);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        sent.clear();
        sounds.played.clear();
        app.setLastError(std::nullopt);
        // Leftovers from the previous case are deleted, so files() counts only this case's file.
        for (const QString& f : files()) QFile::remove(QDir(dir).filePath(f));
        start();
        captures.last()->growFileTo(c.size);
        recorder->stopRecording();
        if (c.dispatched) {
            EXPECT_EQ(sent.size(), 1u);
            EXPECT_EQ(files().size(), 1);
            EXPECT_FALSE(app.lastError());
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(files().isEmpty());
            EXPECT_EQ(app.lastError().value_or(""), kTooLongText);
            EXPECT_EQ(overlay.current, OverlayState::error);
            EXPECT_EQ(sounds.played, std::vector<std::string>{"error"});
        }
    }
}

TEST_F(Recorder, CapSalvagesOnlyRecordingsThatHeardSomething) {
    // Salvage needs two things. The peak must be above −50 dB (−50 fails, −49.9 passes), and the
    // file must hold more than 1000 bytes (1000 fails, 1001 passes).
    struct Case {
        float power;
        qint64 size;
        bool salvaged;
    } cases[] = {
        {-50.0f, 64000, false},
        {-49.9f, 64000, true},
        {-49.9f, 1000, false},
        {-49.9f, 1001, true},
        {-10.0f, AudioRecorderService::maxAudioBytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.power << " dB, " << c.size << " bytes");
        sent.clear();
        sounds.played.clear();
        app.setLastError(std::nullopt);
        // Marked as recording, as the hotkeys would do; the cap must clear it.
        app.setIsRecording(true);
        // The fake reports these powers in turn; maxPowerObserved ends as c.power because it is
        // the highest of the three.
        captures.powers = {-160.0f, c.power, -70.0f};
        QSignalSpy ended(recorder.get(), &AudioRecorderService::recordingEndedByRecorder);
        start();
        captures.last()->growFileTo(c.size);
        // One second short of the cap nothing has ended; the last second raises
        // recordingEndedByRecorder exactly once.
        clock.advance(AudioRecorderService::maxRecordingSeconds - 1);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(ended.count(), 0);
        clock.advance(1);
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(captures.alive(), 0);
        EXPECT_FALSE(app.isRecording());
        EXPECT_FLOAT_EQ(recorder->maxPowerObserved(), c.power);
        if (c.salvaged) {
            ASSERT_EQ(sent.size(), 1u);
            // A salvaged recording's duration is the cap, 1500 s on the fake clock.
            EXPECT_NEAR(sent[0].second, 1500.0, 1e-6);
            EXPECT_EQ(overlay.current, OverlayState::processing);
            EXPECT_EQ(sounds.played.back(), "stop");
            // A salvaged file belongs to the dispatch step, so the test deletes it to keep files()
            // empty for the next case.
            QFile::remove(sent[0].first);
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(files().isEmpty());
            EXPECT_EQ(app.lastError().value_or(""), kCapText);
            EXPECT_EQ(overlay.current, OverlayState::error);
            EXPECT_EQ(sounds.played.back(), "error");
        }
    }
}

TEST_F(Recorder, LongRecordingWarningComesOnlyWhileRecording) {
    start();
    // 1440 s is 24 minutes, the argument given to longRecordingWarning; 1439.9 is too early and
    // 1440.1 is past it.
    clock.advance(1439.9);
    EXPECT_TRUE(notifier.notices.empty());
    clock.advance(0.2);
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].title, "Ormil");
    EXPECT_EQ(notifier.notices[0].body, L10n::longRecordingWarning(24));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"stop"});
    recorder->cancelRecording();

    // The microphone stopped delivering: no warning for a dead recording.
    notifier.notices.clear();
    sounds.played.clear();
    start();
    // Clearing recording stands for a capture that stopped delivering without reporting; the
    // warning timer must notice this and stay silent.
    captures.last()->recording = false;
    clock.advance(1441);
    EXPECT_TRUE(notifier.notices.empty());
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(Recorder, MeterMapsPowerToTheOverlayLevel) {
    // Level is (power + 50) / 50 clamped to 0..1: −25 dB gives 25 / 50 = 0.5, −50 dB and below
    // give 0, and 3 dB clamps to 1.
    const std::pair<float, float> cases[] = {
        {-160.0f, 0.0f}, {-60.0f, 0.0f}, {-50.0f, 0.0f}, {-25.0f, 0.5f}, {0.0f, 1.0f}, {3.0f, 1.0f},
    };
    // The powers are queued before start, one per metering tick, so tick i reads case i.
    for (auto [power, level] : cases) captures.powers.push_back(power);
    start();
    for (size_t i = 0; i < std::size(cases); ++i)
        clock.advance(AudioRecorderService::meteringInterval);
    ASSERT_EQ(overlay.levels.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FLOAT_EQ(overlay.levels[i], cases[i].second) << cases[i].first << " dB";
    // The maximum tracks the raw power, 3 dB, not the clamped level.
    EXPECT_FLOAT_EQ(recorder->maxPowerObserved(), 3.0f);
}

TEST_F(Recorder, MeterLogIsThrottled) {
    // At −20 dB the level is (−20 + 50) / 50 = 0.6, the norm the log pattern expects.
    captures.powers = {-20.0f};
    start();
    for (int i = 0; i < 60; ++i) clock.advance(AudioRecorderService::meteringInterval);
    const QString log = testsupport::debugLogText();
    QList<int> logged;
    auto it = QRegularExpression("\\[Audio\\] Metering #(\\d+): power=-20\\.0dB norm=0\\.6")
                  .globalMatch(log);
    while (it.hasNext()) logged << it.next().captured(1).toInt();
    // Ticks 1 to 5 are logged, then only every twentieth, so 60 ticks give 1–5, 20, 40 and 60.
    EXPECT_EQ(logged, (QList<int>{1, 2, 3, 4, 5, 20, 40, 60}));
}

TEST_F(Recorder, FailedStartReportsCleansUpAndLeavesNoRecorder) {
    // There are two failure points. Either the capture cannot be created, or it is created but
    // record() returns false; both must leave the same empty state.
    struct Case {
        const char* name;
        bool failCreation;
        bool recordResult;
        QString expectedError;
    } cases[] = {
        {"source cannot open", true, true, "Failed to start recording: no such source"},
        {"record() false", false, false, "Failed to start recording: the microphone did not start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        captures.failCreation = c.failCreation;
        captures.recordResult = c.recordResult;
        sounds.played.clear();
        start();
        EXPECT_EQ(app.lastError().value_or(""), c.expectedError);
        EXPECT_EQ(overlay.current, OverlayState::error);
        EXPECT_EQ(sounds.played, std::vector<std::string>{"error"});
        EXPECT_TRUE(files().isEmpty());
        EXPECT_EQ(captures.alive(), 0);
        EXPECT_FALSE(recorder->recordingURL());
        // A failed start warms up no connection and leaves no timer running.
        EXPECT_EQ(warmUps, 0);
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
    // The next dictation starts normally.
    captures.failCreation = false;
    captures.recordResult = true;
    start();
    EXPECT_TRUE(recorder->isRecording());
}

// A recorder that breaks off (the stream ended, or the disk refused the
// samples and the end follows) ends the recording at once: what it recorded
// is handed on, the pill shows the error, the user is told once why, and the
// hotkeys forget the recording. The key's release later changes nothing.
TEST_F(Recorder, ARecordingThatBreaksOffIsHandedOnAndToldOnce) {
    const struct {
        const char* name;
        bool writeFailed;
        QString lastError;
        QString notice;
    } cases[] = {
        {"sound server gone", false, "Recording failed", L10n::recordingInterruptedSoundServer()},
        {"disk full", true, "Recording error: No space left on device",
         L10n::recordingInterruptedDiskFull()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        notifier.notices.clear();
        sounds.played.clear();
        app.setLastError(std::nullopt);
        QSignalSpy ended(recorder.get(), &AudioRecorderService::recordingEndedByRecorder);
        start();
        app.setIsRecording(true);  // as the hotkeys set it
        FakeAudioCapture* capture = captures.last();
        capture->growFileTo(44 + 64000);
        const QString file = *recorder->recordingURL();
        clock.advance(2.0);
        // The break-off as the capture reports it: recording stops, then a write error if there is
        // one, then onFinished(false); the write error chooses between the two notices and
        // lastError texts.
        capture->recording = false;
        if (c.writeFailed) capture->onEncodeError(QString("No space left on device"));
        capture->onFinished(false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !sent.empty(); }));
        // Events run a while longer so that a second dispatch or notice would be caught.
        testsupport::processEvents(20);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, file);
        EXPECT_DOUBLE_EQ(sent[0].second, 2.0);
        EXPECT_EQ(QFileInfo(file).size(), 44 + 64000) << "what was recorded stays for the dispatch";
        EXPECT_EQ(app.lastError().value_or(""), c.lastError);
        EXPECT_EQ(overlay.current, OverlayState::error);
        EXPECT_EQ(sounds.played, std::vector<std::string>{"error"});
        ASSERT_EQ(notifier.notices.size(), 1u);
        EXPECT_EQ(notifier.notices[0].title, L10n::recordingInterruptedTitle());
        EXPECT_EQ(notifier.notices[0].body, c.notice);
        EXPECT_EQ(ended.count(), 1);
        EXPECT_FALSE(app.isRecording());
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_EQ(clock.pendingTimers(), 0);
        EXPECT_EQ(captures.alive(), 0);
        // A later release must neither dispatch again nor notify again.
        recorder->stopRecording();
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_EQ(notifier.notices.size(), 1u);
        // The test owns the dispatched file and removes it before the next case.
        QFile::remove(file);
    }
    // The next dictation records as ever.
    start();
    EXPECT_TRUE(recorder->isRecording());
}

// The key's release can be handled before the recorder's report of its own
// end (which comes from the capture thread): what was recorded is handed
// on all the same, once, and not thrown away as a recording that never
// started.
TEST_F(Recorder, AReleaseBeforeTheBreaksReportStillHandsOnWhatWasRecorded) {
    start();
    app.setIsRecording(true);
    FakeAudioCapture* capture = captures.last();
    capture->growFileTo(44 + 64000);
    const QString file = *recorder->recordingURL();
    // The finish callback is copied before the stop and called after it, standing in for the
    // capture thread's late report.
    const auto report = capture->onFinished;
    clock.advance(2.0);
    capture->recording = false;  // ended on its thread; the report is on its way
    recorder->stopRecording();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sent.empty(); }));
    // The late report must neither dispatch a second time nor discard the file; the size check
    // shows the file survived.
    report(false);
    testsupport::processEvents(20);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, file);
    EXPECT_EQ(QFileInfo(file).size(), 44 + 64000);
    QFile::remove(file);
}

// A stop carried out after its moment (the main thread was busy while the
// capture went on) ends the recording at that moment: what the microphone
// heard afterwards is in neither the file handed on nor its live recording,
// whose encoding of it is dropped. A stop on time cuts nothing.
TEST_F(Recorder, ALateStopLeavesOutWhatWasRecordedAfterIt) {
    // endedAt is when the stop was issued, keptBytes is the data length left, peak is the live
    // stream's largest sample, and encoding tells whether its encoder survived.
    struct Case {
        const char* name;
        std::optional<double> endedAt;  // seconds after the start
        qint64 keptBytes;               // of the 3 s recorded
        int peak;
        bool encoding;
    };
    // A stop at 1 s keeps only the quiet first second (32000 bytes, peak 1000) and drops the
    // encoder, which had already taken in what is cut. A stop at 3 s, or with no moment, keeps all
    // 96000 bytes and peak 20000.
    const Case cases[] = {
        {"stop issued at 1 s, carried out at 3 s", 1.0, 32000, 1000, false},
        {"stop on time", 3.0, 96000, 20000, true},
        {"stop with no moment", std::nullopt, 96000, 20000, true},
    };
    std::vector<FinishedRecording> finished;
    AudioRecorderService::Collaborators c = rigCollaborators();
    c.dispatch = [&](FinishedRecording r) { finished.push_back(std::move(r)); };
    // This dispatch keeps the whole FinishedRecording, including live, which the fixture's list
    // drops.
    recorder = std::make_unique<AudioRecorderService>(std::move(c));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        finished.clear();
        // The start time on the fake clock turns endedAt into an absolute moment for
        // stopRecording.
        const double startedAt = clock.now();
        start();
        FakeAudioCapture* capture = captures.last();
        // One second of quiet speech, then two loud ones, as the capture
        // thread writes and pushes them.
        const auto hear = [&](qint16 level, int seconds) {
            QByteArray pcm;
            // 16000 samples per second of alternating sign at ±level, so each second is 32000
            // bytes and the peak is level.
            for (int i = 0; i < 16000 * seconds; ++i) {
                const qint16 sample = i % 2 ? level : qint16(-level);
                pcm.append(reinterpret_cast<const char*>(&sample), 2);
            }
            // Each block is appended to the file and pushed to the live stream, as the capture
            // thread does.
            QFile file(capture->path());
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(pcm);
            capture->onSamples(pcm.constData(), pcm.size());
        };
        hear(1000, 1);
        hear(20000, 2);
        clock.advance(3.0);
        recorder->stopRecording(k.endedAt ? std::optional(startedAt + *k.endedAt) : std::nullopt);
        ASSERT_TRUE(testsupport::waitUntil([&] { return finished.size() == 1; }));
        const FinishedRecording& r = finished[0];
        // Duration follows the kept bytes: 32000 / 32000 = 1.0 s for the cut case, 96000 / 32000 =
        // 3.0 s otherwise.
        EXPECT_DOUBLE_EQ(r.duration, double(k.keptBytes) / 32000);
        const QByteArray wav = testsupport::readFile(r.audioURL);
        ASSERT_EQ(wav.size(), 44 + k.keptBytes);
        // A cut file's header says its new length (the fake capture leaves
        // the patch of a whole one out).
        if (k.keptBytes < 96000) {
            // Offset 40 holds the WAV data length; the cut case expects 32000 there in
            // little-endian.
            EXPECT_EQ(wav.mid(40, 4), QByteArray::fromRawData(
                                          reinterpret_cast<const char*>(&k.keptBytes), 4));
        }
        ASSERT_TRUE(r.live);
        EXPECT_EQ(r.live->peak(), k.peak);
        EXPECT_EQ(r.live->pushedBytes(), k.keptBytes);
        EXPECT_EQ(r.live->hasEncoder(), k.encoding);
        QFile::remove(r.audioURL);
    }
}

}  // namespace
