/*
 * Tests the queue that keeps failed transcriptions for a later retry: each save writes the audio
 * into a storage folder and adds an entry, newest first, persisted as a compact JSON array that
 * later services reload, prune and keep private. FakeDelivery stands in for both the speech
 * service the queue calls and the effects a delivered text has, while a real TranscriptDelivery,
 * history and clipboard history sit between them, so one retry can be checked end to end. File
 * writes run on a thread of their own, so tests call settle() before reading disk or counting
 * data-changed notifications. The later tests cover adopting audio left by a killed run, which an
 * instance lock held by a running copy prevents.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <thread>

#include "core/OverlayControl.h"
#include "core/AppState.h"
#include "fakes/FakeNotifier.h"
#include "fakes/FakeClock.h"
#include "platform/linux/InstanceLock.h"
#include "platform/WavFileWriter.h"
#include "platform/Pasteboard.h"
#include "platform/SettingsStore.h"
#include "records/ClipboardHistoryService.h"
#include "records/HistoryService.h"
#include "records/RecordsTestSupport.h"
#include "records/RetryQueueService.h"
#include "records/TextExpansionService.h"
#include "pipeline/TranscriptDelivery.h"
#include "service/ErrorReportService.h"
#include "fakes/FakeOverlay.h"
#include "fakes/FakePasteboard.h"

using recordstest::DataChangedCounter;

namespace {

// The speech service and what a delivery does with the text, as stand-ins
// that remember what they got.
class FakeDelivery {
public:
    // One transcribe request exactly as the queue made it, so a test can check the bytes, format
    // and settings a retry sends.
    struct Call {
        QByteArray audio;
        QString language, provider, toneStyle, format;
    };

    // Called from the thread the queue retries on, hence the mutex. The call is recorded before
    // any waiting, so a test can see a request in flight; it then blocks while holdAnswers is set,
    // for at most 30 seconds so a forgotten release() cannot hang the run, and finally throws
    // `failure` if it is set or returns `answer`.
    QString transcribe(const QByteArray& audio, const QString& language, const QString& provider,
                       const QString& toneStyle, const QString& format) {
        {
            // A unique_lock is needed because wait_for must unlock the mutex while it waits and
            // relock it before checking the predicate.
            std::unique_lock lock(mutex);
            calls.push_back({audio, language, provider, toneStyle, format});
            // A test may hold the answer back to look at a retry in flight.
            cv.wait_for(lock, std::chrono::seconds(30), [this] { return !holdAnswers; });
        }
        // Thrown after the lock scope, so the mutex is free; the test of a failed retry expects
        // this text to become the entry's new errorMessage.
        if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
        return answer;
    }
    // Stands in for post-processing: trims and adds one trailing space, so "  Guten Tag " becomes
    // "Guten Tag "; nullopt models filters that leave nothing to deliver.
    std::optional<QString> process(const QString& text) {
        if (dropEverything) return std::nullopt;
        return text.trimmed() + " ";
    }
    // When false, delivery skips insertion and the test expects the "Accessibility permission
    // required" error instead.
    bool isProcessTrusted() { return trusted; }
    void insertTextViaPasteboard(const QString& text) { inserted << text; }
    void playSuccessSound() { ++successSounds; }
    void playErrorSound() { ++errorSounds; }

    // The flag is cleared under the mutex before notifying, so a waiter that wakes sees
    // holdAnswers false in its predicate and cannot miss the wake-up.
    void release() {
        {
            std::lock_guard lock(mutex);
            holdAnswers = false;
        }
        cv.notify_all();
    }
    // Returns a copy taken under the lock, since the retry thread may append while the test thread
    // polls the size.
    std::vector<Call> callsSoFar() {
        std::lock_guard lock(mutex);
        return calls;
    }

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Call> calls;
    // Read only inside the wait predicate and release(), both under the mutex.
    bool holdAnswers = false;
    QString answer = "hello world";
    QString failure;
    bool dropEverything = false;
    bool trusted = true;
    QStringList inserted;
    QStringList copied;
    QStringList layoutSwitches;
    int successSounds = 0;
    int errorSounds = 0;
};

// Seconds from the fixed UTC instant built here to `t`, the unit the queue file's createdAt is
// stored in; a time 1500 ms after that instant gives 1.5.
double secondsSince2001(const QDateTime& t) {
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(t) / 1000.0;
}

class RetryQueueTest : public ::testing::Test {
protected:
    // Each test gets a fresh base folder named after the test, so queue files, audio and the
    // history database never carry over between tests.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base = recordstest::freshDir(QStringLiteral("retry-") + info->name());
        // The queue file and every entry's audio live directly in this folder; escaping names are
        // checked against it later.
        storage = base + "/Ormil/failed_audio";
        history = std::make_unique<HistoryService>(base + "/Ormil/Ormil.sqlite", clock, FakeNotifier::unheard());
        TranscriptDelivery::Collaborators c;
        c.appState = &appState;
        c.overlay = &overlay;
        // Every delivery collaborator forwards to FakeDelivery or to the real history and
        // clipboard services, so a test sees each effect of a delivered text in one place.
        c.postProcess = [this](const QString& text) { return delivery.process(text); };
        c.isProcessTrusted = [this] { return delivery.isProcessTrusted(); };
        c.insertTextViaPasteboard = [this](const QString& t) { delivery.insertTextViaPasteboard(t); };
        c.copyToClipboard = [this](const QString& t) { delivery.copied << t; };
        c.switchToMatchingLayout = [this](const QString& t) { delivery.layoutSwitches << t; };
        // A real history save, so tests can read the delivered text, language and duration back
        // from the database.
        c.saveTranscription = [this](const QString& t, const QString& language, double d) {
            history->saveTranscription(t, language, d);
        };
        c.addClipboardTranscription = [this](const QString& t) { clipboard.addTranscription(t); };
        c.playSuccessSound = [this] { delivery.playSuccessSound(); };
        c.playErrorSound = [this] { delivery.playErrorSound(); };
        // Built once per test; makeService() connects each new queue to this same delivery.
        transcripts = std::make_unique<TranscriptDelivery>(std::move(c));
    }

    // The queue's dependencies in order: the transcribe call, the error sound it plays itself, and
    // the shared app state, overlay and clock.
    RetryQueueService::Dependencies dependencies() {
        return {[this](const QByteArray& audio, const QString& language, const QString& provider,
                       const QString& toneStyle, const QString& format) {
                    return delivery.transcribe(audio, language, provider, toneStyle, format);
                },
                [this] { delivery.playErrorSound(); }, appState, overlay, clock};
    }

    // A queue whose texts go through the one delivery, as in the application.
    std::unique_ptr<RetryQueueService> makeService() {
        // A direct connection runs deliverRetry inside the emit of transcribed, on the emitting
        // thread; without any connection the text reaches nobody, which one test uses on purpose.
        auto service = std::make_unique<RetryQueueService>(storage, dependencies());
        QObject::connect(service.get(), &RetryQueueService::transcribed, transcripts.get(),
                         &TranscriptDelivery::deliverRetry, Qt::DirectConnection);
        return service;
    }

    // The service's files are written on a thread of their own: lets them
    // land and what follows from them arrive.
    static void settle(RetryQueueService& service) {
        // Waits for the queued file writes, then processes events so posted notifications such as
        // data-changed arrive before the test counts them.
        service.finishFileWrites();
        testsupport::processEvents();
    }

    QString queueFile() const { return storage + "/failed_queue.json"; }

    // A missing, undecodable or non-array file reads as an empty array here.
    QJsonArray queueOnDisk() const {
        return QJsonDocument::fromJson(testsupport::readFile(queueFile())).array();
    }

    // An entry as an earlier run would have left it, with its audio.
    QJsonObject storedEntry(const QString& id, const QDateTime& createdAt,
                            const QByteArray& audio = "RIFF-audio") {
        // Built through FailedTranscription and toJson so the stored keys match what the service
        // itself writes; tests then remove or spoil single keys.
        FailedTranscription e;
        e.id = id;
        e.audioFileName = "failed_" + id + ".wav";
        e.language = "ru";
        e.provider = "openai";
        e.toneStyle = "neutral";
        e.duration = 4.5;
        e.errorMessage = "The request timed out.";
        // createdAt is stored as seconds on the secondsSince2001 scale, not as a date string.
        e.createdAt = secondsSince2001(createdAt);
        // The recorded size equals the bytes actually written next to it, so a valid entry is
        // consistent on load.
        e.audioSize = audio.size();
        testsupport::writeFile(storage + "/" + e.audioFileName, audio);
        return e.toJson();
    }

    void writeQueue(const QJsonArray& entries) {
        testsupport::writeFile(queueFile(), QJsonDocument(entries).toJson());
    }

    // The completion callback sets the flag; returns whether waitUntil saw it before giving up, so
    // a hung retry fails the assertion instead of blocking.
    bool retryAndWait(RetryQueueService& service, const QString& id) {
        bool finished = false;
        service.retry(id, [&] { finished = true; });
        return testsupport::waitUntil([&] { return finished; });
    }

    FakeClock clock;
    QString base;
    QString storage;
    FakeDelivery delivery;
    std::unique_ptr<HistoryService> history;
    std::unique_ptr<TranscriptDelivery> transcripts;
    FakePasteboard pasteboard;
    ClipboardHistoryService clipboard{&pasteboard, clock};
    SettingsStore settings;
    AppState appState{settings, [](const QString&) { return TokenReadResult{}; }};
    FakeOverlay overlay;
};

}  // namespace

// Two saves 1.5 s apart with different formats; the queue lists the later one first.
TEST_F(RetryQueueTest, SavedEntriesRoundTripThroughTheQueueFile) {
    auto service = makeService();
    DataChangedCounter counter;
    counter.reset();
    service->save("OggS-bytes", "ogg", "de", "openai", "formal", 12.25,
                  "The network connection was lost.");
    clock.advance(1.5);
    service->save("m4a-bytes", "m4a", "en", "groq", "neutral", 3, "Timed out");
    // The data-changed notification is posted rather than sent, so nothing is counted until events
    // are processed.
    EXPECT_EQ(counter.soFar(), 0) << "posted inside the call";
    settle(*service);
    EXPECT_EQ(counter.settled(), 2);

    ASSERT_EQ(service->queue().size(), 2);
    const FailedTranscription newest = service->queue().at(0);
    const FailedTranscription ogg = service->queue().at(1);
    EXPECT_EQ(newest.audioFormat, "m4a");
    EXPECT_EQ(newest.audioFileName, "failed_" + newest.id + ".m4a");
    // Ogg data is kept under a .wav name; only audioFormat says what it is.
    EXPECT_EQ(ogg.audioFileName, "failed_" + ogg.id + ".wav");
    // Ids are upper-case and 36 characters long, the text form of a UUID.
    EXPECT_EQ(ogg.id, ogg.id.toUpper());
    EXPECT_EQ(ogg.id.size(), 36);
    EXPECT_EQ(testsupport::readFile(storage + "/" + ogg.audioFileName), "OggS-bytes");
    EXPECT_EQ(ogg.audioSize, 10);
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[RetryQueue] Saved failed transcription: " + ogg.id + " (10 bytes)"));

    // Recorded speech and its queue stay private to the user.
    EXPECT_EQ(QFileInfo(queueFile()).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(service->audioFilePath(ogg)).permissions() & 0x0077, 0);

    const QByteArray raw = testsupport::readFile(queueFile());
    // No newline anywhere means the array is written in compact form.
    EXPECT_FALSE(raw.contains('\n'));
    const QJsonArray onDisk = queueOnDisk();
    ASSERT_EQ(onDisk.size(), 2);
    const QJsonObject o = onDisk.at(1).toObject();
    // QJsonObject lists keys in sorted order, so this checks the exact set of ten keys with
    // nothing extra.
    EXPECT_EQ(o.keys(),
              QStringList({"audioFileName", "audioFormat", "audioSize", "createdAt", "duration",
                           "errorMessage", "id", "language", "provider", "toneStyle"}));
    EXPECT_TRUE(o.value("createdAt").isDouble());
    // The older entry was saved before the 1.5 s advance: its createdAt is now minus 1.5.
    EXPECT_DOUBLE_EQ(o.value("createdAt").toDouble(),
                     secondsSince2001(clock.currentDateTime()) - 1.5);
    EXPECT_EQ(o.value("toneStyle").toString(), "formal");
    EXPECT_DOUBLE_EQ(o.value("duration").toDouble(), 12.25);
    EXPECT_EQ(o.value("audioSize").toInteger(), 10);

    // A second service reading the same file must rebuild an equal queue, including createdAtDate
    // to the millisecond.
    auto reloaded = makeService();
    EXPECT_EQ(reloaded->queue(), service->queue());
    EXPECT_EQ(reloaded->queue().at(1).createdAtDate(), clock.currentDateTime().addMSecs(-1500));
}

// Twenty-one saves with durations 0 to 20, one second apart: the cap drops the oldest, duration 0,
// and its audio file, leaving 20 first and 1 last.
TEST_F(RetryQueueTest, KeepsTheTwentyNewestAndDeletesTheOldestAudio) {
    auto service = makeService();
    for (int i = 0; i < 21; ++i) {
        service->save(QByteArray("audio ") + QByteArray::number(i), "wav", "en", "p", "t", i, "e");
        clock.advance(1);
    }
    settle(*service);
    ASSERT_EQ(service->queue().size(), RetryQueueService::maxEntries);
    EXPECT_DOUBLE_EQ(service->queue().first().duration, 20);
    EXPECT_DOUBLE_EQ(service->queue().last().duration, 1);
    EXPECT_EQ(queueOnDisk().size(), 20);
    // Both extensions are listed so a leftover of either kind would show up in the count.
    const QStringList audio =
        QDir(storage).entryList({"failed_*.wav", "failed_*.m4a"}, QDir::Files);
    EXPECT_EQ(audio.size(), 20);
    for (const FailedTranscription& e : service->queue())
        EXPECT_TRUE(audio.contains(e.audioFileName));
}

// An entry exactly seven days old is kept; one a millisecond older is dropped with its audio at
// load, the file is rewritten and one notification follows.
TEST_F(RetryQueueTest, EntriesOlderThanSevenDaysExpireAtStart) {
    const QDateTime boundary = clock.currentDateTime().addDays(-7);
    writeQueue({storedEntry("KEEP-NEW", clock.currentDateTime()),
                storedEntry("KEEP-EDGE", boundary), storedEntry("GONE", boundary.addMSecs(-1))});
    DataChangedCounter counter;
    counter.reset();
    auto service = makeService();
    settle(*service);

    ASSERT_EQ(service->queue().size(), 2);
    EXPECT_EQ(service->queue().at(0).id, "KEEP-NEW");
    EXPECT_EQ(service->queue().at(1).id, "KEEP-EDGE");
    EXPECT_FALSE(QFile::exists(storage + "/failed_GONE.wav"));
    EXPECT_TRUE(QFile::exists(storage + "/failed_KEEP-EDGE.wav"));
    EXPECT_EQ(queueOnDisk().size(), 2);
    EXPECT_EQ(counter.settled(), 1);
    const QString log = testsupport::debugLogText();
    EXPECT_TRUE(log.contains("[RetryQueue] Loaded 3 entries"));
    // Counted rather than searched, so a cleanup logged twice fails.
    EXPECT_EQ(recordstest::occurrences(log, "[RetryQueue] Cleaned up 1 expired entries"), 1);
}

// A missing audioFormat key and an explicit null both load as wav, and the retry sends the stored
// bytes and settings with that format.
TEST_F(RetryQueueTest, ReadsEntriesWithoutAFormatAsWavAndRetriesThemSo) {
    QJsonObject legacy = storedEntry("LEGACY", clock.currentDateTime(), "old bytes");
    legacy.remove("audioFormat");
    QJsonObject nullFormat = storedEntry("NULLFMT", clock.currentDateTime());
    nullFormat.insert("audioFormat", QJsonValue::Null);
    writeQueue({legacy, nullFormat});
    auto service = makeService();
    ASSERT_EQ(service->queue().size(), 2);
    EXPECT_EQ(service->queue().at(0).audioFormat, "wav");
    EXPECT_EQ(service->queue().at(1).audioFormat, "wav");

    ASSERT_TRUE(retryAndWait(*service, "LEGACY"));
    ASSERT_EQ(delivery.callsSoFar().size(), 1u);
    const FakeDelivery::Call call = delivery.callsSoFar().front();
    EXPECT_EQ(call.format, "wav");
    EXPECT_EQ(call.audio, "old bytes");
    EXPECT_EQ(call.language, "ru");
    EXPECT_EQ(call.provider, "openai");
    EXPECT_EQ(call.toneStyle, "neutral");
    // Written back with every key.
    settle(*service);
    // Saving back writes the format explicitly, so the file no longer depends on the default.
    EXPECT_EQ(queueOnDisk().at(0).toObject().value("audioFormat").toString(), "wav");
}

// Four bad items: a missing errorMessage, a size given as text, a file name leading out of the
// storage folder, and a bare number instead of an object. Each is skipped alone; the two good
// entries load in order.
TEST_F(RetryQueueTest, AMalformedEntryCostsOnlyItselfAndTheFileIsKeptAside) {
    QJsonObject noMessage = storedEntry("NOMSG", clock.currentDateTime());
    noMessage.remove("errorMessage");
    QJsonObject badSize = storedEntry("BADSIZE", clock.currentDateTime());
    badSize.insert("audioSize", "ten");
    // A name that leads out of the folder must never be opened or deleted.
    QJsonObject escape = storedEntry("ESCAPE", clock.currentDateTime());
    // The name climbs to the parent folder, where the victim file sits; loading, clearing and
    // deleting must leave it untouched.
    escape.insert("audioFileName", "../victim.txt");
    testsupport::writeFile(base + "/Ormil/victim.txt", "precious");
    writeQueue({storedEntry("GOOD-1", clock.currentDateTime()), noMessage, badSize, escape,
                QJsonValue(42), storedEntry("GOOD-2", clock.currentDateTime())});
    const QByteArray original = testsupport::readFile(queueFile());

    auto service = makeService();
    ASSERT_EQ(service->queue().size(), 2);
    EXPECT_EQ(service->queue().at(0).id, "GOOD-1");
    EXPECT_EQ(service->queue().at(1).id, "GOOD-2");
    EXPECT_EQ(recordstest::occurrences(testsupport::debugLogText(),
                                       "[RetryQueue] Skipped malformed entry"),
              4);

    // clearAll forces the first write; the original file must be saved as .bad before it is
    // replaced.
    service->clearAll();
    settle(*service);
    EXPECT_EQ(testsupport::readFile(queueFile() + ".bad"), original);
    EXPECT_EQ(testsupport::readFile(base + "/Ormil/victim.txt"), "precious");
    EXPECT_EQ(queueOnDisk().size(), 0);
}

// Both a truncated document and a valid object that is not an array count as undecodable and load
// as an empty queue.
TEST_F(RetryQueueTest, AnUndecodableFileIsKeptAsideBeforeTheFirstWrite) {
    const std::pair<const char*, QByteArray> cases[] = {
        {"not JSON", "{\"id\": \"cut off"},
        {"not an array", "{\"id\": \"X\"}"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        QDir(storage).removeRecursively();
        testsupport::writeFile(queueFile(), content);
        auto service = makeService();
        EXPECT_TRUE(service->queue().isEmpty());
        // Reading alone changes nothing on disk.
        EXPECT_EQ(testsupport::readFile(queueFile()), content);
        EXPECT_FALSE(QFile::exists(queueFile() + ".bad"));

        // The first write keeps the old content aside; the second must not overwrite that copy
        // with the service's own file.
        service->save("a", "wav", "en", "p", "t", 1, "e");
        settle(*service);
        EXPECT_EQ(testsupport::readFile(queueFile() + ".bad"), content);
        EXPECT_EQ(queueOnDisk().size(), 1);
        service->save("b", "wav", "en", "p", "t", 1, "e");
        settle(*service);
        EXPECT_EQ(testsupport::readFile(queueFile() + ".bad"), content)
            << "kept once, not replaced";
    }
}

// A stored ogg entry retried with a padded answer: the trimmed text with one trailing space is
// what gets inserted, saved to history and remembered as the last text.
TEST_F(RetryQueueTest, ASuccessfulRetryDeliversTheTextLikeADictation) {
    auto service = makeService();
    service->save("audio", "ogg", "de", "openai", "neutral", 7.5, "Timed out");
    settle(*service);
    const QString id = service->queue().first().id;
    const QString audioPath = service->audioFilePath(service->queue().first());
    // Post-processing turns this into "Guten Tag ", the value every check below expects.
    delivery.answer = "  Guten Tag ";
    DataChangedCounter counter;
    counter.reset();

    ASSERT_TRUE(retryAndWait(*service, id));
    EXPECT_EQ(delivery.callsSoFar().front().format, "ogg");
    EXPECT_EQ(delivery.inserted, QStringList({"Guten Tag "}));
    const QList<HistoryRecord> saved = history->fetchTranscriptions(7);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().value("text").toString(), "Guten Tag ");
    EXPECT_EQ(saved.first().value("language").toString(), "de");
    EXPECT_DOUBLE_EQ(saved.first().value("duration").toDouble(), 7.5);
    EXPECT_EQ(appState.lastTranscribedText(), "Guten Tag ");
    ASSERT_FALSE(clipboard.history().isEmpty());
    EXPECT_TRUE(clipboard.history().first().isTranscription);
    EXPECT_EQ(overlay.states, std::vector<OverlayState>{OverlayState::success});
    EXPECT_EQ(delivery.successSounds, 1);
    EXPECT_FALSE(appState.lastError().has_value());
    // Unlike a dictation, a retry leaves the layout and the processing state alone.
    EXPECT_TRUE(delivery.layoutSwitches.isEmpty());
    EXPECT_TRUE(delivery.copied.isEmpty());

    // The entry leaves the queue at once; its audio and the file rewrite follow only after
    // settle().
    EXPECT_TRUE(service->queue().isEmpty());
    settle(*service);
    EXPECT_FALSE(QFile::exists(audioPath));
    EXPECT_EQ(queueOnDisk().size(), 0);
    // One notification from the history save and one from removing the entry.
    EXPECT_EQ(counter.settled(), 2) << "the history save and the removal";
    EXPECT_TRUE(testsupport::debugLogText().contains("[RetryQueue] Retry succeeded for " + id));
}

// Two entries: one retried without insertion rights, one whose text the filters drop entirely.
TEST_F(RetryQueueTest, SuccessWithoutInsertionRightsOrWithoutText) {
    auto service = makeService();
    service->save("a", "wav", "en", "p", "t", 1, "e");
    service->save("b", "wav", "en", "p", "t", 1, "e");
    const QString untrusted = service->queue().at(0).id;
    const QString dropped = service->queue().at(1).id;

    delivery.trusted = false;
    ASSERT_TRUE(retryAndWait(*service, untrusted));
    EXPECT_TRUE(delivery.inserted.isEmpty());
    // Without rights the text is not inserted, but it still reaches history and the overlay still
    // shows success; only the error records the missing permission.
    EXPECT_EQ(appState.lastError(), QString("Accessibility permission required"));
    EXPECT_EQ(history->fetchTranscriptions(0).size(), 1);
    EXPECT_EQ(overlay.states, std::vector<OverlayState>{OverlayState::success});
    EXPECT_TRUE(delivery.copied.isEmpty()) << "a retry does not leave the text on the clipboard";

    // The filters left nothing: nothing is delivered, yet the entry is done.
    overlay.states.clear();
    delivery.dropEverything = true;
    ASSERT_TRUE(retryAndWait(*service, dropped));
    // A dropped text shows nothing and saves nothing, yet the retry counts as a success and the
    // entry is removed; the success sound count stays at the one from the first retry.
    EXPECT_TRUE(overlay.states.empty());
    EXPECT_EQ(history->fetchTranscriptions(0).size(), 1);
    EXPECT_EQ(delivery.successSounds, 1);
    EXPECT_TRUE(service->queue().isEmpty());
    EXPECT_TRUE(
        testsupport::debugLogText().contains("[RetryQueue] Retry succeeded for " + dropped));
}

// The processing flag set by a dictation must survive both a delivered and a dropped retry.
TEST_F(RetryQueueTest, ARetryDuringADictationLeavesItsProcessingStateAlone) {
    auto service = makeService();
    service->save("a", "wav", "en", "p", "t", 1, "e");
    service->save("b", "wav", "en", "p", "t", 1, "e");
    appState.setIsProcessing(true);
    ASSERT_TRUE(retryAndWait(*service, service->queue().at(0).id));
    delivery.dropEverything = true;
    ASSERT_TRUE(retryAndWait(*service, service->queue().at(0).id));
    EXPECT_TRUE(appState.isProcessing());
    EXPECT_EQ(overlay.states, std::vector<OverlayState>{OverlayState::success})
        << "no idle state over the dictation's pill";
}

// Built without the connection to the delivery, so the transcribed text is not taken: the entry
// and its audio stay for later and no success is logged.
TEST_F(RetryQueueTest, ATextNobodyTakesLeavesTheEntryForALaterRetry) {
    auto service = std::make_unique<RetryQueueService>(storage, dependencies());
    service->save("a", "wav", "en", "p", "t", 1, "e");
    const FailedTranscription entry = service->queue().first();
    ASSERT_TRUE(retryAndWait(*service, entry.id));
    ASSERT_EQ(service->queue().size(), 1);
    EXPECT_TRUE(QFile::exists(service->audioFilePath(entry)));
    EXPECT_FALSE(testsupport::debugLogText().contains("[RetryQueue] Retry succeeded for "));
}

// The retried entry is the older one at index 1; after a failure it must equal its old self except
// for the new errorMessage.
TEST_F(RetryQueueTest, AFailedRetryKeepsTheEntryWithTheNewReason) {
    auto service = makeService();
    service->save("a", "wav", "en", "p", "t", 1, "first reason");
    clock.advance(10);
    service->save("b", "wav", "en", "p", "t", 1, "other");
    settle(*service);
    const FailedTranscription before = service->queue().at(1);
    delivery.failure = "The network connection was lost.";
    DataChangedCounter counter;
    counter.reset();

    ASSERT_TRUE(retryAndWait(*service, before.id));
    ASSERT_EQ(service->queue().size(), 2);
    FailedTranscription expected = before;
    expected.errorMessage = "The network connection was lost.";
    EXPECT_EQ(service->queue().at(1), expected);
    settle(*service);
    EXPECT_EQ(queueOnDisk().at(1).toObject().value("errorMessage").toString(),
              "The network connection was lost.");
    // The failure surfaces as a prefixed last error, an error overlay state and exactly one error
    // sound from the queue's own dependency.
    EXPECT_EQ(appState.lastError(), QString("Retry failed: The network connection was lost."));
    EXPECT_EQ(overlay.states, std::vector<OverlayState>{OverlayState::error});
    EXPECT_EQ(delivery.errorSounds, 1);
    EXPECT_TRUE(QFile::exists(service->audioFilePath(before)));
    // A failed retry changes no history, so no data-changed notification is counted.
    EXPECT_EQ(counter.settled(), 0);
    EXPECT_TRUE(testsupport::debugLogText().contains("[RetryQueue] Retry failed for " + before.id +
                                                     ": The network connection was lost."));
}

// The audio is deleted behind the service's back; the retry then drops the entry without calling
// the speech service or showing anything.
TEST_F(RetryQueueTest, MissingAudioRemovesTheEntryQuietly) {
    auto service = makeService();
    service->save("a", "wav", "en", "p", "t", 1, "e");
    settle(*service);
    const FailedTranscription entry = service->queue().first();
    QFile::remove(service->audioFilePath(entry));
    DataChangedCounter counter;
    counter.reset();

    ASSERT_TRUE(retryAndWait(*service, entry.id));
    EXPECT_TRUE(service->queue().isEmpty());
    EXPECT_TRUE(delivery.callsSoFar().empty());
    EXPECT_TRUE(overlay.states.empty());
    EXPECT_FALSE(appState.lastError().has_value());
    EXPECT_EQ(counter.settled(), 1);
    EXPECT_TRUE(testsupport::debugLogText().contains("[RetryQueue] Audio file not found: " +
                                                     entry.audioFileName));

    // An unknown id still runs the completion callback, so callers waiting on it are never left
    // hanging.
    ASSERT_TRUE(retryAndWait(*service, "NO-SUCH-ID"));
    EXPECT_TRUE(testsupport::debugLogText().contains("[RetryQueue] Entry not found: NO-SUCH-ID"));
}

// holdAnswers parks the first retry inside transcribe, making it observable while in flight.
TEST_F(RetryQueueTest, ASecondRetryOfTheSameEntryIsIgnoredWhileTheFirstRuns) {
    auto service = makeService();
    service->save("a", "wav", "en", "p", "t", 1, "e");
    const QString id = service->queue().first().id;
    delivery.holdAnswers = true;

    bool first = false;
    bool second = false;
    service->retry(id, [&] { first = true; });
    EXPECT_TRUE(service->isRetrying(id));
    ASSERT_TRUE(testsupport::waitUntil([&] { return delivery.callsSoFar().size() == 1; }));
    // The second request for the same id finishes at once without a second transcribe call, while
    // the first is still waiting.
    service->retry(id, [&] { second = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return second; }));
    EXPECT_FALSE(first);
    EXPECT_EQ(service->retryingIds(), QSet<QString>({id}));

    // Deleted while in flight: the late success finds nothing to remove.
    service->remove(id);
    delivery.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return first; }));
    EXPECT_EQ(delivery.callsSoFar().size(), 1u);
    EXPECT_FALSE(service->isRetrying(id));
    EXPECT_EQ(delivery.inserted.size(), 1);
    EXPECT_TRUE(service->queue().isEmpty());
}

// Clearing an empty queue still rewrites the file as an empty array and notifies once.
TEST_F(RetryQueueTest, ClearAllAndRemove) {
    auto service = makeService();
    DataChangedCounter counter;
    counter.reset();
    service->clearAll();
    settle(*service);
    EXPECT_EQ(testsupport::readFile(queueFile()), "[]");
    EXPECT_EQ(counter.settled(), 1);
    EXPECT_TRUE(testsupport::debugLogText().contains("[RetryQueue] Cleared all"));

    service->save("a", "wav", "en", "p", "t", 1, "e");
    service->save("b", "wav", "en", "p", "t", 1, "e");
    settle(*service);
    const FailedTranscription gone = service->queue().at(0);
    counter.reset();
    // Removing an unknown id notifies nothing; removing a real one notifies at once, before any
    // settle.
    service->remove("NOT-THERE");
    EXPECT_EQ(counter.settled(), 0);
    service->remove(gone.id);
    EXPECT_EQ(counter.settled(), 1);
    EXPECT_EQ(service->queue().size(), 1);
    settle(*service);
    EXPECT_FALSE(QFile::exists(service->audioFilePath(gone)));

    service->clearAll();
    settle(*service);
    EXPECT_TRUE(service->queue().isEmpty());
    EXPECT_TRUE(QDir(storage).entryList({"failed_*.wav", "failed_*.m4a"}, QDir::Files).isEmpty());
}

// With a regular file at the storage path the folder cannot be created, the audio write fails and
// no entry or notification results.
TEST_F(RetryQueueTest, AudioThatCannotBeWrittenMakesNoEntry) {
    // A regular file where the folder should be.
    testsupport::writeFile(storage, "in the way");
    auto service = makeService();
    DataChangedCounter counter;
    counter.reset();
    service->save("a", "wav", "en", "p", "t", 1, "e");
    settle(*service);
    EXPECT_TRUE(service->queue().isEmpty());
    EXPECT_EQ(counter.settled(), 0);
    EXPECT_TRUE(testsupport::debugLogText().contains("[RetryQueue] Failed to save audio: "));
}

// A save made on a plain std::thread must be carried over to the main thread, where queueChanged
// is seen.
TEST_F(RetryQueueTest, ASaveFromAWorkerThreadIsServedOnTheMainThread) {
    auto service = makeService();
    QThread* savedOn = nullptr;
    QObject::connect(service.get(), &RetryQueueService::queueChanged, service.get(),
                     [&] { savedOn = QThread::currentThread(); });
    std::thread worker([&] { service->save("a", "wav", "en", "p", "t", 1, "e"); });
    worker.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return service->queue().size() == 1; }));
    EXPECT_EQ(savedOn, QCoreApplication::instance()->thread());
    settle(*service);
    EXPECT_EQ(queueOnDisk().size(), 1);
}

namespace {
// A file with a given modification time.
void writeFileAt(const QString& path, const QByteArray& data, const QDateTime& modified) {
    // The time is set after writing, because writing itself would stamp the file with the current
    // time; adoption takes createdAt from this time.
    testsupport::writeFile(path, data);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// What a recording killed mid-way leaves: the header with sizes never
// patched, then the samples written so far.
QByteArray killedRecording(int samples) {
    // A 16000 Hz mono header claiming zero data bytes, followed by two bytes per sample; 16000
    // samples are 32000 bytes, one second.
    return WavFileWriter::header(16000, 1, 0) + QByteArray(samples * 2, '\x11');
}

// An id in the form the queue gives its entries, so the orphaned audio named after it can be
// adopted under that same id.
const char* const kOrphanId = "0B5E5A1C-1111-4222-8333-944455556666";
// A name in the form of the recorder's own temporary recording, which adoption looks for in the
// temporary folders.
const char* const kKilledName = "ormil_7D0C3B8E-AAAA-4BBB-8CCC-DDDDEEEEFFFF.wav";
}  // namespace

// One queued entry, audio saved without an entry, an empty audio file, a cut-off recording, and a
// header-only recording are set up; only the orphan and the cut-off recording become new entries,
// so 2 is returned.
TEST_F(RetryQueueTest, LeftoversOfAKilledRunBecomeEntries) {
    const QString temp = recordstest::freshDir("retry-leftovers-tmp");
    const QDateTime now = clock.currentDateTime();
    writeQueue({storedEntry("A0000000-0000-4000-8000-000000000001", now.addSecs(-600))});
    // Audio saved, entry never written; an empty one; a recording cut off.
    writeFileAt(storage + "/failed_" + kOrphanId + ".wav", "OggS and more", now.addSecs(-300));
    writeFileAt(storage + "/failed_0B5E5A1C-0000-4000-8000-000000000002.m4a", "", now);
    writeFileAt(temp + "/" + kKilledName, killedRecording(16000), now.addSecs(-60));
    // A header with no samples holds nothing to retry; the test expects it removed from the
    // temporary folder without an entry.
    writeFileAt(temp + "/ormil_0B5E5A1C-0000-4000-8000-000000000003.wav",
                WavFileWriter::header(16000, 1, 0), now);
    // Not recordings of the recorder: the probe and a chunk file.
    writeFileAt(temp + "/ormil_mic_probe.wav", killedRecording(10), now);
    writeFileAt(temp + "/ormil_chunk_0B5E5A1C-0000-4000-8000-000000000004.wav",
                killedRecording(10), now);

    auto service = makeService();
    DataChangedCounter counter;
    counter.reset();
    EXPECT_EQ(service->adoptLeftovers({temp}, "de", "openai", "formal"), 2);
    EXPECT_EQ(counter.settled(), 1);

    // The adopted entries sort by their file times: killed at -60 s, orphan at -300 s, then the
    // stored entry at -600 s.
    ASSERT_EQ(service->queue().size(), 3);
    const FailedTranscription killed = service->queue().at(0);
    const FailedTranscription orphan = service->queue().at(1);
    EXPECT_EQ(service->queue().at(2).id, "A0000000-0000-4000-8000-000000000001");
    for (const FailedTranscription& e : {killed, orphan}) {
        EXPECT_EQ(e.errorMessage, "Interrupted");
        EXPECT_EQ(e.language, "de");
        EXPECT_EQ(e.provider, "openai");
        EXPECT_EQ(e.toneStyle, "formal");
        EXPECT_EQ(QFileInfo(service->audioFilePath(e)).permissions() & 0x0077, 0);
    }
    EXPECT_EQ(orphan.id, kOrphanId);
    // Detected as ogg from its content even though the file name ends in .wav; its size is the 13
    // bytes written.
    EXPECT_EQ(orphan.audioFormat, "ogg");
    EXPECT_EQ(orphan.audioSize, 13);
    EXPECT_EQ(orphan.createdAtDate(), now.addSecs(-300));
    EXPECT_EQ(killed.audioFormat, "wav");
    // 32000 data bytes at 16000 Hz and two bytes per sample give 1.0 second.
    EXPECT_DOUBLE_EQ(killed.duration, 1.0);
    EXPECT_EQ(killed.createdAtDate(), now.addSecs(-60));

    // The recording moved into the queue folder with its sizes patched, so
    // the retry sends a whole WAV file.
    const QByteArray sent = killedRecording(16000).replace(0, 44, WavFileWriter::header(16000, 1, 32000));
    settle(*service);
    EXPECT_EQ(testsupport::readFile(service->audioFilePath(killed)), sent);
    EXPECT_EQ(QDir(temp).entryList(QDir::Files),
              QStringList({"ormil_chunk_0B5E5A1C-0000-4000-8000-000000000004.wav",
                           "ormil_mic_probe.wav"}));
    // The empty .m4a leftover is deleted, leaving the three recordings and the queue file.
    EXPECT_EQ(QDir(storage).entryList({"failed_*"}, QDir::Files).size(), 4)
        << "three recordings and the queue file; the empty leftover is gone";
    EXPECT_EQ(makeService()->queue(), service->queue()) << "the queue file holds them";

    delivery.failure = "still offline";
    ASSERT_TRUE(retryAndWait(*service, killed.id));
    ASSERT_EQ(delivery.callsSoFar().size(), 1u);
    EXPECT_EQ(delivery.callsSoFar().at(0).audio, sent);
    EXPECT_EQ(delivery.callsSoFar().at(0).format, "wav");

    // The next start finds nothing left to adopt.
    service.reset();
    // Everything was moved or deleted, so a new service finds nothing to adopt.
    EXPECT_EQ(makeService()->adoptLeftovers({temp}, "de", "openai", "formal"), 0);
}

// The first service adopts both leftovers while holding the instance lock; a recording written
// again afterwards belongs to that running copy.
TEST_F(RetryQueueTest, FilesOfARunningCopyAreLeftAlone) {
    const QString temp = recordstest::freshDir("retry-running-tmp");
    const QDateTime now = clock.currentDateTime();
    writeFileAt(storage + "/failed_" + kOrphanId + ".wav", killedRecording(100), now);
    writeFileAt(temp + "/" + kKilledName, killedRecording(100), now);

    auto running = makeService();
    EXPECT_EQ(running->adoptLeftovers({temp}, "en", "openai", "none"), 2);
    settle(*running);
    writeFileAt(temp + "/" + kKilledName, killedRecording(100), now);  // it records again

    // A second copy while the first runs: the recording may still be growing.
    auto second = makeService();
    // The second service sees the running copy through the lock and adopts nothing, leaving the
    // file in place.
    EXPECT_EQ(second->adoptLeftovers({temp}, "en", "openai", "none"), 0);
    EXPECT_TRUE(QFile::exists(temp + "/" + kKilledName));
    EXPECT_EQ(second->queue().size(), 2);

    // Once both are gone, the next start takes it.
    running.reset();
    second.reset();
    // With both services destroyed the lock is free and the recording is adopted and moved.
    EXPECT_EQ(makeService()->adoptLeftovers({temp}, "en", "openai", "none"), 1);
    EXPECT_FALSE(QFile::exists(temp + "/" + kKilledName));

    // Any holder of the lock counts as a running copy.
    InstanceLock other(makeService()->instanceLockPath());
    ASSERT_TRUE(other.share());
    writeFileAt(temp + "/" + kKilledName, killedRecording(100), now);
    EXPECT_EQ(makeService()->adoptLeftovers({temp}, "en", "openai", "none"), 0);
}

TEST_F(RetryQueueTest, ARecordingKilledWhileItWasSentBecomesAnEntry) {
    // The recorder patched the sizes when it stopped; the run was killed
    // while the upload waited for the service.
    const QString temp = recordstest::freshDir("retry-sent-tmp");
    // Sizes already patched: 48000 data bytes give 1.5 seconds, and the file must be moved over
    // byte for byte.
    const QByteArray finished = WavFileWriter::header(16000, 1, 48000) + QByteArray(48000, '\x22');
    writeFileAt(temp + "/" + kKilledName, finished, clock.currentDateTime().addSecs(-5));

    auto service = makeService();
    ASSERT_EQ(service->adoptLeftovers({temp}, "ru", "openai", "none"), 1);
    const FailedTranscription e = service->queue().at(0);
    EXPECT_EQ(e.errorMessage, "Interrupted");
    EXPECT_EQ(e.audioFormat, "wav");
    EXPECT_DOUBLE_EQ(e.duration, 1.5);
    EXPECT_EQ(testsupport::readFile(service->audioFilePath(e)), finished);
    EXPECT_FALSE(QFile::exists(temp + "/" + kKilledName));
}

// The folders holding settings, history, queued audio and reports are the
// user's alone, also where an earlier version left them readable by all.
TEST_F(RetryQueueTest, TheApplicationsFoldersAreTheUsersAlone) {
    // The folders come from each service's default paths, so the test works on the same locations
    // a real run uses.
    const QString config = QFileInfo(SettingsStore::defaultFilePath()).absolutePath();
    const QString data = QFileInfo(HistoryService::defaultDatabasePath()).absolutePath();
    const QString audio = RetryQueueService::defaultStorageDir();
    // Loose permissions including group and other read and execute, applied when the folder
    // already existed.
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    // Owner bits only; Qt reports the User bits alongside the Owner bits for the current user.
    const auto privateOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner | QFileDevice::ReadUser |
                             QFileDevice::WriteUser | QFileDevice::ExeUser;
    struct Case {
        const char* name;
        QString folder;
        std::function<void()> use;
    };
    const Case cases[] = {
        {"settings", config, [] { SettingsStore(SettingsStore::defaultFilePath()).set("k", 1); }},
        {"history", data,
         [&] { HistoryService(HistoryService::defaultDatabasePath(), clock, FakeNotifier::unheard()).isStoreLoaded(); }},
        {"error reports", data, [] { ErrorReportService::defaultQueueFile(); }},
        {"text expansions", data,
         [] { TextExpansionService(TextExpansionService::defaultFilePath()).saveToFile(); }},
        {"retry queue", audio,
         [&] {
             // Constructing the service alone must tighten its folder's permissions.
             RetryQueueService(audio, dependencies());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each service must end with a private folder both when creating it and when finding it
        // already there and open to everyone.
        for (bool existed : {false, true}) {
            QDir(c.folder).removeRecursively();
            if (existed) {
                ASSERT_TRUE(QDir().mkpath(c.folder));
                ASSERT_TRUE(QFile::setPermissions(c.folder, everyone));
            }
            c.use();
            EXPECT_EQ(QFileInfo(c.folder).permissions(), privateOnly) << "existed: " << existed;
        }
    }
}

// The fifth argument names the service's own temporary folder; with it, the only running copy
// clears every file there, not only the recordings it adopts.
TEST_F(RetryQueueTest, TheOnlyCopyClearsWhatAKilledRunLeftInItsOwnTemporaryFolder) {
    const QString temp = recordstest::freshDir("retry-private-tmp");
    const QDateTime now = clock.currentDateTime();
    const QStringList others = {"ormil_chunk_0B5E5A1C-0000-4000-8000-000000000004.wav",
                                "ormil_7D0C3B8E-AAAA-4BBB-8CCC-DDDDEEEEFFFF.ogg",
                                "0B5E5A1C-0000-4000-8000-000000000005.ogg", "ormil_mic_probe.wav"};
    const auto leave = [&] {
        for (const QString& name : others) writeFileAt(temp + "/" + name, "spoken", now);
        writeFileAt(temp + "/" + kKilledName, killedRecording(100), now);
    };

    // While another copy runs, its files are in use.
    leave();
    {
        InstanceLock other(makeService()->instanceLockPath());
        ASSERT_TRUE(other.share());
        // While another copy holds the lock nothing is adopted or deleted, so all four other files
        // and the recording remain.
        EXPECT_EQ(makeService()->adoptLeftovers({temp}, "en", "openai", "none", temp), 0);
        EXPECT_EQ(QDir(temp).entryList(QDir::Files).size(), others.size() + 1);
    }

    auto service = makeService();
    // Only the recorder-named recording becomes an entry, and the remaining four files are
    // deleted, leaving the folder empty.
    EXPECT_EQ(service->adoptLeftovers({temp}, "en", "openai", "none", temp), 1);
    EXPECT_TRUE(QDir(temp).entryList(QDir::Files).isEmpty())
        << QDir(temp).entryList(QDir::Files).join(", ").toStdString();
}
