#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace testsupport {

// One collaborator a case leaves out of an otherwise complete set.
template <typename Collaborators>
struct LeftOut {
    const char* name;
    std::function<void(Collaborators&)> leaveOut;
};

// For each case: `make` with `complete` less the one left out throws
// std::invalid_argument naming it ("<service> needs <name>").
template <typename Collaborators, typename Make>
void expectEachMissingNamed(const char* service, const Collaborators& complete,
                            std::initializer_list<LeftOut<Collaborators>> cases, Make make) {
    for (const auto& leftOut : cases) {
        Collaborators c = complete;
        leftOut.leaveOut(c);
        try {
            make(c);
            ADD_FAILURE() << service << " made without " << leftOut.name;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), std::string(service) + " needs " + leftOut.name);
        }
    }
}

}  // namespace testsupport
