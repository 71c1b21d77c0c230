// The application module's entry (lib/libormil_application.so), called by
// the launch front in bin/ormil with what the front found.
#include <QApplication>
#include <cstdio>

#include "app/AppServices.h"
#include "launch/ApplicationModule.h"
#include "launch/CommandFront.h"
#include "launch/HandOverProtocol.h"
#include "platform/Allocator.h"
#include "platform/SessionBackends.h"
#include "platform/linux/SingleInstance.h"

extern "C" __attribute__((visibility("default"))) int ormil_application_main(
    int argc, char** argv, const OrmilFrontResult* front) {
    tuneAllocatorForInteractiveUse();
    SingleInstance instance(
        SingleInstance::defaultSocketPath(),
        SingleInstance::currentIdentity(QString::fromLatin1(AppServices::version())),
        ProcessControl::system(), Clock::system());
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const std::vector<std::string> plain(argv + 1, argv + argc);
    // A command for the running copy is handed over before the application
    // and its windows are made; the front has usually done that already, and
    // what it found is carried on rather than asked again. Without a copy to
    // take it, a start starts the application; a stop has nothing to stop,
    // and a copy that does not answer keeps the socket.
    if (front->startLock >= 0) instance.adoptStartLock(front->startLock);
    const auto found = HandOver::FrontContact(front->contact);
    std::optional<SingleInstance::Outcome> outcome;
    if (found != HandOver::FrontContact::notTried) {
        outcome = instance.carryOnFrom(
            found, front->refusal ? std::optional(QString::fromUtf8(front->refusal)) : std::nullopt);
    } else if (CommandFront::onlyDictationCommands(plain)) {
        outcome = instance.handOverBeforeStart(arguments);
    }
    if (outcome) return *outcome == SingleInstance::Outcome::handedOver ? 0 : 1;
    auto answer = CommandFront::settleWithoutCopy(instance.earlyContact(), plain,
                                                  CommandFront::interfaceLanguage);
    // Qt would end the process by abort() without a display to show on.
    if (!answer) answer = CommandFront::answerWithoutSession(CommandFront::interfaceLanguage);
    if (answer) {
        std::fputs(answer->out.c_str(), stdout);
        std::fputs(answer->err.c_str(), stderr);
        return answer->status;
    }
    // On a Wayland session the windows stay X11 clients of XWayland.
    prepareQtPlatformForSession();
    QApplication app(argc, argv);
    return AppServices::run(app, instance);
}
