#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launch/HandOverProtocol.h"

// The launch's hand-over of a dictation command (what a desktop's key runs:
// `ormil --stop-dictation`) to the running copy, before anything of the
// application is loaded: plain POSIX, the protocol of HandOverProtocol.h and
// the same checks as the application's own hand-over (SingleInstance), which
// takes over whatever this leaves (no copy, another installation, a silent
// copy, a refusal to report).
namespace CommandFront {

// The options of the dictation commands ("--stop-dictation", ...).
const std::vector<std::string>& dictationCommands();
// Whether the launch carries nothing but dictation commands.
bool onlyDictationCommands(const std::vector<std::string>& arguments);

// Whether a launch of these dictation commands starts the application when
// no copy runs (a start or a toggle; a stop has nothing to stop).
bool mayStartTheApplication(const std::vector<std::string>& arguments);
// Whether a launch of these dictation commands waits for the running copy as
// long as it lives (a stop or a toggle): such a command cannot make a second
// copy, and a stop that is dropped leaves the recording running. A start
// waits HandOver::commandAnswerTimeoutMs at most.
bool waitsForTheRunningCopy(const std::vector<std::string>& arguments);

// What the front says and the status it exits with, settling a launch
// without the application.
struct Answer {
    int status = 0;
    std::string out;  // for stdout
    std::string err;  // for stderr
};
// The interface language the answers are in ("ru"), asked only when there
// is something to say.
using Language = std::function<std::string()>;
// The user's interface language as the application has it (its settings
// file), English when none is set.
std::string interfaceLanguage();

// The front's text of `key` (FrontTexts.json) in the interface language,
// with %1, %2, ... filled in from `args`.
std::string frontText(const char* key, const Language& language,
                      const std::vector<std::string>& args = {});

// The options the front answers itself, whatever else the launch carries:
// the usage (--help, -h) and the version, or an option nobody knows (a typo
// in a key binding must not start the application or raise its window).
// Nothing for a launch of commands, links or plain words.
std::optional<Answer> answerOptions(const std::vector<std::string>& arguments,
                                    const std::string& version, const Language& language);
// A launch of dictation commands that no copy took (`found`): a silent copy
// keeps the socket and the command is dropped, a stop with nothing running has
// nothing to stop. Nothing when the application should start and carry the
// command out.
std::optional<Answer> settleWithoutCopy(HandOver::FrontContact found,
                                        const std::vector<std::string>& arguments,
                                        const Language& language);

// A launch of dictation commands that would start a recording `lateMs`
// after its moment (HandOver::startBoundMs at most): one line saying it is
// not carried out, status 1. Nothing for a stop, or a start on time.
std::optional<Answer> answerLateStart(const std::vector<std::string>& arguments, long long lateMs,
                                      const Language& language);
// The same line for a start the running copy refused as late.
Answer lateStartAnswer(const std::string& command, long long lateMs, const Language& language);

// A launch that would start the application where no display server can be
// reached (neither DISPLAY nor WAYLAND_DISPLAY set, or nothing answers at
// the one the toolkit would use; no Qt platform of its own chosen): one line
// saying so, status 1. The toolkit itself would end the process by abort().
std::optional<Answer> answerWithoutSession(const Language& language);
// Whether an X server answers at `display` (":0", "host:10.0", "unix:1").
bool xServerAnswers(const std::string& display);
// Whether a Wayland compositor answers at `display` (a name in `runtimeDir`,
// or an absolute path).
bool waylandAnswers(const std::string& display, const std::string& runtimeDir);

// This executable's canonical path, or "/proc/self/exe" when it has none, as
// the application names its installation.
std::string executablePath();

// The home folder as the application has it: HOME cleaned ("/" when unset).
// Nothing when cleaning would change more than a trailing slash.
std::optional<std::string> homeFolder();
// The socket of this user's session, where the application looks for it
// (SingleInstance::defaultSocketPath). Nothing where the answer needs the
// application's own rules: names that are not UTF-8, a HOME that is not a
// clean absolute path, a temporary folder that is not this user's alone.
std::optional<std::string> defaultSocketPath();
// The socket's name for this user and home folder ("ormil-<uid>-<hash>").
std::string socketName(const std::string& home);
// The socket `name` in the runtime folder, when there is one (`runtimeDir`
// as the environment gives it, empty: none) and the path is short enough.
std::optional<std::string> socketInRuntimeFolder(const std::string& runtimeDir,
                                                 const std::string& name);
// The same from the given folders: `runtimeDir` as the environment gives it
// (empty: none), `tempDir` resolved, `home` clean.
std::optional<std::string> socketPathIn(const std::string& runtimeDir, const std::string& tempDir,
                                        const std::string& home);

struct Identity {
    long long pid = 0;
    std::string installation;
    std::string version;
};

struct Contact {
    HandOver::FrontContact found = HandOver::FrontContact::none;
    // refused: the copy's reason; nothing when it gave no answer in time.
    std::optional<std::string> refusal;
    // The process on the socket: the one its hello names once that is
    // checked, else the peer of the connection (0: unknown).
    long long pid = 0;
};

// Who is at the other end of a connection (a process of this user), and
// whether a process still lives and runs this program: the system's, or a
// test's stand-ins.
struct Peers {
    std::function<std::optional<long long>(int fd)> of;
    std::function<bool(long long pid)> lives;
};
const Peers& systemPeers();

// The steady clock in milliseconds, the same for every process of the
// machine: when a launch was started, as the copy compares it.
long long steadyNowMs();

// Offers `arguments` to the copy on `socketPath`, waiting at most
// `timeoutMs` for its hello (the connection included) and as long again for
// its answer; a stop or a toggle waits on as long as the copy on the socket
// lives (waitsForTheRunningCopy). `issuedAtMs` (steadyNowMs() when the
// launch started) goes with the arguments. The front and the application
// alike hand over through this.
Contact handOver(const std::string& socketPath, const Identity& self,
                 const std::vector<std::string>& arguments, long long issuedAtMs,
                 int timeoutMs = HandOver::commandAnswerTimeoutMs,
                 const Peers& peers = systemPeers());

}  // namespace CommandFront
