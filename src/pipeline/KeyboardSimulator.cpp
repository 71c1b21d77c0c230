/*
 * Runs KeyboardSimulator's clipboard insertion as a chain of timer steps. begin copies the
 * clipboard aside, and PRIMARY too when Shift+Insert is used, then puts the text on and schedules
 * keystroke. keystroke and waitForModifiers wait for the modifiers to be released and divert
 * remote viewers; waitForDesktop waits for a bridging desktop's read and then posts the chord.
 * After keystrokeDone, checkRestore polls textTaken until the target has read the text, and
 * restoreNow puts the old contents back. m_pending holds the single insertion in flight and its
 * one timer; texts that arrive meanwhile queue in m_waiting in arrival order.
 */
#include "pipeline/KeyboardSimulator.h"

#include <QCoreApplication>
#include <algorithm>

#include "core/L10n.h"
#include "platform/DebugLog.h"
#include "platform/Notifier.h"
#include "platform/Pasteboard.h"
#include "platform/SessionBackends.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"

namespace {
const QString kHintsShownKey = SettingsKeys::remotePasteHintsShown;
// The remote-paste hint is shown at most this many times in total, counted in the settings store.
constexpr int kMaxHints = 3;
}  // namespace

KeyboardSimulator::KeyboardSimulator(Pasteboard& pasteboard, KeySynthesizer& keys,
                                     const FrontmostApp& frontmost, Notifier& notifier,
                                     SettingsStore& settings, Clock& clock, QObject* parent)
    : QObject(parent),
      m_pasteboard(pasteboard),
      m_keys(keys),
      m_frontmost(frontmost),
      m_notifier(notifier),
      m_settings(settings),
      m_clock(clock) {
    // Connected only when an application object exists; at quit, the held contents are put back.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { finishPendingRestore(); });
}

KeyboardSimulator::~KeyboardSimulator() {
    // Cancelling the timer keeps a pending step from running on a destroyed object.
    if (m_pending && m_pending->timer) m_pending->timer->cancel();
}

KeyboardSimulator& KeyboardSimulator::shared() {
    static KeyboardSimulator* instance = [] {
        auto* made = new KeyboardSimulator(Pasteboard::shared(), KeySynthesizer::shared(),
                                           FrontmostApp::shared(), Notifier::shared(),
                                           SettingsStore::shared(), Clock::system());
        made->setPrimarySelection(Pasteboard::sharedPrimary());
        // GNOME names no Wayland window's application, and hands the X11
        // selections (ours, under XWayland) to Wayland windows.
        const SessionBackends& session = SessionBackends::current();
        const bool bridged = session.clipboard == SessionBackends::Clipboard::xwaylandBridge;
        // Paste into both selections only when the session cannot name the focused application and
        // the clipboard goes through the XWayland bridge.
        made->setPasteBothIntoUnknownApps(!session.knowsFocusedApp() && bridged);
        made->setSelectionsBridgedByDesktop(bridged);
        return made;
    }();
    return *instance;
}

const QSet<QString>& KeyboardSimulator::remoteDesktopApps() {
    static const QSet<QString> apps{
        "Remmina",   "org.remmina.Remmina", "xfreerdp",     "sdl-freerdp",  "Vncviewer",
        "vncviewer", "RealVNC Viewer",      "Anydesk",      "anydesk",      "rustdesk",
        "RustDesk",  "TeamViewer",          "Nxplayer.bin", "nxplayer.bin", "Wfica",
        "wfica",
    };
    return apps;
}

bool KeyboardSimulator::isRemoteDesktop(const std::optional<FrontmostApp::Identity>& app) {
    if (!app) return false;
    // A match on either the class name or the instance name counts as a remote viewer.
    return remoteDesktopApps().contains(app->className) ||
           remoteDesktopApps().contains(app->instanceName);
}

PasteboardGuard::Snapshot KeyboardSimulator::snapshotFor(Pasteboard& pasteboard,
                                                         std::optional<Held> earlier) {
    // A paste that follows another one before its restore must not take the
    // previous dictation for the user's contents.
    if (earlier && pasteboard.changeCount() == earlier->changeCount)
        return std::move(earlier->snapshot);
    return PasteboardGuard::snapshot(pasteboard);
}

void KeyboardSimulator::putBack(const Held& held, Pasteboard& pasteboard) {
    // Puts the old contents back only when nobody has written to the selection since our put;
    // newer contents are kept.
    if (pasteboard.changeCount() == held.changeCount) {
        PasteboardGuard::restore(held.snapshot, pasteboard);
    } else {
        debugLog("[Paste] буфер уже изменили — прежнее содержимое не возвращаем");
    }
}

void KeyboardSimulator::schedule(double seconds, void (KeyboardSimulator::*step)()) {
    // Requires m_pending: each Pending has one timer, and this call replaces it.
    m_pending->timer = m_clock.schedule(seconds, this, [this, step] { (this->*step)(); });
}

void KeyboardSimulator::insertTextViaPasteboard(const QString& text) {
    insertTextViaPasteboard(text, Insertion());
}

void KeyboardSimulator::insertTextViaPasteboard(const QString& text, Insertion insertion) {
    ORMIL_ASSERT_MAIN_THREAD();
    // Until the application has taken the earlier text, a new one on the
    // clipboard would be pasted in its place.
    if (!m_waiting.empty() ||
        (m_pending && (m_pending->step != Step::afterKeystroke || !textTaken()))) {
        m_waiting.push_back({text, std::move(insertion)});
        // An insertion past its keystroke would otherwise wait kRestoreDelay. Polling now lets
        // checkRestore start the waiting text as soon as the current one has been taken.
        if (m_pending && m_pending->step == Step::afterKeystroke) {
            m_pending->timer->cancel();
            schedule(kRestorePoll, &KeyboardSimulator::checkRestore);
        }
        return;
    }
    begin(text, std::move(insertion));
}

void KeyboardSimulator::begin(const QString& text, Insertion insertion) {
    const std::optional<FrontmostApp::Identity> app = m_frontmost.identity();
    const bool remote = isRemoteDesktop(app);
    // The application counts as unknown only when no identity is reported and pasting into both
    // selections is enabled.
    const bool unknown = !app && m_bothIntoUnknownApps;
    const bool viaPrimary =
        !remote && m_primary && (unknown || KeySynthesizer::pastesFromPrimary(app));
    if (unknown && m_primary)
        debugLog(
            "[Paste] the desktop does not tell the focused application: Shift+Insert, the text "
            "on the clipboard and the primary selection");

    std::optional<Held> earlierClipboard;
    std::optional<Held> earlierPrimary;
    std::optional<Insertion> earlier;
    // An earlier insertion that is taken over skips its own restore; its snapshots pass to
    // snapshotFor, so the user's original contents still come back at the end.
    if (m_pending) {
        if (m_pending->timer) m_pending->timer->cancel();
        earlierClipboard = std::move(m_pending->clipboard);
        earlierPrimary = std::move(m_pending->primary);
        earlier = std::move(m_pending->insertion);
        m_pending.reset();
    }
    // PRIMARY taken by the earlier paste and not used now goes back now.
    if (earlierPrimary && !viaPrimary && m_primary) putBack(*earlierPrimary, *m_primary);

    Pending pending;
    pending.remote = remote;
    pending.chord =
        viaPrimary ? KeySynthesizer::PasteChord::ShiftInsert : KeySynthesizer::pasteChordFor(app);
    pending.clipboard.snapshot = snapshotFor(m_pasteboard, std::move(earlierClipboard));
    PasteboardGuard::putTransient(text, !remote, m_pasteboard);
    // The change count and read count right after the put are the baselines for putBack and
    // textTaken.
    pending.clipboard.changeCount = m_pasteboard.changeCount();
    pending.clipboard.fetchBase = m_pasteboard.textFetchCount();
    // The keystroke's wait runs from the clipboard's put: reading and taking
    // the primary selection too (a round trip through the desktop to the
    // application that holds it) happens within it, not before it.
    const double putAt = m_clock.now();
    if (viaPrimary) {
        Held primary;
        primary.snapshot = snapshotFor(*m_primary, std::move(earlierPrimary));
        PasteboardGuard::putTransient(text, true, *m_primary);
        primary.changeCount = m_primary->changeCount();
        primary.fetchBase = m_primary->textFetchCount();
        pending.primary = std::move(primary);
    }
    // For example, a local paste waits 0.05 s; if taking PRIMARY used 0.03 s of that, the delay is
    // 0.02 s, and if it used 0.08 s, the delay is 0.
    const double wait = insertion.keystrokeAtOnce ? 0.0
                        : remote                  ? kRemoteKeystrokeDelay
                                                  : kKeystrokeDelay;
    const double delay = std::max(0.0, wait - (m_clock.now() - putAt));
    pending.insertion = std::move(insertion);
    m_pending = std::move(pending);
    schedule(delay, &KeyboardSimulator::keystroke);
    // The earlier insertion is reported over only after the new one is in m_pending, so
    // isInserting stays true for listeners.
    if (earlier) over(*earlier);
}

void KeyboardSimulator::keystroke() {
    if (!m_pending) return;
    // Without a key synthesizer, the step goes straight to keystrokeDone as notPosted.
    if (!m_keys.isAvailable()) {
        keystrokeDone(KeySynthesizer::PasteOutcome::notPosted);
        return;
    }
    // Let go of the hotkey first: a held modifier would change the chord.
    m_pending->step = Step::waitingForModifiers;
    m_pending->modifierPolls = 0;
    waitForModifiers();
}

void KeyboardSimulator::waitForModifiers() {
    if (!m_pending) return;
    if (m_keys.modifiersHeld()) {
        // 0.6 / 0.02 + 0.5 truncates to 30 polls. The +0.5 keeps a result such as 29.999 from
        // losing a poll.
        const int maxPolls = static_cast<int>(kModifierWait / kModifierPoll + 0.5);
        if (m_pending->modifierPolls++ < maxPolls) {
            schedule(kModifierPoll, &KeyboardSimulator::waitForModifiers);
            return;
        }
        debugLog("[Paste] модификаторы всё ещё зажаты по истечении ожидания — вставляем как есть");
    }
    if (m_pending->remote) {
        debugLog("[Paste] удалённый рабочий стол: клавиши не нажимаем, текст оставлен в буфере");
        showRemoteHint();
        keystrokeDone(KeySynthesizer::PasteOutcome::leftOnClipboard);
        return;
    }
    m_pending->desktopPolls = 0;
    waitForDesktop();
}

void KeyboardSimulator::waitForDesktop() {
    if (!m_pending) return;
    // Keys that overtook the desktop's taking of the new selections would
    // paste the old contents, or nothing; its own read shows it has them.
    const int maxPolls = static_cast<int>(kDesktopTakeLimit / kRestorePoll + 0.5);
    // Waits only on a bridged desktop while no read has happened since the put.
    if (m_bridged && m_pasteboard.textFetchCount() == m_pending->clipboard.fetchBase &&
        m_pending->desktopPolls++ < maxPolls) {
        schedule(kRestorePoll, &KeyboardSimulator::waitForDesktop);
        return;
    }
    // The desktop may first ask the user; until it answers, the insertion
    // stays before its keystroke (later texts wait, nothing is restored).
    const quint64 keystroke = ++m_keystrokes;
    m_pending->keystroke = keystroke;
    QPointer<KeyboardSimulator> self(this);
    m_keys.postPasteWhenAllowed(
        m_pending->chord, [self, keystroke](KeySynthesizer::PasteOutcome outcome) {
            if (!self || !self->m_pending || self->m_pending->keystroke != keystroke) return;
            self->keystrokeDone(outcome);
        });
}

void KeyboardSimulator::keystrokeDone(KeySynthesizer::PasteOutcome outcome) {
    // A remote viewer, or a desktop that refuses keys, leaves the text on the clipboard. Nothing
    // is restored, and the next waiting text starts.
    if (m_pending->remote || outcome == KeySynthesizer::PasteOutcome::leftOnClipboard) {
        if (!m_pending->remote)
            debugLog("[Paste] keys not allowed on this desktop — the text stays on the clipboard");
        // The text stays for the user to paste; nothing comes back.
        const Insertion insertion = std::move(m_pending->insertion);
        m_pending.reset();
        over(insertion);
        beginNextWaiting();
        return;
    }
    const bool posted = outcome == KeySynthesizer::PasteOutcome::posted;
    if (m_pending->insertion.keyed) m_pending->insertion.keyed(posted);
    m_pending->step = Step::afterKeystroke;
    // When the chord was not posted, no read is expected, so textTaken is true at once and the
    // restore follows the delay below.
    m_pending->fetchExpected = posted;
    m_pending->pastedAt = m_clock.now();
    // A text waiting behind this one goes as soon as this one is taken.
    schedule(m_waiting.empty() ? kRestoreDelay : 0.0, &KeyboardSimulator::checkRestore);
}

bool KeyboardSimulator::textTaken() {
    // Requires m_pending.
    if (!m_pending->fetchExpected) return true;
    // The application pulls the text when it handles the keystroke; putting
    // the old contents back before that would paste them instead.
    const int clipboardReads = m_pasteboard.textFetchCount() - m_pending->clipboard.fetchBase;
    const bool fetched =
        clipboardReads > (m_bridged ? 1 : 0) ||
        (m_pending->primary && m_primary->textFetchCount() != m_pending->primary->fetchBase);
    const double now = m_clock.now();
    // Without a read, the text counts as taken 1.0 s after the chord. The 1e-9 lets a timer that
    // fires at exactly that moment qualify.
    if (!fetched) return now - m_pending->pastedAt >= kRestoreDeadline - 1e-9;
    if (!m_pending->takenAt) m_pending->takenAt = now;
    // On a bridged desktop, the restore waits a further 0.5 s after the target's first seen read.
    return !m_bridged || now - *m_pending->takenAt >= kHandOverTime - 1e-9;
}

void KeyboardSimulator::checkRestore() {
    if (!m_pending) return;
    if (!textTaken()) {
        schedule(kRestorePoll, &KeyboardSimulator::checkRestore);
        return;
    }
    // The waiting text starts instead of a restore; begin carries the snapshot forward, so the
    // restore happens once, after the last text.
    if (!m_waiting.empty()) {
        beginNextWaiting();
        return;
    }
    restoreNow();
}

void KeyboardSimulator::beginNextWaiting() {
    if (m_waiting.empty()) return;
    Waiting next = std::move(m_waiting.front());
    m_waiting.pop_front();
    begin(next.text, std::move(next.insertion));
}

void KeyboardSimulator::finishPendingRestore() {
    ORMIL_ASSERT_MAIN_THREAD();
    std::deque<Waiting> dropped;
    // Swapping empties the queue first, so any callbacks triggered below see no waiting texts.
    dropped.swap(m_waiting);
    if (m_pending) {
        if (m_pending->timer) m_pending->timer->cancel();
        // A remote insertion has nothing to put back.
        if (m_pending->remote) {
            const Insertion insertion = std::move(m_pending->insertion);
            m_pending.reset();
            over(insertion);
        } else {
            restoreNow();
        }
    }
    // Texts not yet keyed are dropped; their callers hear that they are over.
    for (const Waiting& waiting : dropped)
        if (waiting.insertion.finished) waiting.insertion.finished();
}

void KeyboardSimulator::restoreNow() {
    // m_pending is cleared before putBack and over, so a callback may start a new insertion.
    Pending pending = std::move(*m_pending);
    m_pending.reset();
    putBack(pending.clipboard, m_pasteboard);
    if (pending.primary && m_primary) putBack(*pending.primary, *m_primary);
    over(pending.insertion);
}

void KeyboardSimulator::over(const Insertion& insertion) {
    emit insertionFinished();
    if (insertion.finished) insertion.finished();
}

void KeyboardSimulator::showRemoteHint() {
    // The count is kept in settings across runs; once it reaches 3, no hint is shown.
    const qint64 shown = m_settings.integer(kHintsShownKey);
    if (shown >= kMaxHints) return;
    m_settings.set(kHintsShownKey, shown + 1);
    Notifier* notifier = &m_notifier;
    runOnMainNowOrQueued(
        [notifier] { notifier->notify(L10n::remotePasteTitle(), L10n::remotePasteHint()); });
}
