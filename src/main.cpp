#include <QApplication>

#include "app/AppServices.h"
#include "pipeline/DictationCommand.h"
#include "platform/Allocator.h"
#include "platform/SessionBackends.h"
#include "platform/linux/SingleInstance.h"

namespace {

// Whether the launch carries nothing but dictation commands: what a desktop's
// key binding runs (`ormil --stop-dictation`).
bool onlyDictationCommands(const QStringList& arguments) {
    if (arguments.isEmpty()) return false;
    for (const QString& argument : arguments)
        if (!DictationCommand::fromArguments({argument})) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tuneAllocatorForInteractiveUse();
    SingleInstance instance(
        SingleInstance::defaultSocketPath(),
        SingleInstance::currentIdentity(QString::fromLatin1(AppServices::version())),
        ProcessControl::system(), Clock::system());
    // A command for the running copy is handed over before the application
    // and its windows are made: the key's time to the text includes this
    // launch. Without a copy to take it, the launch starts as usual.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (onlyDictationCommands(arguments)) {
        if (const auto outcome = instance.handOverBeforeStart(arguments))
            return *outcome == SingleInstance::Outcome::handedOver ? 0 : 1;
    }
    // On a Wayland session the windows stay X11 clients of XWayland.
    prepareQtPlatformForSession();
    QApplication app(argc, argv);
    return AppServices::run(app, instance);
}
