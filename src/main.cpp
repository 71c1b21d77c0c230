// bin/ormil: the launch front. A launch that carries only dictation commands
// (what a desktop's key binding runs) hands them to the running copy here and
// exits, without loading Qt or any other library of the application: the
// key's time to the text includes this launch. Everything else, and whatever
// the front cannot settle, goes to the application module in lib/.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launch/ApplicationModule.h"
#include "launch/CommandFront.h"
#include "launch/FlatJson.h"
#include "launch/StartLock.h"

namespace {

// The module beside the executable's bin/ folder: `exe` is canonical, so its
// parent's parent is the bundle.
std::string modulePath(const std::string& exe) {
    std::string bundle = exe.substr(0, exe.rfind('/'));
    const size_t slash = bundle.rfind('/');
    bundle = slash == std::string::npos ? bundle + "/.." : bundle.substr(0, slash);
    return bundle + "/lib/" + applicationModuleFile;
}

int runApplication(const std::string& exe, int argc, char** argv, const OrmilFrontResult& front) {
    const std::string module = modulePath(exe);
    // Global, as the libraries of an executable are: whatever looks a symbol
    // up by name finds the application's libraries.
    void* handle = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (!handle) {
        std::fprintf(stderr, "Ormil: the application cannot be loaded (%s)\n", ::dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<OrmilApplicationMain>(::dlsym(handle, ORMIL_APPLICATION_MAIN));
    if (!entry) {
        std::fprintf(stderr, "Ormil: %s is not the application module\n", module.c_str());
        return 1;
    }
    return entry(argc, argv, &front);
}

int settle(const CommandFront::Answer& answer) {
    std::fputs(answer.out.c_str(), stdout);
    std::fputs(answer.err.c_str(), stderr);
    return answer.status;
}

}  // namespace

int main(int argc, char** argv) {
    using HandOver::FrontContact;
    // The moment of the key: a stop the copy carries out late ends there.
    const long long issuedAtMs = CommandFront::steadyNowMs();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto answer =
            CommandFront::answerOptions(arguments, ORMIL_VERSION, CommandFront::interfaceLanguage))
        return settle(*answer);
    const std::string exe = CommandFront::executablePath();
    OrmilFrontResult front{int(FrontContact::notTried), nullptr, -1};
    std::string refusal;
    if (CommandFront::onlyDictationCommands(arguments) && FlatJson::isUtf8(exe)) {
        if (const auto socketPath = CommandFront::defaultSocketPath()) {
            const std::string lockPath = StartLock::pathFor(*socketPath);
            const auto contactRunning = [&] {
                return CommandFront::handOver(*socketPath, {::getpid(), exe, ORMIL_VERSION},
                                              arguments, issuedAtMs);
            };
            // A launch that may become the copy holds the start lock from its
            // look onwards; without it in time it still asks, and the
            // application takes its own.
            StartLock lock;
            const bool mayStart = CommandFront::mayStartTheApplication(arguments);
            if (mayStart) lock.acquire(lockPath, HandOver::startWaitMs);
            CommandFront::Contact contact = contactRunning();
            // A stop that finds no copy yet waits for one that is starting.
            if (!mayStart && contact.found == FrontContact::none) {
                switch (StartLock::waitWhileStarting(lockPath, HandOver::startWaitMs)) {
                    case StartLock::Starting::ended:
                        contact = contactRunning();
                        break;
                    case StartLock::Starting::stillStarting:
                        contact.found = FrontContact::silent;
                        break;
                    case StartLock::Starting::no:
                        break;
                }
            }
            if (contact.found == FrontContact::handedOver) return 0;
            if (const auto answer = CommandFront::settleWithoutCopy(
                    contact.found, arguments, CommandFront::interfaceLanguage))
                return settle(*answer);
            front.contact = int(contact.found);
            if (contact.refusal) {
                refusal = *contact.refusal;
                front.refusal = refusal.c_str();
            }
            front.startLock = lock.take();
        }
    }
    return runApplication(exe, argc, argv, front);
}
