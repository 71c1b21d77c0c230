// The multipart upload: its exact bytes, what each status means, the one
// refresh on 401, the retries of a dropped connection, the word counters,
// and the choice between one upload and the windowed one.
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include "audio/AudioFormat.h"
#include "TranscriptionTestFixture.h"
#include "core/L10n.h"
#include "platform/DebugLog.h"

namespace {

using testsupport::waitUntil;

// Adds one helper, send, that runs a single transcribe call off the test's thread and folds either
// its text or the TranscriptionError it throws into an Outcome, so each case can check success and
// failure the same way without its own try block.
class TranscriptionUploadTest : public TranscriptionTestFixture {
protected:
    // transcribe() of a payload sent as it is; the error, if one is thrown.
    struct Outcome {
        // send sets exactly one of these: text when transcribe returned, error when it threw.
        std::optional<QString> text;
        std::optional<TranscriptionError> error;
    };
    // The defaults upload "OggS-payload" as ogg, in Russian via openai, with tone "none" and no
    // translation target.
    Outcome send(const QByteArray& audio = "OggS-payload", const QString& format = "ogg",
                 const std::optional<QString>& translateTo = std::nullopt,
                 const QString& tone = "none") {
        // The lambda captures the arguments by reference; this holds because await blocks in get
        // until the task has finished. client() may be built lazily on the background thread the
        // first time.
        auto f = inBackground([&]() -> Outcome {
            try {
                return {client().transcribe(audio, "ru", "openai", tone, format, translateTo),
                        std::nullopt};
            } catch (const TranscriptionError& e) {
                return {std::nullopt, e};
            }
        });
        // await flags the test if the task is not ready within 60000 ms, but get still blocks
        // until it ends.
        return await(f);
    }
};

// Builds the expected body byte for byte: the audio part first, named "a.<format>" and sent as
// application/octet-stream, then each field in the order given, every part ended by CR LF, and
// last the delimiter with "--". With fields {{"format","ogg"}} the body holds three delimiter
// lines: audio, format and the closing one.
QByteArray golden(const QList<QPair<QByteArray, QByteArray>>& fields, const QByteArray& audio,
                  const QByteArray& format) {
    // The fixture's kBoundary with the two dashes that open each delimiter line.
    const QByteArray b = "--ormil-00000000-1111-2222-3333-444444444444";
    QByteArray out = b + "\r\n" + "Content-Disposition: form-data; name=\"audio\"; filename=\"a." +
                     format + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + audio +
                     "\r\n";
    for (const auto& [name, value] : fields)
        out += b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
               "\r\n";
    return out + b + "--\r\n";
}

TEST_F(TranscriptionUploadTest, MultipartBodyIsExactWithAndWithoutOptionalFields) {
    // Taken from the client so the expected app_version field always matches what it reports; the
    // check stops an empty version from passing unnoticed.
    const QByteArray version = TranscriptionService::appVersion().toUtf8();
    ASSERT_FALSE(version.isEmpty());
    struct Case {
        const char* name;
        bool profanity;
        QString override;
        std::optional<QString> translateTo;
        QList<QPair<QByteArray, QByteArray>> fields;
    };
    // No optional field: the same with no translation target and with an empty one.
    const QList<QPair<QByteArray, QByteArray>> bare = {
        {"format", "ogg"},        {"language", "ru"},           {"provider", "openai"},
        {"tone_style", "formal"}, {"cultured_filter", "false"}, {"app", "linux"},
        {"app_version", version}};
    // Only the first case carries custom_prompt and translate_to, placed between cultured_filter
    // and app. An empty override yields no custom_prompt because the fixture's toneOverride
    // returns nullopt for an empty string, and an empty translation target is expected to add no
    // field either.
    const Case cases[] = {
        {"all optional fields",
         true,
         "Write like a pirate",
         "en",
         {{"format", "ogg"},
          {"language", "ru"},
          {"provider", "openai"},
          {"tone_style", "formal"},
          {"cultured_filter", "true"},
          {"custom_prompt", "Write like a pirate"},
          {"translate_to", "en"},
          {"app", "linux"},
          {"app_version", version}}},
        {"none", false, "", std::nullopt, bare},
        {"empty translation target", false, "", "", bare},
    };
    // Binary audio with CR LF and dashes inside goes through untouched.
    const QByteArray audio = QByteArray("OggS\r\n--\0\xff", 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.reset();
        SetUp();
        // Expected in the body as cultured_filter "true" or "false".
        settings.set("replaceProfanity", c.profanity);
        toneOverrides["formal"] = c.override;
        answerText("ok");
        const Outcome out = send(audio, "ogg", c.translateTo, "formal");
        ASSERT_EQ(out.text, "ok");
        const auto got = service.requests("/transcribe");
        ASSERT_EQ(got.size(), 1);
        // Compared byte for byte, so field order, CR LF placement and the untouched binary audio
        // all count.
        EXPECT_EQ(got[0].body, golden(c.fields, audio, "ogg"));
        EXPECT_EQ(got[0].headers.value("Content-Type"),
                  "multipart/form-data; boundary=ormil-00000000-1111-2222-3333-444444444444");
        EXPECT_EQ(got[0].headers.value("Authorization"), "Bearer " + accessToken.toUtf8());
    }
}

TEST_F(TranscriptionUploadTest, WithoutATokenNoAuthorizationIsSent) {
    // With no token the accessToken collaborator gives nullopt; the refresh is made to fail with a
    // Failure whose first value is true, which ends as sessionExpired, and the single request
    // shows no resend follows a failed refresh.
    accessToken.clear();
    refresh = [] {
        return std::optional(TranscriptionService::Auth::Failure{true, "No refresh token"});
    };
    const Outcome out = send();
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->kind(), TranscriptionError::Kind::sessionExpired);
    const auto got = service.requests("/transcribe");
    ASSERT_EQ(got.size(), 1);
    EXPECT_FALSE(got[0].headers.contains("Authorization"));
}

TEST_F(TranscriptionUploadTest, EachStatusHasItsOutcome) {
    using K = TranscriptionError::Kind;
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        std::optional<QString> text;  // expected text, or:
        K kind;
        QString description;
    };
    // A set text means success is expected; otherwise kind and description. JSON of the wrong
    // type, a fractional word_count or a body that is not JSON count as networkError, while any
    // status but 200, 201 included, gives "HTTP <status>: <body>", and 429 gives the word-limit
    // message whatever the body says.
    const Case cases[] = {
        {"200 with text", 200, R"({"success":true,"text":"привет","extra":1})", "привет", {}, {}},
        {"200 empty text", 200, R"({"success":true,"text":""})", "", {}, {}},
        {"200 no text", 200, R"({"success":true})", {}, K::serverError, "Transcription failed"},
        {"200 failure message",
         200,
         R"({"success":false,"error":"Audio too noisy"})",
         {},
         K::serverError,
         "Audio too noisy"},
        {"200 not JSON", 200, "<html>", {}, K::networkError, {}},
        {"200 wrong type", 200, R"({"success":"yes","text":"x"})", {}, K::networkError, {}},
        {"200 fractional counter",
         200,
         R"({"success":true,"text":"x","word_count":1.5})",
         {},
         K::networkError,
         {}},
        {"429",
         429,
         R"({"detail":"limit"})",
         {},
         K::wordLimitReached,
         "Weekly word limit reached."},
        {"500", 500, "oops", {}, K::serverError, "HTTP 500: oops"},
        {"201 is a failure too", 201, "made", {}, K::serverError, "HTTP 201: made"},
        {"empty body", 503, "", {}, K::serverError, "HTTP 503: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevService::Answer a;
        a.status = c.status;
        a.body = c.body;
        service.queue("/transcribe", a);
        const Outcome out = send();
        if (c.text) {
            EXPECT_EQ(out.text, *c.text);
            continue;
        }
        ASSERT_TRUE(out.error);
        EXPECT_EQ(out.error->kind(), c.kind);
        // Network error texts come from the parser, so only their prefix is checked.
        if (c.kind == K::networkError)
            EXPECT_TRUE(out.error->errorDescription().startsWith("Network error: "));
        else
            EXPECT_EQ(out.error->errorDescription(), c.description);
    }
    // None of these was a dropped connection: one request each.
    EXPECT_EQ(service.requests("/transcribe").size(), int(std::size(cases)));
    // The fake clock records every pause; none recorded means no case was retried.
    EXPECT_TRUE(clock.sleeps().empty());
}

TEST_F(TranscriptionUploadTest, LogLinesCutTextsByCharacters) {
    // Each thumb with its skin tone is one character of four code units.
    const QString thumb = QString::fromUtf8("👍🏽");
    // 600 thumbs are 600 characters but 2400 code units, long enough for both cuts below.
    const QString text = thumb.repeated(600);
    const QString body = QStringLiteral(R"({"success":true,"text":")") + text + "\"}";
    DevService::Answer a;
    a.status = 200;
    a.body = body.toUtf8();
    service.queue("/transcribe", a);
    // The log is truncated first so older lines cannot satisfy the contains checks.
    DebugLog::truncate();
    EXPECT_EQ(send().text, text);
    const QString log = testsupport::debugLogText();
    const QString head = QStringLiteral(R"({"success":true,"text":")");
    // The head is 24 characters, so 500 - 24 = 476 thumbs follow it: the logged body is cut at 500
    // characters, each thumb counting as one and none split, and the line ends right after the
    // cut.
    EXPECT_TRUE(log.contains("] [Transcription] Response body: " + head +
                             thumb.repeated(500 - int(head.size())) + "\n"));
    // The success line keeps the first 80 characters of the text.
    EXPECT_TRUE(log.contains("] [Transcription] Success: " + thumb.repeated(80) + "\n"));
}

TEST_F(TranscriptionUploadTest, A401RefreshesOnceAndSendsOnce) {
    using K = TranscriptionError::Kind;
    using Failure = TranscriptionService::Auth::Failure;
    struct Case {
        const char* name;
        std::optional<Failure> refreshFails;  // nothing: refresh at the service
        bool secondAlso401;
        int requests;
        std::optional<K> kind;  // nothing: success
    };
    const Case cases[] = {
        {"refreshed and resent", std::nullopt, false, 2, std::nullopt},
        {"401 again after the refresh", std::nullopt, true, 2, K::sessionExpired},
        {"refresh rejected", Failure{true, "rejected"}, false, 1, K::sessionExpired},
        {"refresh failed for now", Failure{false, "offline"}, false, 1, K::networkError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.reset();
        SetUp();
        // The counter lives in the fixture and would carry over from the previous case.
        refreshCalls = 0;
        if (c.refreshFails)
            refresh = [f = *c.refreshFails] { return std::optional<Failure>(f); };
        else
            refresh = nullptr;
        // The token stops working at the service: the first send meets 401.
        service.expireTokens(kEmail);
        // Count 2 makes both the first upload and the resend meet 401, even with the new token.
        if (c.secondAlso401) answer("/transcribe", 401, QJsonObject{{"detail", "no"}}, 2);
        const Outcome out = send();
        // Exactly one refresh in every case: a second 401 after the refresh does not refresh
        // again.
        EXPECT_EQ(refreshCalls, 1);
        const auto got = service.requests("/transcribe");
        EXPECT_EQ(got.size(), c.requests);
        if (!c.kind) {
            ASSERT_TRUE(out.text);
            EXPECT_TRUE(out.text->startsWith("Stand-in transcript"));
            // The resend carries the new token.
            EXPECT_EQ(got.last().headers.value("Authorization"), "Bearer " + accessToken.toUtf8());
        } else {
            ASSERT_TRUE(out.error);
            EXPECT_EQ(out.error->kind(), *c.kind);
        }
        if (c.kind == K::networkError) {
            EXPECT_EQ(out.error->errorDescription(), "Network error: offline");
        }
    }
}

TEST_F(TranscriptionUploadTest, DroppedConnectionsAreRetriedAfterGrowingPauses) {
    DevService::Answer drop;
    drop.drop = true;
    struct Case {
        const char* name;
        int drops;
        int requests;
        std::vector<double> pauses;
        bool succeeds;
    };
    // Each pause doubles, 1.5 s then 3.0 s, and at most three requests go out: three drops use
    // them all and end in connectionLost after two pauses.
    const Case cases[] = {
        {"one drop", 1, 2, {1.5}, true},
        {"two drops", 2, 3, {1.5, 3.0}, true},
        {"three drops", 3, 3, {1.5, 3.0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.reset();
        SetUp();
        // The fake clock is not reset between cases, so only the pauses recorded after this point
        // belong to the case.
        const auto before = clock.sleeps().size();
        // One queued answer that drops this many connections in a row.
        drop.count = c.drops;
        service.queue("/transcribe", drop);
        const Outcome out = send();
        EXPECT_EQ(service.requests("/transcribe").size(), c.requests);
        const auto sleeps = clock.sleeps();
        EXPECT_EQ(std::vector<double>(sleeps.begin() + qsizetype(before), sleeps.end()), c.pauses);
        if (c.succeeds) {
            EXPECT_TRUE(out.text);
        } else {
            ASSERT_TRUE(out.error);
            EXPECT_EQ(out.error->kind(), TranscriptionError::Kind::networkError);
            EXPECT_EQ(out.error->errorDescription(),
                      "Network error: " + HttpError(HttpErrorKind::connectionLost).description());
        }
    }
    service.release();
}

TEST_F(TranscriptionUploadTest, AFailureThatIsNotADroppedConnectionIsNotRetried) {
    // A server that answers with something that is not HTTP at all.
    QTcpServer garbage;
    ASSERT_TRUE(garbage.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&garbage, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = garbage.nextPendingConnection()) {
            ++connections;
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write("SPEAK FRIEND AND ENTER\r\n\r\n");
                s->disconnectFromHost();
            });
        }
    });
    apiBase = QStringLiteral("http://127.0.0.1:%1").arg(garbage.serverPort());
    // Only the error matters here, so the task returns it instead of an Outcome.
    auto f = inBackground([&]() -> std::optional<TranscriptionError> {
        try {
            client().transcribe("OggS", "ru", "openai", "none", "ogg", std::nullopt);
        } catch (const TranscriptionError& e) {
            return e;
        }
        return std::nullopt;
    });
    const auto error = await(f);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), TranscriptionError::Kind::networkError);
    EXPECT_EQ(connections, 1);
    EXPECT_TRUE(clock.sleeps().empty());
}

TEST_F(TranscriptionUploadTest, AnUnusableEndpointFailsBeforeAnyRequest) {
    // An address that does not parse must fail as invalidURL, with no request sent.
    apiBase = "not a url";
    const Outcome out = send();
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->kind(), TranscriptionError::Kind::invalidURL);
    EXPECT_EQ(out.error->errorDescription(), "Invalid API URL");
}

TEST_F(TranscriptionUploadTest, WordCountersArePublishedOnTheMainThreadOnlyWhenBothCome) {
    appState.setWordsUsed(7);
    appState.setWordsLimit(100);
    bool onMain = false;
    // Connected without a context object, so the lambda runs on the thread that emits and records
    // whether that is the application's main thread.
    QObject::connect(&appState, &AppState::wordsUsedChanged,
                     [&] { onMain = QThread::currentThread() == qApp->thread(); });

    answer("/transcribe", 200,
           QJsonObject{{"success", true}, {"text", "a"}, {"weekly_words_used", 42}});
    ASSERT_TRUE(send().text);
    // Gives any update posted to the main thread time to land, so the unchanged 7 and 100 show a
    // used count without a limit is not published.
    testsupport::processEvents(50);
    EXPECT_EQ(appState.wordsUsed(), 7);
    EXPECT_EQ(appState.wordsLimit(), 100);

    answer("/transcribe", 200,
           QJsonObject{{"success", true},
                       {"text", "a"},
                       {"weekly_words_used", 42},
                       {"weekly_words_limit", 5000}});
    ASSERT_TRUE(send().text);
    // Polled because the counters are set on the main thread after send has returned.
    EXPECT_TRUE(waitUntil([&] { return appState.wordsUsed() == 42; }));
    EXPECT_EQ(appState.wordsLimit(), 5000);
    EXPECT_TRUE(onMain);
}

TEST_F(TranscriptionUploadTest, EntryChoosesOneUploadOrWindowsByTheDataSize) {
    using Encoded = std::optional<QByteArray>;
    struct Case {
        const char* name;
        QByteArray audio;
        QString format;
        Encoded opus;  // what the Opus encoder gives
        Encoded aac;
        int requests;
        QByteArray sentFormat;
        std::optional<QByteArray> sentAudio;  // nothing: do not compare
    };
    // At 16 kHz mono 16-bit, 1952000 data bytes are 976000 samples, 61 s; from this size up the
    // audio goes in windows, two requests here, and one byte less goes as one upload. The odd size
    // gets a padding byte from wavWithDataBytes.
    const QByteArray justBelow = wavWithDataBytes(1951999);
    const QByteArray threshold = wavWithDataBytes(1952000);
    // A 20-byte header with a fmt chunk and no data chunk: expected as one encoded upload.
    const QByteArray noData("RIFF\0\0\0\0WAVEfmt \0\0\0\0", 20);
    // Opus output is sent as ogg; when Opus gives nothing AAC is sent as m4a; when both give
    // nothing the WAV goes as it is. Formats other than lower-case "wav" are sent untouched, and
    // "never" would show up in the body if the encoder were used.
    const Case cases[] = {
        {"just below the threshold", justBelow, "wav", "OggS1", {}, 1, "ogg", "OggS1"},
        {"at the threshold", threshold, "wav", "OggS2", {}, 2, "ogg", "OggS2"},
        {"no data chunk", noData, "wav", "OggS3", {}, 1, "ogg", "OggS3"},
        {"AAC when Opus fails", justBelow, "wav", {}, "ftypM4A", 1, "m4a", "ftypM4A"},
        {"WAV when both fail", justBelow, "wav", {}, {}, 1, "wav", justBelow},
        {"ogg as it is", threshold, "ogg", "never", {}, 1, "ogg", threshold},
        {"m4a as it is", threshold, "m4a", "never", {}, 1, "m4a", threshold},
        {"WAV upper case as it is", threshold, "WAV", "never", {}, 1, "WAV", threshold},
    };
    // These confirm the headers declare the intended sizes, so the cases really sit on either side
    // of the threshold.
    ASSERT_EQ(AudioFormat::parseDataChunk(justBelow)->size, 1951999);
    ASSERT_EQ(AudioFormat::parseDataChunk(threshold)->size, 1952000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.reset();
        SetUp();
        // collaborators() copies the encoders into the struct, so the client must be rebuilt to
        // see the new ones.
        encoders.opus = [o = c.opus](const QString&, int) { return o; };
        encoders.aac = [a = c.aac](const QString&, const QString&) { return a; };
        rebuildClient();
        // One answer per expected request, so each window gets "Same"; only the start of the
        // result is checked, leaving open how window texts are combined.
        answerText("Same", c.requests);
        auto f = inBackground([&] {
            return client().transcribe(c.audio, "ru", "openai", "none", c.format, std::nullopt);
        });
        EXPECT_TRUE(await(f).startsWith("Same"));
        const auto got = service.requests("/transcribe");
        ASSERT_EQ(got.size(), c.requests);
        for (const auto& r : got) {
            // Every request, window or single upload, carries the expected format field.
            EXPECT_EQ(field(r.body, "format"), c.sentFormat);
            if (c.sentAudio) {
                EXPECT_EQ(field(r.body, "audio"), *c.sentAudio);
            }
        }
    }
}

}  // namespace

namespace {

TEST_F(TranscriptionUploadTest, WarmUpOpensAConnectionAndOnlyLogs) {
    // The app version the test build reports.
    EXPECT_EQ(TranscriptionService::appVersion(), "1.0.0");
    client().warmUpConnection();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return testsupport::debugLogText().contains("[Transcription] Прогрев соединения: готово");
    }));
    // The warm-up is a plain GET of the download version path with no Authorization header.
    const auto got = service.requests("/api/download/version");
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_FALSE(got[0].headers.contains("Authorization"));

    // Nobody listens: the failure is logged, nothing else happens.
    QTcpServer probe;
    // Listening then closing yields a local port that nothing listens on, so the connection is
    // refused and the cannotConnect text is logged.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    apiBase = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    client().warmUpConnection();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return testsupport::debugLogText().contains(
            "[Transcription] Прогрев соединения: не удался (" +
            HttpError(HttpErrorKind::cannotConnect).description() + ")");
    }));
    // An address that is no URL does nothing at all.
    apiBase = "no url";
    // Nothing is asserted for this call; it only has to return.
    client().warmUpConnection();
}

}  // namespace

// Every collaborator but the boundary is required and named when left out:
// a client that made its own HTTP client would send requests the end of the
// run cannot cut short.
TEST_F(TranscriptionUploadTest, EachMissingCollaboratorIsNamed) {
    using C = TranscriptionService::Collaborators;
    // Each case leaves out one collaborator and expects the constructor to throw
    // std::invalid_argument naming it.
    const struct {
        const char* name;
        std::function<void(C&)> leaveOut;
    } cases[] = {
        {"http", [](C& c) { c.http = nullptr; }},
        {"clock", [](C& c) { c.clock = nullptr; }},
        {"overlay", [](C& c) { c.overlay = nullptr; }},
        {"appState", [](C& c) { c.appState = nullptr; }},
        {"auth.accessToken", [](C& c) { c.auth.accessToken = nullptr; }},
        {"auth.refresh", [](C& c) { c.auth.refresh = nullptr; }},
        {"toneOverride", [](C& c) { c.toneOverride = nullptr; }},
        {"apiBase", [](C& c) { c.apiBase = nullptr; }},
        {"encoders.opus", [](C& c) { c.encoders.opus = nullptr; }},
        {"encoders.aac", [](C& c) { c.encoders.aac = nullptr; }},
    };
    for (const auto& leftOut : cases) {
        // A full set each time, so exactly one collaborator is missing per case.
        C c = collaborators();
        leftOut.leaveOut(c);
        try {
            TranscriptionService made(settings, c);
            // Reached only when construction did not throw.
            ADD_FAILURE() << "made without " << leftOut.name;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), std::string("TranscriptionService needs ") + leftOut.name);
        }
    }
    C c = collaborators();
    // The boundary alone may be left out.
    c.boundary = nullptr;
    EXPECT_NO_THROW(TranscriptionService(settings, c));
}
