#include "platform/pulse/PulseTonePlayer.h"

#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <cstdio>

#include "platform/Threading.h"
#include "platform/pulse/PulseServer.h"

namespace {

// One buffer on its way to the server. Owned by its stream's callbacks from
// the moment the stream exists; everything below runs on the connection's
// thread with the mainloop lock held.
struct Tone {
    std::vector<float> samples;
    size_t written = 0;  // bytes
    pa_mainloop_api* api = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* timer = nullptr;
    pa_operation* drain = nullptr;
    std::function<void(const QString&)> done;
};

// What the streams ask the sink to hold ahead of the speakers. A stream
// that starts makes the sink rewind over what it holds, to play the new
// sound at once; on a sink whose rewind cannot reach everything it rendered
// ahead (a null sink's monitor, where a recording already took it), the
// start of the new sound is lost, as much of it as the sink's latency. The
// tone therefore asks for a short latency and begins with that much silence,
// so that only silence can be lost.
constexpr pa_usec_t kLatency = 40 * PA_USEC_PER_MSEC;

pa_buffer_attr shortLatency(const pa_sample_spec& spec) {
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(kLatency, &spec));
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    return attr;
}

pa_sample_spec toneSpec(int sampleRate) {
    return {PA_SAMPLE_FLOAT32LE, uint32_t(sampleRate), 1};
}

void report(const std::function<void(const QString&)>& done, const QString& failure) {
    if (!failure.isEmpty()) {
        std::printf("SoundService: Failed to play tone: %s\n", failure.toUtf8().constData());
        std::fflush(stdout);
    }
    if (done) done(failure);
}

// Lets go of the stream and the tone; what to tell of its end.
std::function<void(const QString&)> release(Tone* tone) {
    if (tone->timer) tone->api->time_free(tone->timer);
    if (tone->drain) {
        pa_operation_cancel(tone->drain);
        pa_operation_unref(tone->drain);
    }
    pa_stream_set_state_callback(tone->stream, nullptr, nullptr);
    pa_stream_set_write_callback(tone->stream, nullptr, nullptr);
    pa_stream_disconnect(tone->stream);
    pa_stream_unref(tone->stream);
    auto done = std::move(tone->done);
    delete tone;
    return done;
}

void finish(Tone* tone, const QString& failure) {
    report(release(tone), failure);
}

QString streamError(pa_stream* s) {
    return QString::fromUtf8(pa_strerror(pa_context_errno(pa_stream_get_context(s))));
}

void onDrained(pa_stream* s, int success, void* data) {
    auto* tone = static_cast<Tone*>(data);
    pa_operation_unref(tone->drain);
    tone->drain = nullptr;
    finish(tone, success ? QString() : streamError(s));
}

// The whole tone goes to the server at its first request, more than the
// request asks: the server keeps it, and the tone plays whole at the short
// latency even when this thread is not scheduled again in time on a busy
// machine. Written a request at a time, a late write met a stream that had
// run dry, and the server skipped what came too late: a gap in the tone.
void onWritable(pa_stream* s, size_t, void* data) {
    auto* tone = static_cast<Tone*>(data);
    const size_t total = tone->samples.size() * sizeof(float);
    const size_t n = total - tone->written;
    if (n > 0) {
        const char* from = reinterpret_cast<const char*>(tone->samples.data()) + tone->written;
        if (pa_stream_write(s, from, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            finish(tone, streamError(s));
            return;
        }
        tone->written += n;
    }
    if (tone->written < total || tone->drain) return;
    pa_stream_set_write_callback(s, nullptr, nullptr);
    tone->drain = pa_stream_drain(s, onDrained, tone);
    if (!tone->drain) finish(tone, streamError(s));
}

void onState(pa_stream* s, void* data) {
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (!PA_STREAM_IS_GOOD(state)) finish(static_cast<Tone*>(data), streamError(s));
}

void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
    finish(static_cast<Tone*>(data), QStringLiteral("the sound server did not answer"));
}


}  // namespace

// Touched only under the mainloop lock.
struct PulseTonePlayer::Keeper {
    pa_stream* stream = nullptr;
    bool closed = false;  // the player is gone: no stream is opened again

    static void onState(pa_stream* s, void* data) {
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(s))) return;
        // The server went away or refused it: the next tone opens another.
        static_cast<Keeper*>(data)->drop();
    }

    void open(pa_context* c) {
        if (stream || closed) return;
        // Its format does not matter: it never plays.
        const pa_sample_spec spec = toneSpec(44100);
        stream = pa_stream_new(c, "Feedback tones", &spec, nullptr);
        if (!stream) return;
        pa_stream_set_state_callback(stream, onState, this);
        const pa_buffer_attr attr = shortLatency(spec);
        if (pa_stream_connect_playback(
                stream, nullptr, &attr,
                pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED), nullptr,
                nullptr) < 0)
            drop();
    }

    void drop() {
        if (!stream) return;
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
};

PulseTonePlayer::PulseTonePlayer(PulseServer& server)
    : m_server(server), m_keeper(std::make_shared<Keeper>()) {}

PulseTonePlayer::~PulseTonePlayer() {
    m_server.locked([keeper = m_keeper.get()] {
        keeper->closed = true;
        keeper->drop();
    });
}

void PulseTonePlayer::prepare() {
    runAsync([server = &m_server, keeper = m_keeper] {
        server->withContext(server->deadline(), [&](pa_context* c) { keeper->open(c); });
    });
}

void PulseTonePlayer::play(std::vector<float> samples, int sampleRate) {
    if (samples.empty()) return;
    // On a worker: a connection that is not up yet is made there, within
    // the timeout; from then on the stream runs on the connection's thread.
    runAsync([server = &m_server, keeper = m_keeper, samples = std::move(samples), sampleRate,
              done = onPlayed]() mutable {
        const pa_sample_spec spec = toneSpec(sampleRate);
        samples.insert(samples.begin(), size_t(pa_usec_to_bytes(kLatency, &spec) / sizeof(float)),
                       0.0f);
        const pa_usec_t length = pa_usec_t(samples.size()) * PA_USEC_PER_SEC / uint32_t(sampleRate);
        const pa_usec_t limit = length + pa_usec_t(server->timeout().count()) * PA_USEC_PER_MSEC;
        QString failure;
        const bool connected = server->withContext(server->deadline(), [&](pa_context* c) {
            keeper->open(c);
            pa_stream* stream = pa_stream_new(c, "Feedback tone", &spec, nullptr);
            if (!stream) {
                failure = QString::fromUtf8(pa_strerror(pa_context_errno(c)));
                return;
            }
            auto* tone = new Tone{std::move(samples), 0, server->api(), stream, nullptr, nullptr,
                                  std::move(done)};
            pa_stream_set_state_callback(stream, onState, tone);
            pa_stream_set_write_callback(stream, onWritable, tone);
            tone->timer = pa_context_rttime_new(c, pa_rtclock_now() + limit, onTimeout, tone);
            const pa_buffer_attr attr = shortLatency(spec);
            if (pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY,
                                           nullptr, nullptr) < 0) {
                failure = streamError(stream);
                done = release(tone);
            }
        });
        if (!connected) failure = QStringLiteral("the sound server did not answer");
        if (!failure.isEmpty()) report(done, failure);
    });
}
