#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/TonePlayer.h"

class PulseServer;

// Each buffer gets a playback stream of its own on the shared server
// connection; the stream lives on the connection's thread, driven by its
// callbacks, so no thread waits for the server while a tone plays. A tone
// the server has not played within the connection's timeout (beyond its own
// length) is dropped: a server that hangs costs a tone, never a thread.
//
// A sink mixes ahead of what it plays, as far as the latency its streams ask
// for: at rest (nothing playing, or only streams that ask for none) that is
// seconds. A stream that starts makes the sink rewind, but a sink that cannot
// rewind that far (a null sink) plays the new sound only once what it mixed
// before has played: the start tone came a second or two late, with the stop
// tone. So the player keeps one corked stream open that asks for a short
// latency: it plays nothing and does not keep the sink from suspending, but
// while the sink runs it mixes only that far ahead.
class PulseTonePlayer : public TonePlayer {
public:
    explicit PulseTonePlayer(PulseServer& server);
    ~PulseTonePlayer() override;
    void play(std::vector<float> samples, int sampleRate) override;
    // Connects and opens the corked stream; the next tone opens it again
    // after the server went away.
    void prepare() override;

    // Called once for every buffer that was not empty, when it has played
    // (an empty reason) or was dropped (the reason), on the connection's
    // thread or a worker. The reason is also printed for the user.
    std::function<void(const QString& failure)> onPlayed;

private:
    // The corked stream; shared with the tasks on the workers, which may
    // outlive the player.
    struct Keeper;
    PulseServer& m_server;
    std::shared_ptr<Keeper> m_keeper;
};
