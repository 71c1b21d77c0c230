// Every process of this program reads its windows from an accessibility bus
// of its own: started without one (by CTest, a developer or a debugger),
// it starts again, before anything else runs, inside
// scripts/with-accessibility-bus. Listing the tests needs no bus.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
const bool restarted = [] {
    if (std::getenv("ORMIL_ACCESSIBILITY_BUS")) return false;
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\0', at);
        args.push_back(all.substr(at, end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    for (const std::string& arg : args)
        if (arg.rfind("--gtest_list_tests", 0) == 0) return false;
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ORMIL_ACCESSIBILITY_WRAPPER));
    argv.push_back(self);
    for (size_t i = 1; i < args.size(); ++i) argv.push_back(args[i].data());
    argv.push_back(nullptr);
    execv(ORMIL_ACCESSIBILITY_WRAPPER, argv.data());
    // Not restarted: the tests say there is no bus and skip.
    return false;
}();
}  // namespace
