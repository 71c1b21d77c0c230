// The stand-in's holds: a request held when the test lets its path go goes
// on, even when the test holds the path again before the request's thread
// wakes, as a test's next launch does at once. Left waiting, it stayed in
// flight for good and the next step's count of requests in flight was off.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ServiceState.h"
#include "support/TestSupport.h"

using devservice::ServiceState;

TEST(StandInHold, ARequestHeldAtAReleaseGoesOnWhenItsPathIsHeldAgainAtOnce) {
    const struct {
        const char* name;
        QByteArray released;  // empty: every path let go
        bool reset;
    } cases[] = {
        {"its own path let go", "/sync/settings", false},
        {"every path let go", "", false},
        {"the state reset", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceState state;
        state.hold("/sync/settings");
        std::atomic<bool> wentOn{false};
        std::thread request([&] { wentOn = state.waitWhileHeld("/sync/settings"); });
        // Inside its wait: the release below is the one that must free it.
        EXPECT_TRUE(testsupport::waitUntil([&] { return state.heldWaiting() == 1; }));
        if (c.reset)
            state.reset();
        else
            state.release(c.released);
        state.hold("/sync/settings");
        const bool freed = testsupport::waitUntil([&] { return wentOn.load(); }, 5000);
        if (!freed) state.shutdown();
        request.join();
        EXPECT_TRUE(freed) << "still held after the release";
    }
}

TEST(StandInHold, AnotherPathsReleaseLeavesAHeldRequestWaiting) {
    ServiceState state;
    state.hold("/sync/settings");
    std::atomic<bool> done{false};
    std::thread request([&] {
        state.waitWhileHeld("/sync/settings");
        done = true;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return state.heldWaiting() == 1; }));
    state.release("/auth/me");
    EXPECT_FALSE(testsupport::waitUntil([&] { return done.load(); }, 300));
    state.release("/sync/settings");
    EXPECT_TRUE(testsupport::waitUntil([&] { return done.load(); }));
    if (!done) state.shutdown();
    request.join();
}
