#include "launch/CommandFront.h"

#include <limits.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launch/FlatJson.h"
#include "launch/FrontTexts.h"
#include "launch/HandOverLink.h"
#include "launch/Sha256.h"
#include "launch/TextEntries.h"

namespace CommandFront {
namespace {

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether `path` is a folder of this user's alone (made, mode 0700, when
// absent), never following a link.
bool isPrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// An absolute path with no empty, "." or ".." part: one that cleaning leaves
// as it is, but for a trailing slash, which goes.
std::optional<std::string> cleanAbsolute(std::string path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.find("//") != std::string::npos) return std::nullopt;
    for (size_t at = 0; at != std::string::npos; at = path.find('/', at + 1)) {
        const size_t end = path.find('/', at + 1);
        const std::string part = path.substr(at + 1, end == std::string::npos ? end : end - at - 1);
        if (part == "." || part == "..") return std::nullopt;
    }
    return path;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

const std::vector<std::string>& dictationCommands() {
    static const std::vector<std::string> commands{
        "--start-dictation",   "--stop-dictation",   "--toggle-dictation",
        "--start-translation", "--stop-translation", "--toggle-translation"};
    return commands;
}

bool onlyDictationCommands(const std::vector<std::string>& arguments) {
    const auto& commands = dictationCommands();
    return !arguments.empty() && std::all_of(arguments.begin(), arguments.end(), [&](auto& a) {
        return std::find(commands.begin(), commands.end(), a) != commands.end();
    });
}

namespace {

// The text of `key` with %1, %2 filled in.
std::string text(const char* key, const Language& language,
                 const std::vector<std::string>& args = {}) {
    std::string out = frontTexts().utf8(key, language());
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        if (const size_t at = out.find(mark); at != std::string::npos)
            out.replace(at, mark.size(), args[i]);
    }
    return out;
}

bool isStop(const std::string& command) {
    return command == "--stop-dictation" || command == "--stop-translation";
}

}  // namespace

std::string frontText(const char* key, const Language& language,
                      const std::vector<std::string>& args) {
    return text(key, language, args);
}

bool mayStartTheApplication(const std::vector<std::string>& arguments) {
    return onlyDictationCommands(arguments) && !isStop(arguments.front());
}

bool waitsForTheRunningCopy(const std::vector<std::string>& arguments) {
    const auto& commands = dictationCommands();
    // The copy carries out the first command of a launch.
    return onlyDictationCommands(arguments) && arguments.front() != commands[0] &&
           arguments.front() != commands[3];
}

std::optional<Answer> answerOptions(const std::vector<std::string>& arguments,
                                    const std::string& version, const Language& language) {
    const auto& commands = dictationCommands();
    for (const std::string& a : arguments) {
        if (a == "--help" || a == "-h") return Answer{0, text("usage", language), {}};
        if (a == "--version") return Answer{0, "Ormil " + version + "\n", {}};
        // Links and words pass; a lone "-" is no option either.
        if (a.size() < 2 || a[0] != '-') continue;
        if (std::find(commands.begin(), commands.end(), a) != commands.end()) continue;
        return Answer{2, {}, text("unknownOption", language, {a})};
    }
    return std::nullopt;
}

std::optional<Answer> settleWithoutCopy(HandOver::FrontContact found,
                                        const std::vector<std::string>& arguments,
                                        const Language& language) {
    using HandOver::FrontContact;
    if (!onlyDictationCommands(arguments)) return std::nullopt;
    const std::string& command = arguments.front();
    if (found == FrontContact::silent)
        return Answer{1,
                      {},
                      text("noAnswer", language,
                           {std::to_string(HandOver::commandAnswerTimeoutMs / 1000), command})};
    if (found == FrontContact::none && !mayStartTheApplication(arguments))
        return Answer{0, {}, text("notRunning", language, {command})};
    return std::nullopt;
}

Answer lateStartAnswer(const std::string& command, long long lateMs, const Language& language) {
    char seconds[32];
    std::snprintf(seconds, sizeof(seconds), "%.1f", double(lateMs) / 1000.0);
    return Answer{1, {}, text("lateStart", language, {command, seconds})};
}

std::optional<Answer> answerLateStart(const std::vector<std::string>& arguments, long long lateMs,
                                      const Language& language) {
    if (!mayStartTheApplication(arguments) || lateMs <= HandOver::startBoundMs)
        return std::nullopt;
    return lateStartAnswer(arguments.front(), lateMs, language);
}

namespace {

// Whether something listens on the Unix socket `path` (in the abstract
// namespace when `abstract`). A full backlog is a server that is there.
bool unixSocketAnswers(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const socklen_t length =
        socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 ||
                         errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return answers;
}

// Whether a TCP connection to `host`:`port` is taken within a moment (an
// X server forwarded by a remote shell that has ended refuses at once).
bool tcpAnswers(const std::string& host, int port) {
    constexpr int kConnectMs = 2000;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool answers = false;
    for (addrinfo* a = found; a && !answers; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            answers = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof(error);
            answers = ::poll(&p, 1, kConnectMs) == 1 &&
                      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return answers;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

bool xServerAnswers(const std::string& display) {
    // [protocol/][host]:number[.screen], as the X libraries read it.
    std::string rest = display;
    std::string protocol;
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    if (const size_t slash = rest.find('/'); slash != std::string::npos && slash < colon) {
        protocol = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    const size_t at = rest.rfind(':');
    const std::string host = rest.substr(0, at);
    const std::string number = rest.substr(at + 1, rest.find('.', at + 1) - at - 1);
    if (number.empty() || number.size() > 5 ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = std::atoi(number.c_str());
    // Forms this check does not know (a socket path, DECnet) are left to the
    // toolkit.
    if (startsWith(host, "/") || (!host.empty() && host.back() == ':')) return true;
    if (host.empty() || host == "unix" || protocol == "unix" || protocol == "local") {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        return unixSocketAnswers(socket, true) || unixSocketAnswers(socket, false);
    }
    return tcpAnswers(host, 6000 + n);
}

bool waylandAnswers(const std::string& display, const std::string& runtimeDir) {
    if (display.empty()) return false;
    if (display[0] == '/') return unixSocketAnswers(display, false);
    return !runtimeDir.empty() && unixSocketAnswers(runtimeDir + "/" + display, false);
}

std::optional<Answer> answerWithoutSession(const Language& language) {
    const std::string display = environment("DISPLAY");
    const std::string wayland = environment("WAYLAND_DISPLAY");
    const auto x = [&] { return !display.empty() && xServerAnswers(display); };
    const auto compositor = [&] {
        return !wayland.empty() && waylandAnswers(wayland, environment("XDG_RUNTIME_DIR"));
    };
    // The toolkit tries the platforms it is given in turn; with none given
    // it takes X where DISPLAY is set (on a Wayland session too, through
    // XWayland), else the compositor.
    const std::string platforms = environment("QT_QPA_PLATFORM");
    bool answers = false;
    if (platforms.empty()) {
        answers = display.empty() ? compositor() : x();
    } else {
        for (size_t from = 0; from <= platforms.size() && !answers;) {
            size_t end = platforms.find(';', from);
            if (end == std::string::npos) end = platforms.size();
            const std::string platform = platforms.substr(from, end - from);
            from = end + 1;
            if (platform.empty()) continue;
            // A platform that needs no display (offscreen, vnc) runs anywhere.
            if (!startsWith(platform, "xcb") && !startsWith(platform, "wayland"))
                return std::nullopt;
            answers = startsWith(platform, "xcb") ? x() : compositor();
        }
    }
    if (answers) return std::nullopt;
    return Answer{1, {}, text("noSession", language)};
}

std::string interfaceLanguage() {
    // Where the application keeps its settings (SettingsStore).
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = environment("HOME") + "/.config";
    std::FILE* file = std::fopen((config + "/Ormil/settings.json").c_str(), "rbe");
    if (!file) return "en";
    std::string content;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;) content.append(chunk, n);
    std::fclose(file);
    const auto settings = FlatJson::parseObject(content);
    const std::string language = settings ? FlatJson::stringOf(*settings, "interfaceLanguage") : "";
    return language.empty() ? "en" : language;
}

std::string executablePath() {
    char resolved[PATH_MAX];
    if (::realpath("/proc/self/exe", resolved)) return resolved;
    return "/proc/self/exe";
}

std::optional<std::string> homeFolder() {
    std::string home = environment("HOME");
    if (home.empty()) home = "/";
    return cleanAbsolute(home);
}

std::optional<std::string> defaultSocketPath() {
    // As Qt gives them: the home folder cleaned ("/" when unset), the
    // temporary folder resolved (empty when it does not exist).
    const auto cleanHome = homeFolder();
    if (!cleanHome) return std::nullopt;
    std::string tempDir = environment("TMPDIR");
    if (tempDir.empty()) tempDir = "/tmp";
    char resolved[PATH_MAX];
    tempDir = ::realpath(tempDir.c_str(), resolved) ? resolved : "";
    return socketPathIn(environment("XDG_RUNTIME_DIR"), tempDir, *cleanHome);
}

std::string socketName(const std::string& home) {
    // One socket per user and home folder.
    return HandOver::socketPrefix + std::to_string(::getuid()) + "-" +
           sha256Hex(home).substr(0, HandOver::hashLength);
}

std::optional<std::string> socketInRuntimeFolder(const std::string& runtimeDir,
                                                 const std::string& name) {
    // Unix socket paths hold at most 107 bytes.
    const std::string inRuntime = runtimeDir + "/" + name + HandOver::runtimeSuffix;
    if (runtimeDir.empty() || !isDirectory(runtimeDir) ||
        inRuntime.size() >= size_t(HandOver::runtimePathLimit))
        return std::nullopt;
    return inRuntime;
}

std::optional<std::string> socketPathIn(const std::string& runtimeDir, const std::string& tempDir,
                                        const std::string& home) {
    if (!FlatJson::isUtf8(runtimeDir) || !FlatJson::isUtf8(tempDir) || !FlatJson::isUtf8(home))
        return std::nullopt;
    const std::string name = socketName(home);
    if (auto inRuntime = socketInRuntimeFolder(runtimeDir, name)) return inRuntime;
    const std::string folder = tempDir + "/" + name;
    if (isPrivateFolder(folder)) return folder + HandOver::fileInPrivateFolder;
    // The application reports the folder and picks another.
    return std::nullopt;
}

long long steadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// The file name of the program a process runs; empty when unknown.
std::string programOf(const std::string& exeLink) {
    char resolved[PATH_MAX];
    const ssize_t n = ::readlink(exeLink.c_str(), resolved, sizeof(resolved) - 1);
    if (n <= 0) return {};
    std::string path(resolved, size_t(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path.substr(path.rfind('/') + 1);
}

// Whether the process `pid` still lives (a stopped one does) and runs this
// program: a copy that will answer once it runs again.
bool copyLives(long long pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::FILE* file = std::fopen((proc + "/stat").c_str(), "re");
    if (!file) return false;
    char stat[512];
    const size_t n = std::fread(stat, 1, sizeof(stat) - 1, file);
    std::fclose(file);
    const std::string line(stat, n);
    const size_t end = line.rfind(") ");
    if (end == std::string::npos || end + 2 >= line.size() || line[end + 2] == 'Z' ||
        line[end + 2] == 'X')
        return false;
    const std::string own = programOf("/proc/self/exe");
    return !own.empty() && programOf(proc + "/exe") == own;
}

}  // namespace

const Peers& systemPeers() {
    static const Peers peers{[](int fd) { return peerOfSameUser(fd); }, copyLives};
    return peers;
}

Contact handOver(const std::string& socketPath, const Identity& self,
                 const std::vector<std::string>& arguments, long long issuedAtMs, int timeoutMs,
                 const Peers& peers) {
    using HandOver::FrontContact;
    using Steady = std::chrono::steady_clock;
    HandOverLink socket;
    const auto start = Steady::now();
    if (!socket.connectTo(socketPath, timeoutMs)) return {FrontContact::none, {}, 0};
    const bool waitsOn = waitsForTheRunningCopy(arguments);
    const auto waitOn = [&] {
        if (!waitsOn) return false;
        const auto peer = peers.of(socket.fd());
        return peer && peers.lives(*peer);
    };
    const auto readObject = [&](int waitMs) -> std::optional<FlatJson::Object> {
        const auto line = socket.readLine(waitMs, waitOn);
        if (!line) return std::nullopt;
        return FlatJson::parseObject(*line);
    };
    // A full backlog is a copy that does not accept: its time to connect
    // counts against its hello.
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
    const auto hello = readObject(int(std::max<long long>(0, timeoutMs - spent)));
    const long long peer = peers.of(socket.fd()).value_or(0);
    if (!hello) {
        // A copy waited on that ended meanwhile took nothing with it.
        if (waitsOn && socket.peerClosed()) return {FrontContact::none, {}, 0};
        return {FrontContact::silent, {}, peer};
    }
    const long long pid = FlatJson::integerOf(*hello, HandOver::pidKey);
    if (pid <= 0 || pid == self.pid) return {FrontContact::none, {}, 0};
    // Only a process of this user that names itself truthfully is trusted
    // with the arguments (or, by the application, ended).
    if (peer != pid) return {FrontContact::impostor, {}, peer};
    if (FlatJson::stringOf(*hello, HandOver::installationKey) != self.installation ||
        FlatJson::stringOf(*hello, HandOver::versionKey) != self.version)
        return {FrontContact::otherInstallation, {}, pid};

    std::string line = std::string("{\"") + HandOver::argsKey + "\":[";
    for (size_t i = 0; i < arguments.size(); ++i)
        line += (i ? "," : "") + FlatJson::quoted(arguments[i]);
    line += "],\"" + std::string(HandOver::issuedAtKey) + "\":" + std::to_string(issuedAtMs) + "}\n";
    // The copy answered: it is alive, and stays whatever it says. Its answer
    // is read even when it stopped taking the line half-way.
    socket.write(line, timeoutMs);
    const auto answer = readObject(timeoutMs);
    if (answer && FlatJson::booleanOf(*answer, HandOver::okKey, true))
        return {FrontContact::handedOver, {}, pid};
    if (!answer) return {FrontContact::refused, std::nullopt, pid};
    return {FrontContact::refused, FlatJson::stringOf(*answer, HandOver::errorKey), pid};
}

}  // namespace CommandFront
