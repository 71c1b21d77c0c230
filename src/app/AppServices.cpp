#include "app/AppServices.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>

#include "app/AppDelegate.h"
#include "app/AppWindows.h"
#include "app/DictationWiring.h"
#include "app/EndOfRun.h"
#include "app/LaunchWiring.h"
#include "app/RemovableMedia.h"
#include "app/ServiceWiring.h"
#include "app/UpdateService.h"
#include "core/L10n.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/Notifier.h"
#include "platform/SessionPlatform.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "platform/linux/SingleInstance.h"
#include "platform/linux/TerminationSignals.h"

namespace {

// What the session's back ends are made with.
SessionPlatform::Needs platformNeeds() {
    SessionPlatform::Needs needs;
    needs.settings = &SettingsStore::shared();
    needs.clock = &Clock::system();
    // Read when the notice is shown: the first launch sets the interface
    // language only after the back ends are chosen.
    needs.pasteNoticeTitle = [] { return L10n::remotePasteTitle(); };
    needs.pasteNoticeBody = [] { return L10n::keysNotAllowedHint(); };
    needs.shortcuts = Wiring::desktopShortcuts;
    needs.shortcutsFailed = [](bool refused) {
        if (refused)
            Notifier::shared().notify(L10n::desktopHotkeysRefusedTitle(),
                                      L10n::desktopHotkeysRefusedText());
        else
            Wiring::notifyHotkeysNeedTheDesktop();
    };
    return needs;
}

}  // namespace

const char* AppServices::version() {
    return ORMIL_VERSION;
}

int AppServices::run(QApplication& app, SingleInstance& instance, long long issuedAtMs) {
    QApplication::setApplicationName(QStringLiteral("Ormil"));
    QApplication::setApplicationVersion(QString::fromLatin1(version()));
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList arguments = app.arguments().mid(1);
    switch (instance.start(arguments)) {
        case SingleInstance::Outcome::handedOver:
            return 0;
        // The running copy stays; what this launch asked for was not done.
        case SingleInstance::Outcome::refused:
        case SingleInstance::Outcome::answered:
            return 1;
        case SingleInstance::Outcome::primary:
            break;
    }
    // Started from a medium: install, start the installed copy and leave.
    const QString bundle = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
    if (RemovableMedia::installIfLaunchedFromMedia(
            bundle, UpdateService::installedBundlePath(), RemovableMedia::defaultRoots(),
            [](const QString& program) { return QProcess::startDetached(program, {}); }))
        return 0;

    AppDelegate::startLaunchLog(instance.launchNotes());
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, [](int signal) {
        debugLog(QStringLiteral("[App] ") + TerminationSignals::name(signal) +
                 QStringLiteral(" received — quitting"));
        Wiring::quitApplication();
    });
    // Lives as long as the process: services made on first use hold
    // references to its back ends.
    auto* platform = new SessionPlatform;
    Wiring::installTextReplacements();
    Wiring::wireServices();
    const SessionEnvironment session = platform->probe();
    const SessionBackends backends = SessionBackends::choose(session);
    SessionBackends::setCurrent(backends);
    platform->installAtLaunch(backends, platformNeeds());

    // Made before the services that read WindowOpener::shared().
    AppWindows windows(Wiring::windowCollaborators());
    WindowOpener::setShared(&windows);
    AppDelegate delegate(Wiring::launchCollaborators(windows, *platform, session, backends));
    MountWatcher mounts;
    QObject::connect(&mounts, &MountWatcher::mounted, [bundle](const QString& point) {
        if (!RemovableMedia::shouldQuitForMount(point, bundle)) return;
        debugLog(QStringLiteral("[App] Mounted ") + point +
                 QStringLiteral(" — quitting running instance to allow a clean install"));
        QCoreApplication::quit();
    });
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &delegate,
                     &AppDelegate::handleHandOver);
    instance.setScreen([&delegate](const QStringList& handed, std::optional<double> issuedAt) {
        return delegate.refusalOfHandOver(handed, issuedAt);
    });
    const auto unscreen = qScopeGuard([&instance] { instance.setScreen({}); });
    delegate.applicationDidFinishLaunching(arguments, instance.launchNotes());
    delegate.handleURLArguments(arguments);
    // The launch's own command keeps its moment: a stop issued while this
    // copy was starting comes after it.
    delegate.handleCommandArguments(arguments, double(issuedAtMs) / 1000.0, true);
    return Wiring::endRun(app.exec());
}
