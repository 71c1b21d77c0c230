#pragma once

// The hand-over between a launch and the running copy, shared by both sides
// (the Qt side in platform/linux/SingleInstance, the launch front in
// launch/CommandFront), so that they cannot drift apart.
//
// The running copy listens on a Unix socket and writes one JSON line at once:
//   {"installation":"<canonical executable path>","pid":<pid>,"version":"<version>"}
// A launch of the same installation and version, checked against the peer's
// credentials (same user, the same pid), writes one line
//   {"args":["--stop-dictation"],"issuedAt":<ms>}
// and reads one answer line: {"ok":true} or {"ok":false,"error":"<why>"}.
// issuedAt is when the launch started, in milliseconds of the steady clock
// (CLOCK_MONOTONIC, the same for every process of the machine): a copy that
// takes a stop late ends the recording at that moment, not at its own.
namespace HandOver {

inline constexpr const char* pidKey = "pid";
inline constexpr const char* installationKey = "installation";
inline constexpr const char* versionKey = "version";
inline constexpr const char* argsKey = "args";
inline constexpr const char* issuedAtKey = "issuedAt";
inline constexpr const char* okKey = "ok";
inline constexpr const char* errorKey = "error";

// Longest line a side reads; a local peer has no reason to send more.
inline constexpr long long maxLine = 256 * 1024;
// How long a launch waits for the running copy to answer before it takes the
// copy for silent (and, unless it carries only dictation commands, asks it to
// quit). A copy whose main thread is busy for a few seconds (waiting on a
// slow clipboard owner, or starting up on a loaded machine) is alive and must
// not be ended for it.
inline constexpr int answerTimeoutMs = 10000;
// How long a launch of dictation commands (a key binding) waits for the
// running copy to say hello before giving up. It never takes the socket over:
// a key press must not leave a second copy behind. A start waits only as long
// as a user waits for a key, and is not run late in a copy that resumes; a
// stop or a toggle waits on while the copy lives, and a copy that is busy
// for longer carries it out once it is free, ending the recording at the
// moment the stop was issued.
inline constexpr int commandAnswerTimeoutMs = 3000;
// A start (a toggle that finds nothing recording is one) is carried out at
// most this long after the moment it was given, by whatever road it came: a
// microphone that comes on by itself, seconds after the user gave up on the
// key, records whoever speaks in the room. A stop has no such bound: carried
// out late, it still ends the recording at its own moment.
inline constexpr int startBoundMs = commandAnswerTimeoutMs;
// The running copy's refusal of a start that came later than that; the
// launch says it in the user's language.
inline constexpr const char* lateStartError = "a start is not carried out late";
// How long a launch waits for a copy that is starting (StartLock) to come to
// the point where it answers on the socket.
inline constexpr int startWaitMs = 10000;
// While the listening socket's backlog is full, a connection is tried again
// this often until the answer time is up.
inline constexpr int connectRetryMs = 10;

// The socket's name: "ormil-<uid>-<hash>" with the first hashLength hex
// digits of the SHA-256 of the home folder's path. In the runtime folder it
// is "<name>.sock" when the whole path stays under runtimePathLimit bytes;
// otherwise "<temp>/<name>/ormil.sock" in a folder only this user may enter.
inline constexpr const char* socketPrefix = "ormil-";
inline constexpr const char* runtimeSuffix = ".sock";
inline constexpr const char* fileInPrivateFolder = "/ormil.sock";
inline constexpr int hashLength = 16;
inline constexpr int runtimePathLimit = 100;

// What the launch front found before the application was loaded; the
// application carries on from there (SingleInstance::carryOnFrom).
enum class FrontContact {
    notTried,           // not a pure command, or a case the front leaves to the application
    handedOver,         // the copy of this installation took the command
    none,               // no copy listens
    impostor,           // the socket's process is not who its hello says
    otherInstallation,  // a copy of another installation or version
    silent,             // a copy holds the socket but did not say hello in time
    refused,            // the copy of this installation did not take the command
};

}  // namespace HandOver
