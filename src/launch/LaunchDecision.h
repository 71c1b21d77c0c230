#pragma once

#include <optional>
#include <string>
#include <vector>

#include "launch/CommandFront.h"
#include "launch/HandOverProtocol.h"

// How one launch of bin/ormil ends, decided here for the front and for the
// application alike: the answers the front gives itself, the hand-over of a
// key binding's command to the running copy, what such a command does with
// no copy to take it, and a launch with no display to show on. What is left
// starts the application, which carries on from what was found here
// (SingleInstance::carryOnFrom) and, as the running copy to be, makes the
// plain launch's own contact (SingleInstance::start).
namespace Launch {

enum class Outcome {
    primary,     // the application is loaded and carries on: it becomes the running copy
                 // unless what was found ends it there (a refusal is logged first)
    handedOver,  // the running copy took what the launch carried (status 0)
    refused,     // the running copy answered but did not take it (status 1)
    answered,    // settled without the application: `answer` says what, and the status
};

struct Decision {
    Outcome outcome = Outcome::primary;
    CommandFront::Answer answer;
    // What the contact with the running copy found, and its reason when it
    // refused and gave one: the application carries on from there.
    HandOver::FrontContact found = HandOver::FrontContact::notTried;
    std::optional<std::string> refusal;
    // The start lock held for the application to take over (-1: none).
    int startLock = -1;
};

// Decides a launch of `arguments` before the application is loaded.
// `issuedAtMs`: CommandFront::steadyNowMs() when the launch started.
Decision decide(const std::vector<std::string>& arguments, const std::string& version,
                long long issuedAtMs, const CommandFront::Language& language);

// What is left to decide once the application made or carried on the
// contact (`found`): a command launch with no copy to take it, or no display
// to start on, is answered; anything else starts.
Decision settle(HandOver::FrontContact found, const std::vector<std::string>& arguments,
                const CommandFront::Language& language);

// Ends a launch that does not run the application: writes its answer (to
// stdout and stderr) and gives its exit status.
int conclude(const Decision& decision);

}  // namespace Launch
