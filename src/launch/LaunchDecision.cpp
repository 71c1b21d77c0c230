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
    const bool mayStart = CommandFront::mayStartTheApplication(arguments);
    // The first look holds no lock: a stop or a toggle may wait here on a
    // busy copy for as long as it lives, and meanwhile a plain launch that
    // comes to replace a hung copy must not wait on this one.
    CommandFront::Contact contact = contactRunning();
    const auto refusedAsLate = [](const Decision& d) {
        return d.found == FrontContact::refused && d.refusal == HandOver::lateStartError;
    };
    // The copy of this home folder may listen where another runtime folder
    // put its socket; a launch that reaches it needs no display of its own.
    if (contact.found == FrontContact::none) {
        if (auto met = meetCopyOfHome(arguments, {::getpid(), exe, version}, issuedAtMs, language)) {
            if (!refusedAsLate(*met)) return *met;
            contact.found = met->found;
            contact.refusal = met->refusal;
        }
    }
    StartLock lock;
    if (contact.found == FrontContact::none && mayStart) {
        // Nothing is made (not even the lock's file) for a start that has no
        // display to show on.
        if (auto answer = CommandFront::answerWithoutSession(language))
            return answered(std::move(*answer), contact.found);
        // A launch that may become the copy holds the start lock from here
        // and looks again: a copy may have started meanwhile. Without the
        // lock in time it still asks, and the application takes its own.
        lock.acquire(lockPath, HandOver::startWaitMs);
        contact = contactRunning();
    }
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
    const long long lateMs = CommandFront::steadyNowMs() - issuedAtMs;
    if (contact.found == FrontContact::refused && contact.refusal == HandOver::lateStartError)
        return answered(CommandFront::lateStartAnswer(arguments.front(), lateMs, language),
                        contact.found);
    Decision d = settle(contact.found, arguments, language);
    d.refusal = contact.refusal;
    if (d.outcome != Outcome::primary) return d;
    // A start this launch would carry out itself after waiting on another
    // copy (one that ended while it waited) is as late as any other.
    if (auto answer = CommandFront::answerLateStart(arguments, lateMs, language))
        return answered(std::move(*answer), contact.found);
    d.startLock = lock.take();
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
