// How a facility's back end is chosen from its table, and how a wired
// service's one instance is made.
#include <gtest/gtest.h>

#include <string>

#include "platform/SessionPlatform.h"
#include "platform/SharedInstance.h"

namespace {

struct Facility {
    std::string name;
};

TEST(BackendChoice, HighestPriorityThatRunsAndIsMadeWins) {
    Facility portal{"portal"}, keyboard{"keyboard"}, x11{"x11"};
    std::vector<std::string> tried;
    // The factory records the backend's name in tried before returning made; a null made stands
    // for a backend that proves unavailable once created.
    const auto entry = [&](const char* name, int priority, bool runs, Facility* made) {
        return Backend<Facility>{name, priority, [runs] { return runs; }, [&tried, name, made] {
                                     tried.push_back(name);
                                     return made;
                                 }};
    };
    struct Case {
        const char* name;
        std::vector<Backend<Facility>> table;
        const char* chosen;  // nullptr: none, the default stays
        std::vector<std::string> tried;
    };
    // chooseBackend orders by priority, not by listing. A backend whose check fails is never made
    // and so never appears in tried. A null from a factory moves on to the next priority, and when
    // every factory gives null the result is nullptr.
    const Case cases[] = {
        {"listed order does not matter",
         {entry("x11", 0, true, &x11), entry("portal", 2, true, &portal)},
         "portal",
         {"portal"}},
        {"one that cannot run here is not made",
         {entry("portal", 2, false, &portal), entry("x11", 0, true, &x11)},
         "x11",
         {"x11"}},
        {"one that turns out unavailable falls through",
         {entry("keyboard", 2, true, nullptr), entry("portal", 1, true, &portal),
          entry("x11", 0, true, &x11)},
         "portal",
         {"keyboard", "portal"}},
        {"none made leaves the default", {entry("keyboard", 1, true, nullptr)}, nullptr,
         {"keyboard"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tried.clear();
        Facility* chosen = chooseBackend(c.table);
        if (!c.chosen) {
            EXPECT_EQ(chosen, nullptr);
        } else {
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->name, c.chosen);
        }
        EXPECT_EQ(tried, c.tried);
    }
}

// get() before install throws logic_error. install itself does not run the factory: made stays 0
// until the first get, and later gets return the same object. The test deletes that object itself
// at the end.
TEST(SharedInstance, UseBeforeTheWiringIsRefusedThenMadeOnceAtFirstUse) {
    SharedInstance<Facility> shared("Facility");
    EXPECT_THROW(shared.get(), std::logic_error);
    int made = 0;
    shared.install([&made] {
        ++made;
        return new Facility{"wired"};
    });
    EXPECT_EQ(made, 0);
    Facility& first = shared.get();
    EXPECT_EQ(&shared.get(), &first);
    EXPECT_EQ(first.name, "wired");
    EXPECT_EQ(made, 1);
    delete &first;
}

}  // namespace
