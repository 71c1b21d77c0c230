/*
 * Checks that SoundService builds its start, stop, success and error tones with the expected
 * per-segment lengths, linear fades of at most 220 samples, a full-volume body and a zero-crossing
 * count matching each pitch. It also checks that the soundEnabled and soundVolume settings decide
 * whether prepare and the four play calls reach the tone player, and at what peak. Finally it
 * checks that playSequence drops tones too short to yield samples. Each case builds a fresh
 * SettingsStore and FakeTonePlayer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pipeline/SoundService.h"
#include "platform/SettingsStore.h"
#include "platform/TonePlayer.h"
#include "fakes/FakeTonePlayer.h"

namespace {

// At 44100 Hz, 4410 samples last 0.1 s, 3528 last 0.08 s and 6615 last 0.15 s.
struct Segment {
    double frequency;
    int samples;
};

TEST(Sound, SequencesHaveTheirLengthsFadesAndPitch) {
    struct Case {
        const char* name;
        // The case holds a reference, so the sequences returned by the static accessors must
        // outlive the loop.
        const SoundService::ToneSequence& tones;
        std::vector<Segment> segments;
    } cases[] = {
        {"start", SoundService::startTones(), {{880, 4410}}},
        {"stop", SoundService::stopTones(), {{440, 4410}}},
        {"success", SoundService::successTones(), {{523.25, 3528}, {659.25, 3528}}},
        {"error", SoundService::errorTones(), {{392, 4410}, {261.63, 6615}}},
    };
    const float volume = 0.8f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> s = SoundService::synthesize(c.tones, volume);
        size_t total = 0;
        for (const Segment& seg : c.segments) total += size_t(seg.samples);
        ASSERT_EQ(s.size(), total);

        size_t offset = 0;
        for (const Segment& seg : c.segments) {
            // The fade is a quarter of the segment, capped at 220 samples; the shortest segment
            // here gives 3528 / 4 = 882, so every case hits the cap.
            const int n = seg.samples, fade = std::min(n / 4, 220);
            EXPECT_EQ(fade, 220);
            const float* a = s.data() + offset;
            // The fade-in envelope is 0 at the first sample, so the segment must start silent.
            EXPECT_EQ(a[0], 0.0f);
            float body = 0;
            int crossings = 0;
            for (int i = 0; i < n; ++i) {
                double envelope = 1.0;
                if (i < fade) envelope = double(i) / fade;
                // For n = 4410, the fade-out covers i = 4191 to 4409, where the envelope falls
                // from 219/220 to 1/220.
                if (i > n - fade) envelope = double(n - i) / fade;
                ASSERT_LE(std::abs(a[i]), volume * envelope + 1e-6) << "sample " << i;
                // The peak is measured only between the fades and must come within 1% of the
                // volume.
                if (i >= fade && i <= n - fade) body = std::max(body, std::abs(a[i]));
                if (i > 0 && (a[i - 1] < 0) != (a[i] < 0)) ++crossings;
            }
            EXPECT_GT(body, volume * 0.99f);
            // Two sign changes per period.
            const double expected = 2.0 * seg.frequency * n / SoundService::sampleRate;
            EXPECT_NEAR(crossings, expected, 2.0) << seg.frequency << " Hz";
            offset += size_t(n);
        }
    }
}

TEST(Sound, SettingsDecideWhetherAndHowLoudTonesPlay) {
    // With no keys set, tones play at peak 0.5; the non-Boolean "no" still plays; volume is
    // clamped to 0..100 and scaled by 1/100.
    struct Case {
        const char* name;
        QJsonValue enabled, volume;
        bool plays;
        float peak;
    } cases[] = {
        {"defaults", QJsonValue::Undefined, QJsonValue::Undefined, true, 0.5f},
        {"disabled", false, 80, false, 0},
        {"enabled", true, 20, true, 0.2f},
        {"not a Boolean", "no", 100, true, 1.0f},
        {"volume 0", true, 0, true, 0.0f},
        {"volume above 100", true, 250, true, 1.0f},
        {"negative volume", true, -20, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore settings;
        if (!c.enabled.isUndefined()) settings.set("soundEnabled", c.enabled);
        if (!c.volume.isUndefined()) settings.set("soundVolume", c.volume);
        FakeTonePlayer player;
        SoundService sounds(settings, player);
        // prepare reaches the player only when sound is enabled.
        sounds.prepare();
        EXPECT_EQ(player.prepared, c.plays ? 1 : 0);
        sounds.playStartSound();
        sounds.playStopSound();
        sounds.playSuccessSound();
        sounds.playErrorSound();
        if (!c.plays) {
            EXPECT_TRUE(player.played.empty());
            continue;
        }
        ASSERT_EQ(player.played.size(), 4u);
        for (const auto& p : player.played) {
            EXPECT_EQ(p.sampleRate, 44100);
            float peak = 0;
            for (float x : p.samples) peak = std::max(peak, std::abs(x));
            // For example, soundVolume 20 must give a peak near 0.2, within 0.01.
            EXPECT_NEAR(peak, c.peak, 0.01f);
        }
    }
}

TEST(Sound, PlaySequenceSkipsEmptyTones) {
    SettingsStore settings;
    FakeTonePlayer player;
    SoundService sounds(settings, player);
    // At 44100 Hz, 0.00001 s is under one sample, so neither tone yields samples and nothing is
    // played.
    sounds.playSequence({{440, 0.0}, {440, 0.00001}});
    EXPECT_TRUE(player.played.empty());
    // 0.01 s gives 441 samples; the zero-length tone adds none, so exactly one buffer is played.
    sounds.playSequence({{440, 0.0}, {440, 0.01}});
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_EQ(player.played[0].samples.size(), 441u);
}

}  // namespace
