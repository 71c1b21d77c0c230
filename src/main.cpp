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
#include "launch/LaunchDecision.h"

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

}  // namespace

int main(int argc, char** argv) {
    // The moment of the key: a stop the copy carries out late ends there.
    const long long issuedAtMs = CommandFront::steadyNowMs();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const Launch::Decision decision =
        Launch::decide(arguments, ORMIL_VERSION, issuedAtMs, CommandFront::interfaceLanguage);
    if (decision.outcome != Launch::Outcome::primary) return Launch::conclude(decision);
    const OrmilFrontResult front{int(decision.found),
                                 decision.refusal ? decision.refusal->c_str() : nullptr,
                                 decision.startLock, issuedAtMs};
    return runApplication(CommandFront::executablePath(), argc, argv, front);
}
