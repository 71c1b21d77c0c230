#include "app/EndOfRun.h"

#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <stop_token>

#include "pipeline/KeyboardSimulator.h"
#include "platform/DebugLog.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "platform/x11/X11Pasteboard.h"
#include "records/HistoryService.h"
#include "records/RetryQueueService.h"
#include "records/TextExpansionService.h"
#include "service/HttpClient.h"

namespace Wiring {

namespace {

std::stop_source& cut() {
    static std::stop_source source;
    return source;
}

// The stores write on threads of their own: what is still on its way to the
// disk is written before the process ends, and dictations kept in memory
// because the disk refused them get one last chance (they are lost with
// the process).
void finishStoreWrites() {
    HistoryService::shared().writeUnsavedNow();
    if (RetryQueueService* queue = RetryQueueService::sharedIfMade()) queue->finishFileWrites();
    TextExpansionService::shared().finishFileWrites();
}

}  // namespace

void quitApplication() {
    // An X11 clipboard dies with its owner: put back what a paste borrowed
    // before leaving.
    KeyboardSimulator::shared().finishPendingRestore();
    finishStoreWrites();
    QCoreApplication::quit();
}

int endRun(int exitCode) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    // Nothing is pasted or shown from here on: the clipboard holds what it
    // will hold at the end. It goes to the clipboard manager now, as the
    // application's destruction would hand it over, so that no way of ending
    // (the forced end below, a second signal) takes it along.
    BackgroundWork::beginQuit();
    constexpr int kClipboardManagerMs = 2000;
    X11Pasteboard::handOverToClipboardManager(kClipboardManagerMs);
    // Work under way gets a while to end by itself (an answer on its way
    // is still kept); then its requests are cut short, which ends it.
    constexpr int kGraceMs = 3000;
    constexpr int kCancelledMs = 2000;
    const bool ended = BackgroundWork::finish(kGraceMs, kCancelledMs, [] {
        HttpClient::shared().shutDown();
        cut().request_stop();
    });
    // A dictation kept during the quit, and what it changed on its way.
    finishStoreWrites();
    SettingsStore::shared().flush();
    const auto waited = duration_cast<milliseconds>(steady_clock::now() - start).count();
    if (ended) {
        if (waited >= 100)
            debugLog(QStringLiteral("[App] Background work ended in %1 ms").arg(waited));
        return exitCode;
    }
    // Nothing is destroyed under a worker that still runs.
    debugLog(
        QStringLiteral("[App] Background work still running after %1 ms — ending now").arg(waited));
    ::_exit(exitCode);
}

std::stop_token workCutShort() {
    return cut().get_token();
}

}  // namespace Wiring
