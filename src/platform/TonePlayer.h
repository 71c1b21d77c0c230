#pragma once

#include <mutex>
#include <vector>

// Plays a buffer of mono 32-bit float samples on the default output without
// blocking the caller; buffers played at the same time mix.
class TonePlayer {
public:
    virtual ~TonePlayer() = default;
    virtual void play(std::vector<float> samples, int sampleRate) = 0;
    // Gets the output ready, so that the first tone sounds as soon as it is
    // played; returns at once. Called at launch.
    virtual void prepare() {}

    // The PulseAudio player unless a test installed another.
    static TonePlayer& shared();
    static void setShared(TonePlayer* player);
};
