#pragma once

// The application itself is a module in the bundle's lib/ folder, loaded by
// bin/ormil once the launch front (launch/CommandFront) has nothing left to
// hand over. The front keeps the executable free of Qt and of the other
// libraries a graphical application loads, so that a command launch is done
// in milliseconds.

#define ORMIL_APPLICATION_MAIN "ormil_application_main"

inline constexpr const char* applicationModuleFile = "libormil_application.so";

extern "C" {
// What the front found (a HandOver::FrontContact) and, when the running copy
// refused the command, its reason (null when it gave none in time); the
// StartLock it holds for the application to take over (-1: none); when the
// launch started (CommandFront::steadyNowMs()).
struct OrmilFrontResult {
    int contact;
    const char* refusal;
    int startLock;
    long long issuedAtMs;
};
// The application's main(): the exit status.
typedef int (*OrmilApplicationMain)(int argc, char** argv, const OrmilFrontResult* front);
}
