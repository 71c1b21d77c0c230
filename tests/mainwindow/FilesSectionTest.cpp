// The Files page against the stand-in: the quota line and the button, the
// size check before any request, a video's sound uploaded under its name,
// the poll rule, rows, and a page rebuilt while its upload runs: the upload
// shows on the new page.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <vector>

#include "MainWindowFixture.h"
#include "core/L10n.h"
#include "mainwindow/FilesSection.h"
#include "platform/PrivateFiles.h"
#include "records/FileUpload.h"
#include "service/HttpClient.h"
#include "support/DevService.h"
#include "support/ListProbe.h"
#include "support/Screenshots.h"
#include "support/VirtualMic.h"

namespace {

class FilesPage : public MainWindowFixture {
protected:
    FilesPage() {
        tokens = stand.createSignedInAccount({{"email", "files@ormil.test"}, {"password", "p"}});
        FileTranscriptionService::Collaborators c;
        c.http = &HttpClient::shared();
        // The base URL and token are captured by value, so the service, which outlives the
        // fixture, does not reach into it later.
        c.apiBase = [base = stand.baseUrl()] { return base; };
        c.accessToken = [token = tokens.access]() -> std::optional<QString> { return token; };
        c.refresh = [] {};
        // Lives as long as the process, as the application's does: a page's
        // request may still be on its way when the test ends.
        // Kept in a list that is never freed, so that it is not a leak.
        static auto* services = new std::vector<FileTranscriptionService*>;
        context.fileTranscription = new FileTranscriptionService(std::move(c));
        services->push_back(context.fileTranscription);
        SettingsStore::shared().set("recognitionLanguage", QString("de"));
    }
    // The file chooser is static on FilesSection; clearing it keeps one test's choice from leaking
    // into the next.
    ~FilesPage() override { FilesSection::setFileChooser({}); }

    // Every call builds a fresh page on the same context; appearing starts the page's first list
    // request, which the tests wait for before counting further requests.
    std::unique_ptr<FilesSection> open() {
        auto page = std::make_unique<FilesSection>(context);
        page->resize(720, 480);
        page->show();
        page->notifyAppeared();
        return page;
    }
    // Replaces the static picker, so selectFile gets this path without any dialog.
    void choose(const QString& path) {
        FilesSection::setFileChooser([path](QWidget*) { return std::optional<QString>(path); });
    }
    void advance() {
        HttpClient http(Clock::system());
        HttpRequest r;
        r.method = "POST";
        r.url = stand.url("/__control/files/advance");
        r.body = "{}";
        ASSERT_EQ(http.send(r).status, 200);
    }
    int listRequests() { return stand.requests("/transcribe-file/list").size(); }
    // Muxes a 3-second 64x48 test pattern with synthetic speech into a MOV file (mpeg4 video, AAC
    // sound); the file name is chosen by the caller, so the upload test can check that it is kept.
    static QString makeClip(const QString& name) {
        const QString wav = testsupport::root() + "/speech.wav";
        testsupport::writeFile(wav, VirtualMic::speechWav("a short clip for the files page"));
        const QString out = testsupport::root() + "/" + name;
        int code = -1;
        testsupport::runProgram("ffmpeg",
                                {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                 "testsrc=size=64x48:rate=10:duration=3", "-i", wav, "-c:v",
                                 "mpeg4", "-c:a", "aac", "-f", "mov", out},
                                &code);
        EXPECT_EQ(code, 0);
        return out;
    }
    // The extracted sounds: in the application's private temporary folder,
    // none in the shared one.
    static QStringList oggInTemp() {
        // Both folders are listed in one list, so a before/after comparison catches an extracted
        // file left in either of them.
        return QDir(PrivateFiles::temporaryDirectory()).entryList({"*.ogg"}, QDir::Files) +
               QDir(QDir::tempPath()).entryList({"*.ogg"}, QDir::Files);
    }

    DevService stand;
    DevService::Tokens tokens;
};

}  // namespace

TEST_F(FilesPage, QuotaLineAndButtonFollowTheLimits) {
    auto page = open();
    struct Case {
        bool available;
        int limit;
        int remaining;
        QString quota;
        bool enabled;
    };
    // A limit of -1 or 0 shows no quota line and leaves the button on; 30 with 0 remaining shows
    // the reached text and disables it; an unavailable service overrides any limits, and its
    // message is shown even when the limits are unknown.
    const Case cases[] = {
        {true, -1, -1, "", true},
        {true, 0, 0, "", true},
        {true, 30, 0, "Daily limit of 30 min reached. Resets at 00:00 UTC.", false},
        {true, 30, 12, L10n::filesDailyQuotaHint(30, 12), true},
        {false, 30, 12, L10n::filesServiceUnavailable(), false},
        {false, -1, -1, L10n::filesServiceUnavailable(), false},
    };
    for (const Case& c : cases) {
        appState.setFilesServiceAvailable(c.available);
        appState.setFilesDailyMinutesLimit(c.limit);
        appState.setFilesDailyMinutesRemaining(c.remaining);
        // The quota line is read right after the setters, so it follows the state synchronously,
        // and it is visible exactly when it has text.
        EXPECT_EQ(page->quotaLabel()->text(), c.quota) << c.limit << "/" << c.remaining;
        EXPECT_EQ(page->quotaLabel()->isVisible(), !c.quota.isEmpty());
        EXPECT_EQ(page->selectButton()->isEnabled(), c.enabled) << c.limit << "/" << c.remaining;
    }
    // The hint names the same 100 that the too-large messages below use.
    EXPECT_EQ(page->hintLabel()->text(), L10n::filesHint(100));
    // The limits the page loads reach the state (the stand-in's defaults).
    EXPECT_TRUE(testsupport::waitUntil([&] { return appState.filesDailyMinutesLimit() == 60; }));
    EXPECT_TRUE(appState.filesServiceAvailable());
    EXPECT_EQ(page->quotaLabel()->text(), L10n::filesDailyQuotaHint(60, 60));
}

TEST_F(FilesPage, LargeAudioIsRefusedBeforeAnyRequest) {
    const QString big = testsupport::root() + "/big.mp3";
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 150 × 1048576 = 157286400 bytes, above the 100 in the messages; the file is sparse, so
        // it costs no disk.
        ASSERT_TRUE(file.resize(150LL * 1048576));  // sparse
    }
    auto page = open();
    // The first list request is awaited, so the count checked at the end is exactly this one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return listRequests() == 1; }));
    choose(big);
    // The size check is synchronous: the error and its message box are present right after
    // selectFile returns, before any request.
    page->selectFile();
    EXPECT_EQ(page->uploadError(), L10n::filesTooLarge(100));
    auto* box = page->findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), L10n::filesStatusError());
    EXPECT_EQ(box->text(), L10n::filesTooLarge(100));
    // Dismissing the box clears the page's error.
    box->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(page->uploadError());
    testsupport::processEvents(50);
    EXPECT_TRUE(stand.requests("/transcribe-file").isEmpty());
    EXPECT_EQ(listRequests(), 1);

    // A cancelled picker changes nothing.
    FilesSection::setFileChooser([](QWidget*) { return std::optional<QString>(); });
    // A picker that returns no path leaves the page untouched, with no error.
    page->selectFile();
    EXPECT_FALSE(page->uploadError());
}

// A video whose sound cannot be taken out is sent whole, so the limit
// holds for it; refused, the page is ready for the next file.
TEST_F(FilesPage, AVideoWithoutSoundToTakeOutIsRefusedAboveTheLimit) {
    const QString big = testsupport::root() + "/broken.mov";
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file holds no video data, so taking the sound out fails and the page falls back to
        // the whole file, which is over the limit.
        ASSERT_TRUE(file.resize(150LL * 1048576));  // sparse, and no video at all
    }
    auto page = open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return listRequests() == 1; }));
    choose(big);
    page->selectFile();
    // Extraction runs in the background, hence the wait of up to 30 seconds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->uploadError().has_value(); }, 30000));
    EXPECT_EQ(*page->uploadError(), L10n::filesVideoExtractFailedTooLarge(100));
    EXPECT_EQ(page->selectButton()->text(), L10n::filesSelectFile());
    EXPECT_TRUE(page->selectButton()->isEnabled());
    EXPECT_TRUE(stand.requests("/transcribe-file").isEmpty());
}

TEST_F(FilesPage, VideoSoundIsUploadedUnderTheVideosName) {
    // The clip is made with ffmpeg, so the test is skipped where it is missing.
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg is missing";
    const QString clip = makeClip("CLIP.MOV");
    // Sound files already in the temporary folders are recorded, so only what this test adds is
    // counted.
    const QStringList oggBefore = oggInTemp();
    auto page = open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return listRequests() == 1; }));
    stand.hold("/transcribe-file");
    choose(clip);
    page->selectFile();
    // Right after selectFile the page is extracting, with the button off, before any upload
    // starts.
    EXPECT_TRUE(page->extractingProgress().has_value());
    EXPECT_FALSE(page->selectButton()->isEnabled());
    testsupport::saveScreenshot(page.get(), "files-extracting");
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->isUploading(); }));
    EXPECT_FALSE(page->extractingProgress());
    EXPECT_EQ(page->selectButton()->text(), L10n::filesUploading());
    // What was said is readable by this user only while it uploads.
    const QStringList extracted =
        QDir(PrivateFiles::temporaryDirectory()).entryList({"*.ogg"}, QDir::Files);
    // Exactly one new extracted sound, in the private folder only.
    ASSERT_EQ(extracted.size(), oggBefore.size() + 1) << extracted.join(", ").toStdString();
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"*.ogg"}, QDir::Files).isEmpty());
    for (const QString& name : extracted) {
        // The name is 36 characters of upper-case hex and dashes with an .ogg ending, and the file
        // is readable and writable by its owner alone.
        EXPECT_TRUE(QRegularExpression("^[0-9A-F-]{36}\\.ogg$").match(name).hasMatch())
            << name.toStdString();
        EXPECT_EQ(QFileInfo(PrivateFiles::temporaryDirectory() + "/" + name).permissions(),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                      QFileDevice::WriteUser);
    }
    testsupport::saveScreenshot(page.get(), "files-uploading");
    stand.release();

    // Once released, the upload ends with one job on the list.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->jobs().size() == 1; }));
    EXPECT_FALSE(page->isUploading());
    EXPECT_EQ(page->selectButton()->text(), L10n::filesSelectFile());
    const auto sent = stand.requests("/transcribe-file");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].formField("language"), "de");
    // The multipart body names the original "CLIP.MOV", not the extracted file, holds Ogg data
    // ("OggS"), and is smaller than the video, so only the sound was sent.
    EXPECT_TRUE(sent[0].body.contains("filename=\"CLIP.MOV\"\r\n"));
    EXPECT_TRUE(sent[0].body.contains("OggS"));
    EXPECT_LT(sent[0].body.size(), QFileInfo(clip).size());
    EXPECT_EQ(oggInTemp(), oggBefore);  // the extracted sound is gone
    EXPECT_EQ(FileJobRow::statusText(page->jobs().at(0)), L10n::filesStatusQueued());

    // Polling runs while a job is queued or processing, and stops after.
    int before = listRequests();
    advance();  // processing
    page->pollTick();
    ASSERT_TRUE(testsupport::waitUntil([&] { return listRequests() == before + 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->jobs().at(0).status == "processing"; }));
    EXPECT_EQ(FileJobRow::statusText(page->jobs().at(0)), L10n::filesStatusProcessing() + " 50%");
    advance();  // done
    page->pollTick();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->jobs().at(0).status == "done"; }));
    before = listRequests();
    // With every job done, two more ticks make no request, yet the timer keeps running at 3000 ms;
    // it is the request that stops, not the timer.
    page->pollTick();
    page->pollTick();
    testsupport::processEvents(100);
    EXPECT_EQ(listRequests(), before);
    EXPECT_EQ(page->pollTimer()->interval(), 3000);
    EXPECT_TRUE(page->pollTimer()->isActive());

    RecordListView* list = page->rows();
    // A done row's copy action is enabled and puts the transcript on the pasteboard.
    EXPECT_TRUE(listprobe::part(listprobe::row(list, 0), FileJobRow::copyAction)->enabled);
    ASSERT_TRUE(listprobe::clickAction(list, 0, FileJobRow::copyAction));
    EXPECT_EQ(pasteboard.string(), "Stand-in transcript of CLIP.MOV.");
    // A click on the transcript itself expands the row, a second collapses it.
    const auto transcriptLines = [&] {
        // The transcript is the third line's first part; its maxLines reads 2 collapsed and 0
        // expanded, and -1 means the row has no transcript line.
        const ListRow row = listprobe::row(list, 0);
        return row.lines.size() < 3 ? -1 : row.lines[2].parts[0].maxLines;
    };
    const auto clickTranscript = [&] {
        // Clicks the centre of the transcript text where the list placed it in the viewport, as a
        // user would.
        for (const PlacedPart& p : list->placement(0).parts)
            if (p.part.text == "Stand-in transcript of CLIP.MOV.")
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p.rect.center());
    };
    ASSERT_EQ(transcriptLines(), 2);
    clickTranscript();
    EXPECT_EQ(transcriptLines(), 0);
    clickTranscript();
    EXPECT_EQ(transcriptLines(), 2);
    testsupport::saveScreenshot(page.get(), "files-done");
    // Leaving the page stops its poll timer.
    page->notifyDisappeared();
    EXPECT_FALSE(page->pollTimer()->isActive());
}

TEST_F(FilesPage, RowsToggleOnlyWhenFinished) {
    auto page = open();
    FileTranscriptionService::FileJob done;
    done.id = "a";
    done.status = "done";
    done.filename = "a.mp3";
    FileTranscriptionService::FileJob failed = done;
    failed.id = "b";
    failed.status = "error";
    failed.error = "Too quiet";
    FileTranscriptionService::FileJob working = done;
    working.id = "c";
    working.status = "processing";
    working.progress = 45;
    FileTranscriptionService::FileJob odd = done;
    odd.id = "d";
    odd.status = "paused";
    odd.text = "partial";

    struct Case {
        const FileTranscriptionService::FileJob* job;
        QString status;
        bool copy;
        bool toggles;
        QString text;
    };
    // A done job copies and toggles; a failed one toggles and shows its error; a processing one
    // shows its percentage and does neither; an unknown status such as "paused" shows as an error
    // that does not toggle, while its text is still shown.
    const Case cases[] = {
        {&done, L10n::filesStatusDone(), true, true, ""},
        {&failed, L10n::filesStatusError(), false, true, "Too quiet"},
        {&working, L10n::filesStatusProcessing() + " 45%", false, false, ""},
        {&odd, L10n::filesStatusError(), false, false, "partial"},
    };
    for (const Case& c : cases) {
        // Rows are described straight from jobs, with no page or request involved.
        const ListRow row = FileJobRow::describe(*c.job, false);
        EXPECT_EQ(FileJobRow::statusText(*c.job), c.status) << c.job->status.toStdString();
        EXPECT_TRUE(listprobe::texts(row).contains(c.status));
        EXPECT_EQ(listprobe::part(row, FileJobRow::copyAction)->enabled, c.copy);
        EXPECT_EQ(row.clickAction == FileJobRow::toggleAction, c.toggles);
        // Rows with fewer than three lines count as having no text.
        EXPECT_EQ(row.lines.size() == 3 ? row.lines[2].parts[0].text : QString(), c.text);
        // The transcript is selectable; the rows that toggle say so to a reader.
        EXPECT_EQ(row.lines.size() == 3 && row.lines[2].parts[0].selectable, !c.text.isEmpty());
        EXPECT_EQ(row.expandable, c.toggles);
    }
}

TEST_F(FilesPage, ARebuiltPageShowsTheRunningUploadAndHowItEnded) {
    const QString clip = testsupport::root() + "/talk.wav";
    testsupport::writeFile(clip, VirtualMic::speechWav("a clip sent while the page changes"));
    auto page = open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return listRequests() == 1; }));
    stand.hold("/transcribe-file");
    choose(clip);
    page->selectFile();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->isUploading(); }));
    // The held upload outlives its page: the new page reads the running upload from the service
    // and allows no second one.
    page->notifyDisappeared();
    page.reset();  // the user went to another page: the frame deletes this one

    // Back on the Files page the upload still shows, and no second one can start.
    auto again = open();
    EXPECT_TRUE(again->isUploading());
    EXPECT_EQ(again->selectButton()->text(), L10n::filesUploading());
    EXPECT_FALSE(again->selectButton()->isEnabled());
    testsupport::saveScreenshot(again.get(), "files-uploading-after-rebuild");
    stand.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return again->jobs().size() == 1; }));
    EXPECT_EQ(again->jobs().at(0).filename, "talk.wav");
    EXPECT_FALSE(again->isUploading());
    EXPECT_EQ(again->selectButton()->text(), L10n::filesSelectFile());
    EXPECT_TRUE(again->selectButton()->isEnabled());
    // Exactly one request was sent for the two pages.
    EXPECT_EQ(stand.requests("/transcribe-file").size(), 1);

    // An upload that fails while no page is shown is reported by the next one.
    DevService::Answer refused;
    refused.status = 413;
    refused.json = QJsonObject{{"detail", QJsonObject{{"message", "Too long for today"}}}};
    // The 413 answer is queued and held, then released only after the page is gone.
    stand.queue("/transcribe-file", refused);
    stand.hold("/transcribe-file");
    again->selectFile();
    ASSERT_TRUE(testsupport::waitUntil([&] { return again->isUploading(); }));
    again->notifyDisappeared();
    again.reset();
    stand.release();
    // The upload's end is awaited on the service's FileUpload, since no page is left to watch it.
    FileUpload& upload = context.fileTranscription->fileUpload();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !upload.isRunning(); }));
    auto third = open();
    // The next page to open shows the server's message, both as its error and in a box.
    EXPECT_EQ(third->uploadError(), "Too long for today");
    auto* box = third->findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Too long for today");
    box->button(QMessageBox::Ok)->click();
    // Shown once.
    third->notifyDisappeared();
    third.reset();
    // After the box is dismissed, a fresh page has no error: the failure is reported once.
    EXPECT_FALSE(open()->uploadError());
}

// The Files list with many jobs, long names and long transcripts, in
// English and Russian: build/artifacts/list-files-*.png.
TEST_F(FilesPage, ListScreenshots) {
    // A link with a 240-character suffix, used as a transcript and inside errors to test wrapping.
    const QString link = "https://ormil.test/share/" + QString("a1b2c3d4e5f6").repeated(20);
    const QStringList transcripts = {
        "Привет! Встреча переносится на пятницу, в десять утра. Возьми, пожалуйста, отчёт по "
        "бюджету и список вопросов к клиенту, чтобы мы успели всё обсудить до обеда.",
        link, "Short note."};
    const QStringList statuses = {"done", "error", "processing", "queued"};
    QJsonArray jobs;
    // Jobs cycle by i % 4: done at 100% with one of three transcripts, error with the long link,
    // processing at 45%, queued at 0. Where i % 5 == 1, the file name is 134 characters long.
    // Durations run from 60 to 911 seconds.
    for (int i = 0; i < 24; ++i) {
        QJsonObject job{{"id", QString::number(i)},
                        {"status", statuses.at(i % 4)},
                        {"progress", i % 4 == 2   ? 45
                                     : i % 4 == 0 ? 100
                                                  : 0},
                        {"filename", i % 5 == 1 ? "interview_" + QString(120, 'x') + ".mp4"
                                                : QString("meeting-%1.m4a").arg(i)},
                        {"duration_seconds", 60 + i * 37},
                        {"created_at", "2026-03-10T09:15:00Z"}};
        if (i % 4 == 0) job["text"] = transcripts.at(i % 3);
        if (i % 4 == 1) job["error"] = "Audio is too quiet: " + link;
        jobs.append(job);
    }
    DevService::Answer list;
    list.json = QJsonObject{{"jobs", jobs}};
    list.count = 100;
    // The list answer is queued once, before the loop, for the pages opened in both languages.
    stand.queue("/transcribe-file/list", list);
    for (const char* language : {"en", "ru"}) {
        setLanguage(language);
        auto page = open();
        ASSERT_TRUE(testsupport::waitUntil([&] { return page->jobs().size() == 24; }));
        // The first job's transcript expanded.
        page->rows()->trigger(0, FileJobRow::toggleAction);
        // Events are processed after row 0 (a done job with the Russian transcript) is expanded,
        // so the screenshot shows it laid out.
        testsupport::processEvents();
        // saveScreenshot returns the path it wrote; an empty path would mean nothing was saved.
        EXPECT_FALSE(testsupport::saveScreenshot(page.get(), QString("list-files-%1").arg(language))
                         .isEmpty());
        page->notifyDisappeared();
    }
}
