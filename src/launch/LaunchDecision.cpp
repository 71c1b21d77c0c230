#include "launch/LaunchDecision.h"

#include <unistd.h>

#include <cstdio>

#include "launch/FlatJson.h"
#include "launch/HomeCopy.h"
#include "launch/StartLock.h"

namespace Launch {

namespace {

Decision answered(CommandFront::Answer answer,
                  HandOver::FrontContact found = HandOver::FrontContact::notTried) {
    Decision d;
    d.outcome = Outcome::answered;
    d.answer = std::move(answer);
    d.found = found;
    return d;
}

}  // namespace

Decision settle(HandOver::FrontContact found, const std::vector<std::string>& arguments,
                const CommandFront::Language& language) {
    using HandOver::FrontContact;
    Decision d;
    d.found = found;
    if (found == FrontContact::handedOver) {
        d.outcome = Outcome::handedOver;
        return d;
    }
    if (auto answer = CommandFront::settleWithoutCopy(found, arguments, language))
        return answered(std::move(*answer), found);
    // The application notes a refusal in its log and exits.
    if (found == FrontContact::refused) return d;
    // Qt would end the process by abort() without a display to show on.
    if (auto answer = CommandFront::answerWithoutSession(language))
        return answered(std::move(*answer), found);
    return d;
}

Decision decide(const std::vector<std::string>& arguments, const std::string& version,
                long long issuedAtMs, const CommandFront::Language& language) {
    using HandOver::FrontContact;
    if (auto answer = CommandFront::answerOptions(arguments, version, language))
        return answered(std::move(*answer));
    const std::string exe = CommandFront::executablePath();
    const auto socketPath = CommandFront::defaultSocketPath();
    // A command whose installation or socket only the application can name
    // is left to the application's own hand-over, display or not.
    if (!CommandFront::onlyDictationCommands(arguments) || !FlatJson::isUtf8(exe) || !socketPath)
        return CommandFront::onlyDictationCommands(arguments)
                   ? Decision{}
                   : settle(FrontContact::notTried, arguments, language);

    const std::string lockPath = StartLock::pathFor(*socketPath);
    const auto contactRunning = [&] {
        return CommandFront::handOver(*socketPath, {::getpid(), exe, version}, arguments,
                                      issuedAtMs);
    };
    // A launch that may become the copy holds the start lock from its look
    // onwards; without it in time it still asks, and the application takes
    // its own.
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
    // The copy of this home folder may listen where another runtime folder
    // put its socket.
    if (contact.found == FrontContact::none)
        if (auto met = meetCopyOfHome(arguments, {::getpid(), exe, version}, issuedAtMs, language))
            return *met;
    Decision d = settle(contact.found, arguments, language);
    d.refusal = contact.refusal;
    if (d.outcome == Outcome::primary) d.startLock = lock.take();
    return d;
}

int conclude(const Decision& decision) {
    std::fputs(decision.answer.out.c_str(), stdout);
    std::fputs(decision.answer.err.c_str(), stderr);
    switch (decision.outcome) {
        case Outcome::handedOver:
            return 0;
        case Outcome::refused:
            return 1;
        case Outcome::answered:
            return decision.answer.status;
        case Outcome::primary:
            break;
    }
    return 0;
}

}  // namespace Launch
