/*
 * Checks how the transcription service shrinks a WAV recording before upload: it tries Opus first,
 * falls back to AAC when Opus gives no value or no bytes, and gives nothing when both fail or the
 * input is not audio. The encoders are injected as lambdas that count their calls, check that each
 * temporary file sits in the private folder with owner-only permissions, and then either fail on
 * purpose or call the real encoder. Each result is judged by libavformat's probe, by the fallback
 * line in the debug log and by the absence of leftover chunk files. Two further tests call the AAC
 * encoder directly on block-edge, empty and unwritable cases.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "platform/PrivateFiles.h"
#include "audio/AacEncoder.h"
#include "audio/AudioFormat.h"
#include "platform/DebugLog.h"
#include "audio/OggOpus.h"
#include "core/AppState.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeOverlay.h"
#include "platform/SettingsStore.h"
#include "service/HttpClient.h"
#include "service/TranscriptionService.h"
#include "support/TestSupport.h"
#include "support/VirtualMic.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// What an independent reader (libavformat's probe) makes of the bytes.
struct Probe {
    QString format;
    QString codec;
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;
};

// The bytes go to a file under the test root because avformat_open_input reads a path; on a failed
// open every field keeps its default, and fields are filled only when exactly one stream is found.
Probe probe(const QByteArray& bytes) {
    const QString path = testsupport::root() + "/probe.bin";
    testsupport::writeFile(path, bytes);
    Probe p;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.toUtf8().constData(), nullptr, nullptr) < 0) return p;
    if (avformat_find_stream_info(ctx, nullptr) >= 0 && ctx->nb_streams == 1) {
        const AVCodecParameters* par = ctx->streams[0]->codecpar;
        p.format = ctx->iformat->name;
        p.codec = avcodec_get_name(par->codec_id);
        p.sampleRate = par->sample_rate;
        p.channels = par->ch_layout.nb_channels;
        // ctx->duration counts AV_TIME_BASE units, so this division turns it into seconds.
        p.seconds = double(ctx->duration) / AV_TIME_BASE;
    }
    // Closes the context even when reading stream info failed, since the open itself succeeded.
    avformat_close_input(&ctx);
    return p;
}

// Chunk files left in either the private temporary folder or the system one; an empty list means
// every chunk the service made was removed.
QStringList leftovers() {
    return QDir(PrivateFiles::temporaryDirectory()).entryList({"ormil_chunk_*"}, QDir::Files) +
           QDir(QDir::tempPath()).entryList({"ormil_chunk_*"}, QDir::Files);
}

// The chunk's sound sits in the private temporary folder, readable by this
// user only, while the encoders read and write it.
void expectPrivate(const QString& path) {
    EXPECT_EQ(QFileInfo(path).path(), PrivateFiles::temporaryDirectory()) << path.toStdString();
    // Only the owner and user read and write bits may be set, so any group or other bit makes the
    // values differ.
    EXPECT_EQ(QFileInfo(path).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser)
        << path.toStdString();
}

int countOf(const QString& text, const QString& needle) {
    return int(text.count(needle));
}

// Counted in the debug log: a case that falls back must show it exactly once, a case that stays on
// Opus never.
const char* kFallbackLine = "[Transcription] Opus не закодировался — откатываемся на AAC";

struct EncoderCalls {
    int opus = 0;
    int aac = 0;
    int bitrate = 0;
};

TEST(UploadCompression, OpusThenAacThenNothing) {
    const QByteArray wav = VirtualMic::speechWav("Compression keeps the words intact.");
    // The 44-byte header plus more than 32000 bytes of samples, which is more than one second at
    // the rate assumed below.
    ASSERT_GT(wav.size(), 44 + 32000);
    // 32000 bytes make one second after the 44-byte header; for example, 96044 bytes give (96044 -
    // 44) / 32000 = 3.0 seconds.
    const double seconds = double(wav.size() - 44) / 32000;

    enum class Want { Ogg, M4a, Nothing };
    struct Case {
        const char* name;
        // Works runs the real Opus encoder, Nothing returns no value and NoBytes returns an empty
        // array; the last two must both lead to AAC.
        enum { Works, Nothing, NoBytes } opus;
        bool aacFails;
        QByteArray input;
        Want want;
    };
    // In NotAudioAtAll the real Opus encoder gets the text, so Opus and then AAC are each expected
    // once, with the log line and no result.
    const Case cases[] = {
        {"OpusWorks", Case::Works, false, wav, Want::Ogg},
        {"OpusFails", Case::Nothing, false, wav, Want::M4a},
        {"OpusGivesNoBytes", Case::NoBytes, false, wav, Want::M4a},
        {"BothFail", Case::Nothing, true, wav, Want::Nothing},
        {"NotAudioAtAll", Case::Works, false, QByteArray("this is not a wav file at all"),
         Want::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore settings;
        // With "best" quality the service must ask Opus for 64000 bits per second, as checked
        // after the call.
        settings.set("audioQuality", "best");
        EncoderCalls calls;
        TranscriptionService::AudioEncoders encoders{
            [&](const QString& path, int bitrate) -> std::optional<QByteArray> {
                ++calls.opus;
                calls.bitrate = bitrate;
                expectPrivate(path);
                switch (c.opus) {
                    case Case::Nothing:
                        return std::nullopt;
                    case Case::NoBytes:
                        return QByteArray();
                    case Case::Works:
                        break;
                }
                return OggOpus::encode(path, bitrate);
            },
            [&](const QString& in, const QString& out) -> std::optional<QByteArray> {
                ++calls.aac;
                // AAC gets the service's input file, which must still exist after the Opus
                // attempt.
                EXPECT_TRUE(QFile::exists(in));
                expectPrivate(in);
                if (c.aacFails) return std::nullopt;
                auto m4a = AacEncoder::encode(in, out);
                // The output location is checked only when encoding produced bytes.
                if (m4a) expectPrivate(out);
                return m4a;
            }};
        FakeClock clock;
        FakeOverlay overlay;
        AppState appState{settings, [](const QString&) { return TokenReadResult{}; }};
        HttpClient http(clock);
        TranscriptionService::Collaborators collaborators;
        collaborators.http = &http;
        // The network and sign-in are stubbed with a loopback address and a refresh that always
        // fails, so compressToM4A is exercised on its own.
        collaborators.apiBase = [] { return QString("http://127.0.0.1:9"); };
        collaborators.auth.accessToken = [] { return std::optional<QString>(); };
        collaborators.auth.refresh = [] {
            return std::optional(TranscriptionService::Auth::Failure{true, "signed out"});
        };
        collaborators.toneOverride = [](const QString&) { return std::optional<QString>(); };
        collaborators.clock = &clock;
        collaborators.overlay = &overlay;
        collaborators.appState = &appState;
        collaborators.encoders = encoders;
        TranscriptionService service(settings, collaborators);
        // Empties the debug log so the fallback count covers only this case.
        DebugLog::truncate();

        const auto result = service.compressToM4A(c.input);

        // Opus is tried exactly once in every case, including the non-audio input.
        EXPECT_EQ(calls.opus, 1);
        EXPECT_EQ(calls.bitrate, 64000);
        const bool fellBack = c.want != Want::Ogg;
        EXPECT_EQ(calls.aac, fellBack ? 1 : 0);
        EXPECT_EQ(countOf(testsupport::debugLogText(), kFallbackLine), fellBack ? 1 : 0);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();

        switch (c.want) {
            case Want::Nothing:
                EXPECT_FALSE(result.has_value());
                break;
            case Want::Ogg: {
                ASSERT_TRUE(result.has_value());
                EXPECT_TRUE(result->startsWith("OggS"));
                const Probe p = probe(*result);
                EXPECT_EQ(p.codec, "opus");
                // Opus must match the WAV length within 40 ms; the AAC case below allows 100 ms.
                EXPECT_NEAR(p.seconds, seconds, 0.04);
                break;
            }
            case Want::M4a: {
                ASSERT_TRUE(result.has_value());
                EXPECT_FALSE(result->startsWith("OggS"));
                // Bytes 4 to 11 of an MP4 file hold the ftyp box type and its major brand, here
                // "M4A" followed by a space.
                EXPECT_EQ(result->mid(4, 8), "ftypM4A ");
                const Probe p = probe(*result);
                EXPECT_EQ(p.codec, "aac");
                EXPECT_EQ(p.sampleRate, 16000);
                EXPECT_EQ(p.channels, 1);
                EXPECT_NEAR(p.seconds, seconds, 0.1);
                break;
            }
        }
    }
}

// The sample counts are 32768, an exact multiple of 8192, and 20000; each must give a duration
// within 0.1 s of samples / 16000, for example 20000 / 16000 = 1.25 s.
TEST(UploadCompression, AacOfAWholeNumberOfBlocksEndsCleanly) {
    // 8192 * 4 samples, and a file whose last block is short.
    for (const qint64 samples : {qint64(8192 * 4), qint64(20000)}) {
        QByteArray pcm(samples * 2, 0);
        // Only the high byte of each little-endian 16-bit sample is set, switching between +30 and
        // -30 every 40 samples into a square wave.
        for (qint64 i = 0; i < samples; ++i) pcm[i * 2 + 1] = char((i / 40) % 2 ? 30 : -30);
        const QString in = testsupport::root() + "/in.wav";
        const QString out = testsupport::root() + "/out.m4a";
        testsupport::writeFile(
            in, AudioFormat::createWAVChunk(QByteArray(44, 0) + pcm, 44, 0, samples));
        const auto m4a = AacEncoder::encode(in, out);
        ASSERT_TRUE(m4a.has_value()) << samples;
        // The caller owns both files.
        EXPECT_TRUE(QFile::exists(in));
        // The returned bytes must be exactly what was written to the output file.
        EXPECT_EQ(testsupport::readFile(out), *m4a);
        EXPECT_NEAR(probe(*m4a).seconds, double(samples) / 16000, 0.1) << samples;
    }
}

TEST(UploadCompression, AacOfNoAudioOrAnUnwritableTargetGivesNothing) {
    const QString in = testsupport::root() + "/empty.wav";
    // A WAV with no samples must give no M4A.
    testsupport::writeFile(in, AudioFormat::createWAVChunk({}, 0, 0, 0));
    EXPECT_FALSE(AacEncoder::encode(in, testsupport::root() + "/e.m4a").has_value());

    testsupport::writeFile(in, VirtualMic::speechWav("hello"));
    // Real speech into a target inside a missing directory must also give nothing.
    EXPECT_FALSE(AacEncoder::encode(in, testsupport::root() + "/no/such/dir/x.m4a")
                     .has_value());
}

}  // namespace
