// Feedback tones as the speakers play them: a PulseAudio daemon of the
// test's own, its null sink's monitor recorded while a tone plays, so that a
// tone cut short or played at the wrong level shows in what was heard.
#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

#include "pipeline/SoundService.h"
#include "platform/pulse/PulseServer.h"
#include "platform/pulse/PulseTonePlayer.h"
#include "support/PulseProbe.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRate = SoundService::sampleRate;

// The monitor of the private daemon's speakers, read into memory on a thread
// of its own from construction to destruction.
class MonitorRecording {
public:
    // fragmentSamples: how much the server hands over at once; the sink
    // then plays with about that latency. Nothing: the server's default (a
    // long one, as a plain parec has it).
    MonitorRecording(const QString& server, std::optional<uint32_t> fragmentSamples) {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(kRate), 1};
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        if (fragmentSamples) attr.fragsize = *fragmentSamples * uint32_t(sizeof(float));
        int err = 0;
        m_stream = pa_simple_new(server.toUtf8().constData(), "ormil-test", PA_STREAM_RECORD,
                                 "private_speakers.monitor", "monitor", &spec, nullptr,
                                 fragmentSamples ? &attr : nullptr, &err);
        if (!m_stream) {
            m_error = pa_strerror(err);
            return;
        }
        m_reader = std::thread([this] {
            std::vector<float> block(kRate / 100);
            while (!m_stop) {
                int e = 0;
                if (pa_simple_read(m_stream, block.data(), block.size() * sizeof(float), &e) < 0)
                    return;
                std::lock_guard lock(m_mutex);
                m_samples.insert(m_samples.end(), block.begin(), block.end());
            }
        });
    }
    ~MonitorRecording() {
        m_stop = true;
        if (m_reader.joinable()) m_reader.join();
        if (m_stream) pa_simple_free(m_stream);
    }
    bool ok() const { return m_stream != nullptr; }
    const char* error() const { return m_error; }
    size_t size() {
        std::lock_guard lock(m_mutex);
        return m_samples.size();
    }
    std::vector<float> samples() {
        std::lock_guard lock(m_mutex);
        return m_samples;
    }

private:
    pa_simple* m_stream = nullptr;
    const char* m_error = "";
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
    std::mutex m_mutex;
    std::vector<float> m_samples;
};

// The loudest sample and the span from the first to the last sample above a
// tenth of `level`, in samples.
struct Heard {
    float peak = 0;
    size_t length = 0;
};

Heard listen(const std::vector<float>& samples, float level) {
    Heard h;
    std::optional<size_t> first;
    size_t last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const float a = std::fabs(samples[i]);
        h.peak = std::max(h.peak, a);
        if (a > level / 10) {
            if (!first) first = i;
            last = i;
        }
    }
    if (first) h.length = last - *first + 1;
    return h;
}

// One sound in a recording: a run of samples above a tenth of the level that
// no 10 ms of quiet interrupts, and its pitch from its zero crossings.
struct Sound {
    size_t onset = 0;
    size_t length = 0;
    double frequency = 0;
};

std::vector<Sound> soundsIn(const std::vector<float>& samples, float level) {
    std::vector<Sound> sounds;
    const size_t quiet = kRate / 100;
    size_t last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) <= level / 10) continue;
        if (sounds.empty() || i - last > quiet) sounds.push_back({i, 0, 0});
        last = i;
        sounds.back().length = i - sounds.back().onset + 1;
    }
    for (Sound& s : sounds) {
        size_t crossings = 0;
        for (size_t i = s.onset + 1; i < s.onset + s.length; ++i)
            if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
        s.frequency = double(crossings) / 2 * kRate / double(s.length);
    }
    return sounds;
}

class TonesOnTheSpeakers : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::hasPulse()) GTEST_SKIP() << "no PulseAudio test environment";
        ASSERT_TRUE(daemon.start());
        player.prepare();
        player.onPlayed = [this](const QString& failure) {
            std::lock_guard lock(mutex);
            results.push_back(failure);
        };
    }

    size_t ended() {
        std::lock_guard lock(mutex);
        return results.size();
    }

    // Plays the tones of `tones` at `volume` and gives what the speakers
    // played, once the tone has ended and a little silence followed.
    Heard playAndListen(const SoundService::ToneSequence& tones, float volume,
                        std::optional<uint32_t> monitorFragment) {
        MonitorRecording monitor(daemon.address(), monitorFragment);
        EXPECT_TRUE(monitor.ok()) << monitor.error();
        if (!monitor.ok()) return {};
        const size_t before = ended();
        player.play(SoundService::synthesize(tones, volume), kRate);
        EXPECT_TRUE(testsupport::waitUntil([&] { return ended() > before; }));
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(results.back(), "") << "reported as played";
        }
        // The monitor runs in step with the sink's clock: a quarter second
        // more of it holds whatever of the tone was still to come.
        const size_t heardSoFar = monitor.size();
        EXPECT_TRUE(testsupport::waitUntil([&] { return monitor.size() > heardSoFar + kRate / 4; }));
        return listen(monitor.samples(), volume);
    }

    PrivatePulseServer daemon;
    PulseServer server{daemon.address().toUtf8(), 3s};
    PulseTonePlayer player{server};
    std::mutex mutex;
    std::vector<QString> results;
};

size_t samplesOf(const SoundService::ToneSequence& tones) {
    size_t n = 0;
    for (const auto& [frequency, seconds] : tones) n += size_t(seconds * kRate);
    return n;
}

// The first tone goes out while the connection is still being opened; the
// ones after it on the open connection; and after the server restarted, on a
// connection that has to be made again. Each plays whole at its volume.
TEST_F(TonesOnTheSpeakers, EveryTonePlaysWholeAtItsVolume) {
    const struct {
        const char* name;
        SoundService::ToneSequence tones;
        float volume;
        bool restartFirst;
        std::optional<uint32_t> monitorFragment;
    } cases[] = {
        {"first after launch, quiet", SoundService::startTones(), 0.2f, false, std::nullopt},
        {"next on the open connection", SoundService::startTones(), 0.8f, false, kRate / 100},
        {"two tones back to back", SoundService::successTones(), 0.5f, false, std::nullopt},
        {"first after the server restarted", SoundService::stopTones(), 0.2f, true, std::nullopt},
        {"longest, the sink on a short latency", SoundService::errorTones(), 1.0f, false,
         kRate / 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.restartFirst) {
            daemon.kill();
            ASSERT_TRUE(daemon.start());
        }
        const Heard heard = playAndListen(c.tones, c.volume, c.monitorFragment);
        // The sink's 16-bit samples and its mixing change the level by a
        // few thousandths at most.
        EXPECT_NEAR(heard.peak, c.volume, 0.01);
        // The span above a tenth of the level misses a tenth of each fade
        // and up to a half wave at either end (below 200 samples); a tone cut
        // short by the sink misses its latency's worth, hundreds or all.
        const size_t whole = samplesOf(c.tones);
        EXPECT_GT(heard.length, whole - 200);
        EXPECT_LE(heard.length, whole);
        std::printf("measured (%s): peak %.3f of %.3f, %zu of %zu samples\n", c.name, heard.peak,
                    c.volume, heard.length, whole);
    }
}

// A short dictation as the dictation key plays it: the start tone at the
// press, the stop tone at the release half a second later. The speakers'
// monitor is recorded at the long latency a plain parec asks for, so the sink
// mixes far ahead of what it plays when a tone comes. Each tone sounds at its
// own moment: the start tone held back to the sink's next round would sound
// with the stop tone, at the end of the recording.
TEST_F(TonesOnTheSpeakers, StartToneSoundsAtThePressNotWithTheStopTone) {
    MonitorRecording monitor(daemon.address(), std::nullopt);
    ASSERT_TRUE(monitor.ok()) << monitor.error();
    // The player was made ready at launch (SetUp); the sink comes down to
    // its short latency once it has played what it mixed before, at most its
    // longest latency (2 s on a null sink). The first press comes after that.
    ASSERT_TRUE(testsupport::waitUntil([&] { return monitor.size() > size_t(kRate) * 5 / 2; }));
    constexpr float volume = 0.5f;
    // Timed by the sink's own clock: the monitor gets its samples as the
    // sink plays them.
    constexpr size_t hold = kRate / 2;
    for (const char* dictation : {"first after launch", "second", "third"}) {
        SCOPED_TRACE(dictation);
        const size_t before = ended();
        const size_t heardAtPress = monitor.size();
        player.play(SoundService::synthesize(SoundService::startTones(), volume), kRate);
        ASSERT_TRUE(testsupport::waitUntil([&] { return monitor.size() >= heardAtPress + hold; }));
        player.play(SoundService::synthesize(SoundService::stopTones(), volume), kRate);
        ASSERT_TRUE(testsupport::waitUntil([&] { return ended() == before + 2; }));
        const size_t heardSoFar = monitor.size();
        ASSERT_TRUE(testsupport::waitUntil([&] { return monitor.size() > heardSoFar + kRate / 4; }));
        const std::vector<float> all = monitor.samples();
        const std::vector<Sound> sounds =
            soundsIn({all.begin() + std::ptrdiff_t(heardAtPress), all.end()}, volume);
        ASSERT_EQ(sounds.size(), 2u) << "the two tones heard apart";
        EXPECT_NEAR(sounds[0].frequency, 880, 40) << "the start tone first";
        EXPECT_NEAR(sounds[1].frequency, 440, 40);
        EXPECT_GT(sounds[1].onset - sounds[0].onset, hold / 2)
            << "the start tone sounds well before the release";
        for (const Sound& s : sounds)
            EXPECT_GT(s.length, samplesOf(SoundService::startTones()) - 200) << "heard whole";
        std::printf("measured (%s): start tone at %zu, stop tone at %zu samples after the press\n",
                    dictation, sounds[0].onset, sounds[1].onset);
    }
}

}  // namespace
