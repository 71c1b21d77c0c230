// The application module's entry (lib/libormil_application.so), called by
// the launch front in bin/ormil with what the front found.
#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/AppServices.h"
#include "launch/ApplicationModule.h"
#include "launch/CommandFront.h"
#include "launch/HandOverProtocol.h"
#include "launch/HomeCopy.h"
#include "launch/LaunchDecision.h"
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
    instance.useHomeMark(HomeCopy::markPathIn(QFile::encodeName(QDir::homePath()).toStdString()));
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
    std::optional<Launch::Outcome> outcome;
    if (found != HandOver::FrontContact::notTried) {
        outcome = instance.carryOnFrom(
            found, front->refusal ? std::optional(QString::fromUtf8(front->refusal)) : std::nullopt);
    } else if (CommandFront::onlyDictationCommands(plain)) {
        outcome = instance.handOverBeforeStart(arguments);
    }
    if (outcome) {
        Launch::Decision ended;
        ended.outcome = *outcome;
        return Launch::conclude(ended);
    }
    const Launch::Decision decision =
        Launch::settle(instance.earlyContact(), plain, CommandFront::interfaceLanguage);
    if (decision.outcome != Launch::Outcome::primary) return Launch::conclude(decision);
    // A start that waited here on another copy is as late as the front's.
    if (auto late = CommandFront::answerLateStart(
            plain, CommandFront::steadyNowMs() - front->issuedAtMs, CommandFront::interfaceLanguage)) {
        Launch::Decision ended;
        ended.outcome = Launch::Outcome::answered;
        ended.answer = std::move(*late);
        return Launch::conclude(ended);
    }
    // On a Wayland session the windows stay X11 clients of XWayland.
    prepareQtPlatformForSession();
    QApplication app(argc, argv);
    return AppServices::run(app, instance, front->issuedAtMs);
}
