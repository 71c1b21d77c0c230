/*
 * Drives the dictation dispatch from start to finish on the fakes of DispatchFixture. Each test
 * starts a recording and writes PCM into its file with recordFor or append while the fake clock
 * moves. It then stops, and stopAndSettle waits until processing has ended and the recording
 * directory is empty. After that the test checks what the fakes kept: uploads, retry-queue saves,
 * error reports, overlay states, notices and sounds. Table-driven tests share one fixture across
 * their rows, so upload counts are taken before each row and settings counters are checked only
 * after the last row.
 */
#include <QTemporaryDir>

#include "DispatchTestFixture.h"
#include "platform/WavFileWriter.h"
#include "core/L10n.h"

using namespace dispatchtest;

namespace {

// Empty subclass, so these tests run under the name Dispatch and get every fake of
// DispatchFixture.
class Dispatch : public DispatchFixture {};

// One gate row: the amplitude and length of the square wave recorded, whether an upload must
// follow, and, for a held-back recording, the notice title it should raise and the settings
// counter that counts it.
struct GateCase {
    const char* name;
    int amplitude;
    double seconds;
    bool sent;
    QString hintTitle;  // empty when sent
    // Left null for sent rows. The counters are only checked as totals after the loop, not per
    // row.
    const char* counterKey;
};

TEST_F(Dispatch, GateKeepsSilenceAndShortPressesFromTheService) {
    // The rows sit on both sides of each threshold. Peak 100 is held back and 101 is sent, and 0.5
    // s is held back while 0.55 s is sent. A quiet short press gets the silence hint. In total two
    // rows raise the silence hint and one the short-press hint, which are the counts checked after
    // the loop.
    const GateCase cases[] = {
        {"peak 100 is silence", 100, 2.0, false, L10n::nothingHeardTitle(), "silentHintsShown"},
        {"peak 101 is sent", 101, 2.0, true, {}, nullptr},
        {"0.5 s is too short", 3000, 0.5, false, L10n::tooShortTitle(), "shortPressHintsShown"},
        {"0.55 s is sent", 6000, 0.55, true, {}, nullptr},
        {"silence wins over a short press", 50, 0.3, false, L10n::nothingHeardTitle(),
         "silentHintsShown"},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Uploads pile up across rows, so the wait below expects the count from before plus
        // int(c.sent), which is 1 or 0.
        const int before = uploadCount();
        // Cleared so that the notice count and lastError reflect only this row.
        notifier.notices.clear();
        app.setLastError(std::nullopt);
        start();
        recordFor(c.seconds, c.amplitude);
        stopAndSettle();
        // Waits because an upload may arrive after stopAndSettle returns. For held-back rows it
        // confirms that the count stayed where it was.
        ASSERT_TRUE(testsupport::waitUntil([&] { return uploadCount() == before + int(c.sent); }));
        EXPECT_TRUE(files().isEmpty());
        if (c.sent) {
            EXPECT_EQ(overlay.current, OverlayState::success);
            EXPECT_TRUE(notifier.notices.empty());
        } else {
            EXPECT_EQ(overlay.current, OverlayState::error);
            ASSERT_EQ(notifier.notices.size(), 1u);
            EXPECT_EQ(notifier.notices[0].title, c.hintTitle);
            // A gate refusal is shown only as a hint and an error overlay. It does not set
            // lastError and does not leave processing on.
            EXPECT_FALSE(app.lastError().has_value());
            EXPECT_FALSE(app.isProcessing());
        }
    }
    EXPECT_EQ(settings.integer("silentHintsShown"), 2);
    EXPECT_EQ(settings.integer("shortPressHintsShown"), 1);
}

// Four silent recordings in a row. The overlay turns to error every time, but the notices go 1, 2,
// 3, 3.
TEST_F(Dispatch, HintsStopAfterTheThirdButTheErrorStateStays) {
    for (int i = 1; i <= 4; ++i) {
        overlay.states.clear();
        start();
        recordFor(2, 0);
        stopAndSettle();
        EXPECT_EQ(overlay.current, OverlayState::error) << i;
        // std::min(i, 3): on the fourth round the count stays at 3.
        EXPECT_EQ(notifier.notices.size(), size_t(std::min(i, 3))) << i;
    }
    // The last notice kept is the third one, and it carries the silence hint body.
    EXPECT_EQ(notifier.notices.back().body, L10n::nothingHeardHint());
    // The counter stops at 3 just as the notices do.
    EXPECT_EQ(settings.integer("silentHintsShown"), 3);
}

TEST_F(Dispatch, RecordingWithoutDataChunkCountsAsSilence) {
    start();
    // A header cut short: no "data" chunk to read samples from.
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The explicit size of 16 keeps the four zero size bytes, which would end a plain C string.
    f.write(QByteArray("RIFF\0\0\0\0WAVEfmt ", 16));
    f.close();
    // Three seconds pass, so the recording is long enough. What keeps it from being sent is that
    // it has no samples at all.
    clock.advance(3);
    stopAndSettle();
    EXPECT_EQ(uploadCount(), 0);
    EXPECT_EQ(overlay.current, OverlayState::error);
    EXPECT_EQ(notifier.notices.size(), 1u);
}

struct ReencodeCase {
    const char* name;
    bool opusWorks;
    bool aacWorks;
    const char* format;
    QByteArray payloadStart;
};

TEST_F(Dispatch, ReencodeFallsBackFromOpusToAacToWav) {
    const ReencodeCase cases[] = {
        {"opus", true, true, "ogg", "OggS-reencoded"},
        {"aac", false, true, "m4a", "m4a-bytes"},
        {"wav", false, false, "wav", "RIFF"},
    };
    for (const ReencodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = uploadCount();
        // Captures c by reference. The lambda is replaced on every row, so it never outlives the
        // row it reads.
        onEncodeOpus = [&](const QString&, int) -> std::optional<QByteArray> {
            if (c.opusWorks) return QByteArray("OggS-reencoded");
            return std::nullopt;
        };
        // Read by the fixture's encodeAAC fake: when false it returns nothing, so the dispatch
        // falls through to WAV.
        aacWorks = c.aacWorks;
        start();
        // A quiet recording: the live encoding is not used, the file is.
        recordFor(6, 1000);
        stopAndSettle();
        ASSERT_TRUE(testsupport::waitUntil([&] { return uploadCount() == before + 1; }));
        // The transcribe fake pushes into uploads under this mutex from its own thread, so reading
        // back() needs it too.
        std::lock_guard lock(mutex);
        EXPECT_EQ(uploads.back().format, c.format);
        // The expected starts are the Opus fake's bytes, the AAC fake's bytes, or the recording
        // itself, whose header begins with RIFF.
        EXPECT_TRUE(uploads.back().audio.startsWith(c.payloadStart));
        // No compressed file is left behind.
        EXPECT_TRUE(files().isEmpty());
    }
}

TEST_F(Dispatch, LongRecordingWithoutWindowsIsSentAsTheWholeWav) {
    start();
    // More than 60 s, but no tick saw a full window: the ordinary path.
    clock.advance(70.5);
    append(tone(70, 8000));
    // Read before the stop, because the recording file is removed once the dispatch ends. This
    // lets the upload be compared byte for byte.
    const QByteArray recorded = testsupport::readFile(path());
    ASSERT_EQ(recorder->liveRecording()->streamedWindows(), 0);
    stopAndSettle();
    ASSERT_EQ(uploadCount(), 1);
    EXPECT_EQ(uploads[0].format, "wav");
    EXPECT_EQ(uploads[0].audio, recorded);
    // Unlike the quiet recording in the reencode test, this loud one goes out as its own WAV
    // without a re-encode.
    EXPECT_EQ(opusEncodes, 0);
}

TEST_F(Dispatch, FailedUploadIsQueuedForRetryAndReported) {
    settings.set("recognitionLanguage", "de");
    settings.set("provider", "other");
    settings.set("translateTargetLanguage", "fr");
    // Makes the transcribe fake throw a std::runtime_error carrying this text.
    uploadError = "Server error (500)";
    start(/*translate=*/true);
    recordFor(3.7, 9000);
    stopAndSettle();
    ASSERT_EQ(uploadCount(), 1);
    EXPECT_EQ(uploads[0].translateTo, std::optional<QString>("fr"));

    ASSERT_EQ(failed.size(), 1u);
    const FailedEntry& e = failed[0];
    EXPECT_EQ(e.audio, uploads[0].audio);
    EXPECT_EQ(e.format, uploads[0].format);
    // The language used for recognition, not the translation target.
    EXPECT_EQ(e.language, "de");
    EXPECT_EQ(e.provider, "other");
    EXPECT_EQ(e.tone, "neutral");
    // Exact because the fake clock moved exactly 3.7 s while recording.
    EXPECT_NEAR(e.duration, 3.7, 1e-9);
    EXPECT_EQ(e.error, "Server error (500)");

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].category, "transcription");
    EXPECT_EQ(reports[0].code, "transcription_failed");
    EXPECT_EQ(reports[0].message, "Server error (500)");
    // audio_seconds is 3 for a 3.7 s recording, so the reported length is cut to whole seconds,
    // not rounded up to 4.
    EXPECT_EQ(reports[0].context, QJsonObject({{"audio_seconds", 3}}));

    EXPECT_EQ(app.lastError(), std::optional<QString>("Transcription failed — saved for retry"));
    EXPECT_FALSE(app.isProcessing());
    EXPECT_EQ(overlay.current, OverlayState::error);
    // Exactly one sound, the error sound. No success sound plays.
    EXPECT_EQ(sounds.played, std::vector<std::string>{"error"});
    EXPECT_TRUE(inserted.empty());
    EXPECT_TRUE(history.empty());
}

struct KeepCase {
    const char* name;
    std::optional<QString> uploadError;
    bool retryQueueTakes;
    bool keptAfter;
};

// The recording is all that holds what was said until the text is out or
// the audio is in the retry queue: a run killed during the upload leaves it
// for the next start to adopt.
TEST_F(Dispatch, RecordingStaysOnDiskUntilItsTextIsDeliveredOrQueued) {
    const KeepCase cases[] = {
        {"delivered", std::nullopt, true, false},
        {"queued for retry", "Server error (500)", true, false},
        {"the retry queue could not take it", "Server error (500)", false, true},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        uploadError = c.uploadError;
        retryQueueTakes = c.retryQueueTakes;
        // The transcribe fake logs the call and then spins until this is cleared, which leaves
        // time to inspect the disk mid-upload.
        holdUploads = true;
        const int before = uploadCount();
        start();
        recordFor(3, 9000);
        const QString recording = path();
        // Stops without stopAndSettle, because settle waits for an empty directory and that cannot
        // happen while the upload is held.
        recorder->stopRecording();
        ASSERT_TRUE(testsupport::waitUntil([&] { return uploadCount() == before + 1; }));
        // Gives the event loop a moment after the stop, so that a premature removal would already
        // have happened.
        testsupport::processEvents(20);
        EXPECT_TRUE(QFileInfo::exists(recording)) << "gone while its upload runs";
        holdUploads = false;
        ASSERT_TRUE(testsupport::waitUntil([&] { return !app.isProcessing(); }));
        EXPECT_EQ(QFileInfo::exists(recording), c.keptAfter);
        EXPECT_EQ(files().size(), c.keptAfter ? 1 : 0) << "no compressed copy is left";
        // Removes a kept recording so the next row starts with an empty directory.
        QFile::remove(recording);
    }
    // Only the delivered row inserts text. The other two rows both reach the retry-queue save.
    EXPECT_EQ(inserted.size(), 1u);
    EXPECT_EQ(failed.size(), 2u);
}

TEST_F(Dispatch, TranslateTargetDefaultsToEnglishAndIsConsumedOnce) {
    settings.set("translateTargetLanguage", "");
    for (int i = 0; i < 2; ++i) {
        // Only the first round asks for translation. The second upload carrying no target shows
        // the request is not carried over.
        start(/*translate=*/i == 0);
        recordFor(2, 9000);
        stopAndSettle();
    }
    ASSERT_EQ(uploadCount(), 2);
    EXPECT_EQ(uploads[0].translateTo, std::optional<QString>("en"));
    EXPECT_EQ(uploads[1].translateTo, std::nullopt);
    // This test sets neither value, so these are the ones the fixture starts with.
    EXPECT_EQ(uploads[0].language, "ru");
    EXPECT_EQ(uploads[0].provider, "openai");
}

TEST_F(Dispatch, UnreadablePayloadIsAReadFailureWithNothingQueued) {
    // The recording vanishes while it is being compressed and nothing
    // could be made of it.
    onEncodeOpus = [](const QString& wav, int) -> std::optional<QByteArray> {
        // Deleting the WAV during the Opus attempt, with AAC also failing, leaves nothing to fall
        // back to.
        QFile::remove(wav);
        return std::nullopt;
    };
    aacWorks = false;
    start();
    recordFor(3, 1000);
    stopAndSettle();
    EXPECT_EQ(uploadCount(), 0);
    EXPECT_EQ(app.lastError(), std::optional<QString>("Failed to read audio file"));
    EXPECT_EQ(overlay.current, OverlayState::error);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"error"});
    // A read failure is neither queued for retry nor reported.
    EXPECT_TRUE(failed.empty());
    EXPECT_TRUE(reports.empty());
}

}  // namespace

TEST(RecorderPeak, ReadsOnlyWhatTheLiveEncoderHasNotSeen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wavPath = dir.filePath("peak.wav");
    // The absolute peaks are 100, 5000, 200 and 32768. Only the first three are written at first,
    // which is 6 bytes of payload.
    const qint16 samples[] = {100, -5000, 200, -32768};
    QByteArray wav = WavFileWriter::header(16000, 1, sizeof samples);
    wav.append(reinterpret_cast<const char*>(samples), sizeof samples);
    QFile f(wavPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wav.left(wav.size() - 2));  // without the last sample for now
    f.close();

    struct Case {
        const char* name;
        qint64 fromByte;
        int peakSoFar;
        int expected;
    } const cases[] = {
        {"whole payload", 0, 0, 5000},
        {"the known peak of the part already seen counts", 4, 5000, 5000},
        {"only the rest is read", 4, 0, 200},
        {"an odd offset starts at its sample", 3, 0, 5000},
        {"everything seen", 6, 42, 42},
        {"past the end", 100, 42, 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveRecording::peakOfWAVFile(wavPath, c.fromByte, c.peakSoFar), c.expected)
            << c.name;

    // Appends the last sample, so reading from byte 6 now sees only -32768.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(wav.right(2));
    f.close();
    // 32768 does not fit in a positive 16-bit value, so it is reported as 32767.
    EXPECT_EQ(LiveRecording::peakOfWAVFile(wavPath, 6, 200), 32767)
        << "-32768 counts as full scale";
}
