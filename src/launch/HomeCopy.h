#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launch/CommandFront.h"
#include "launch/LaunchDecision.h"

// One running copy per home folder, whatever runtime folder each launch was
// given. The hand-over socket lives in the runtime folder (or in the
// temporary one), which two shells of one user may name differently; a
// launch from the other shell would find nobody on its socket and start a
// second copy with the same settings, keys and microphone. So the running
// copy also holds a mark whose path depends on the home folder alone: an
// exclusive lock on ~/.cache/Ormil/running-copy.lock for its whole life,
// with its pid and socket written in the file. A launch that finds no copy
// on its own socket but the mark held hands over to the socket the mark
// names; when that cannot be done it says so and ends, and never becomes a
// second copy.
namespace HomeCopy {

// The mark of the home folder `home` (clean and absolute).
std::string markPathIn(const std::string& home);
// The mark of this user's home folder (CommandFront::homeFolder); nothing
// when the front leaves the home folder to the application.
std::optional<std::string> defaultMarkPath();

// The copy that holds the mark, as it wrote itself in.
struct Holder {
    long long pid = 0;
    std::string socketPath;  // empty while the holder has not written it yet
};

// The running copy's hold on the mark. The lock dies with its process,
// however it ends, and no child started later keeps it (close-on-exec).
class Mark {
public:
    Mark() = default;
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;
    ~Mark() { release(); }

    enum class Claim {
        taken,          // this process holds it now, `self` written in it
        heldByAnother,  // another process (or another Mark of this one) holds it
        unavailable,    // no mark can be kept there: `why` says why
    };
    // Takes the mark at `path` without waiting. Its folder is made when
    // absent; it must be this user's and writable by nobody else, and the
    // file a regular file of this user's (a link is never followed).
    Claim claim(const std::string& path, const Holder& self, std::string* why);
    bool held() const { return m_fd >= 0; }
    void release();

private:
    int m_fd = -1;
};

// The process holding the mark at `path` and what it wrote; nothing when no
// process holds it.
std::optional<Holder> holderOf(const std::string& path);

// What a launch met at the copy of its home folder that runs elsewhere.
struct Elsewhere {
    Holder holder;
    // What the hand-over to the holder's socket found; none: nothing
    // answered there before the wait was over.
    CommandFront::Contact contact;
};

// Meets the copy holding the mark at `path`, for a launch that found no copy
// on its own socket: hands over to the socket the mark names through
// `handOver`, waiting up to `waitMs` for a holder that is starting (the mark
// taken, its socket not listening yet) or ending (its socket gone, the mark
// not yet free). Nothing when no process holds the mark. `claim`, when
// given, is tried first and again whenever the mark is seen free: true when
// it took the mark (or no mark can be kept), which also ends the meeting
// with nothing.
std::optional<Elsewhere> meet(
    const std::string& path, const std::function<bool()>& claim,
    const std::function<CommandFront::Contact(const std::string& socketPath)>& handOver,
    int waitMs);

// Whether the copy met took what the launch carried, or refused it: it was
// reached, and the launch ends as it does with a copy on its own socket.
bool reached(const Elsewhere& met);
// What the launch says on stderr, in the interface language, when the copy
// met was not reached (one line), and the line of the debug log.
std::string notReachedText(const Elsewhere& met, const CommandFront::Language& language);
std::string notReachedLogLine(const Elsewhere& met);

}  // namespace HomeCopy

namespace Launch {

// The front's part, for a launch of dictation commands that found no copy on
// its own socket: the copy of this home folder that runs with another socket
// takes the commands, or refuses them (the application logs why), or the
// launch says why it could not be reached and ends with status 1. Nothing
// when no copy of this home folder runs: the launch goes on as before.
std::optional<Decision> meetCopyOfHome(const std::vector<std::string>& arguments,
                                       const CommandFront::Identity& self, long long issuedAtMs,
                                       const CommandFront::Language& language);

}  // namespace Launch
