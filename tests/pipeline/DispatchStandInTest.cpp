#include "DispatchTestFixture.h"
#include "audio/AacEncoder.h"
#include "audio/OggOpus.h"
#include "service/HttpClient.h"
#include "service/TranscriptionService.h"
#include "support/DevService.h"

using namespace dispatchtest;

namespace {

// The dispatch against the real transcription client and the local stand-in
// of the speech service on loopback.
class DispatchStandIn : public DispatchFixture {
protected:
    void SetUp() override {
        token = service
                    .createSignedInAccount(
                        {{"email", "dictation@ormil.test"}, {"password", "secret-123"}})
                    .access;
        TranscriptionService::Collaborators tc;
        tc.http = &http;
        tc.clock = &clock;
        tc.overlay = &overlay;
        tc.appState = &app;
        tc.apiBase = [this] { return service.baseUrl(); };
        tc.auth.accessToken = [this] { return std::optional<QString>(token); };
        // Refresh always fails, so a rejected token is never renewed during a test.
        tc.auth.refresh = [] {
            return std::optional(TranscriptionService::Auth::Failure{true, "no refresh here"});
        };
        // No tone override is given for any input.
        tc.toneOverride = [](const QString&) { return std::optional<QString>(); };
        tc.encoders = {&OggOpus::encode, &AacEncoder::encode};
        // The client exists before DispatchFixture::SetUp runs, so client.get() is already set
        // during the fixture's setup.
        client = std::make_unique<TranscriptionService>(settings, std::move(tc));
        DispatchFixture::SetUp();
    }

    // The fixture is torn down first and the client reset last, since the lambdas from customize
    // hold a raw pointer to it.
    void TearDown() override {
        DispatchFixture::TearDown();
        client.reset();
    }

    void customize(AudioRecorderService::Collaborators& c,
                   DictationDispatch::Services& d) override {
        TranscriptionService* t = client.get();
        c.beginStreaming = [t] { t->beginStreaming(); };
        c.streamWindow = [t](const QByteArray& wav, int index, const QString& language,
                             const QString& provider, const std::optional<QString>& to,
                             bool normalize) {
            t->streamWindow(wav, index, language, provider, to, normalize);
        };
        d.finishStreaming = [t](const QString& tone, const QString& language) {
            return t->finishStreaming(tone, language);
        };
        d.transcribe = [t](const QByteArray& audio, const QString& language,
                           const QString& provider, const QString& tone, const QString& format,
                           const std::optional<QString>& to) {
            return t->transcribe(audio, language, provider, tone, format, to);
        };
        d.encodeOpus = [](const QString& wav, int bitrate) { return OggOpus::encode(wav, bitrate); };
        d.encodeAAC = [](const QString& wav, const QString& m4a) {
            return AacEncoder::encode(wav, m4a);
        };
    }

    DevService service;
    QString token;
    // Declared after service, so it is built after it and destroyed before it; it runs on the
    // fixture's clock.
    HttpClient http{clock};
    std::unique_ptr<TranscriptionService> client;
};

TEST_F(DispatchStandIn, ShortDictationGoesUpAsTheLiveStream) {
    start();
    recordFor(3, 9000);
    recorder->stopRecording();
    settle();
    const auto uploads = service.requests("/transcribe");
    ASSERT_EQ(uploads.size(), 1);
    // A 3 s dictation makes a single upload, the Ogg stream built while recording.
    EXPECT_EQ(uploads[0].formField("format"), "ogg");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(history[0].text.startsWith("Stand-in transcript: ogg audio, 3.0 s"))
        << history[0].text.toStdString();
    EXPECT_EQ(inserted.size(), 1u);
    EXPECT_EQ(overlay.current, OverlayState::success);
}

TEST_F(DispatchStandIn, ServerErrorLeavesOneRetryEntryAndOneReport) {
    DevService::Answer failure;
    failure.status = 500;
    failure.body = "upstream down";
    // Queued with count 10; however often the client tries, the result must be one failed entry
    // and one report.
    failure.count = 10;
    service.queue("/transcribe", failure);
    start();
    recordFor(3, 9000);
    recorder->stopRecording();
    settle();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].format, "ogg");
    // The saved retry audio is the Ogg stream itself, recognised by its OggS page header.
    EXPECT_TRUE(failed[0].audio.startsWith("OggS"));
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(app.lastError(), std::optional<QString>("Transcription failed — saved for retry"));
    EXPECT_EQ(overlay.current, OverlayState::error);
    EXPECT_TRUE(history.empty());
}

TEST_F(DispatchStandIn, LongDictationStreamsAWindowAndJoinsTheForcedLastOne) {
    start();
    recordFor(65, 9000);
    // Window 0 went up while recording.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return service.requests("/transcribe").size() == 1; }));
    recorder->stopRecording();
    settle();
    const auto uploads = service.requests("/transcribe");
    ASSERT_EQ(uploads.size(), 2);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(history[0].text.startsWith("Stand-in transcript")) << history[0].text.toStdString();
    EXPECT_EQ(overlay.current, OverlayState::success);
}

}  // namespace
