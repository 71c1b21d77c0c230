/*
 * Builds the process-wide objects a dictation passes through, each once on first use, and connects
 * them. The hotkeys' start, stop and cancel requests drive the recorder. Each finished recording
 * goes, with one shared set of dispatch services, to DictationDispatch::start. Its transcript
 * reaches the user through a single TranscriptDelivery, which also delivers the retry queue's
 * transcripts. The delivery, the retry queue and the recorder are function-local statics built by
 * lambdas and held by pointers that nothing here deletes, so whichever caller comes first decides
 * when each one exists. setUpHotkeys gives the hotkeys their collaborators and connections before
 * setup starts them.
 */
#include "app/DictationWiring.h"

#include <QCoreApplication>

#include "app/AppDelegate.h"
#include "app/AppWindows.h"
#include "audio/AacEncoder.h"
#include "audio/OggOpus.h"
#include "core/AppState.h"
#include "core/L10n.h"
#include "core/OverlayControl.h"
#include "pipeline/AudioDuckingService.h"
#include "pipeline/AudioRecorderService.h"
#include "pipeline/BuiltinTonePromptStore.h"
#include "pipeline/DictationDispatch.h"
#include "pipeline/HotkeyService.h"
#include "pipeline/InputSourceService.h"
#include "pipeline/KeyboardSimulator.h"
#include "pipeline/SoundService.h"
#include "pipeline/TextPostProcessor.h"
#include "platform/Clock.h"
#include "platform/FrontmostApp.h"
#include "platform/InputAccess.h"
#include "platform/MicrophoneAccess.h"
#include "platform/Notifier.h"
#include "platform/Pasteboard.h"
#include "platform/PrivateFiles.h"
#include "platform/SettingsStore.h"
#include "platform/pulse/PulseAudioCapture.h"
#include "records/ClipboardHistoryService.h"
#include "records/HistoryService.h"
#include "records/RetryQueueService.h"
#include "pipeline/TranscriptDelivery.h"
#include "service/ErrorReportService.h"
#include "service/TranscriptionService.h"

namespace Wiring {

namespace {

// The user's dictionary and voice snippets, as the history store keeps them.
class HistoryReplacements : public TextReplacements {
public:
    // The store's shared instance is looked up at each call, so the replacements follow whatever
    // dictionary and snippets it holds at that moment.
    QString applyDictionary(const QString& text) const override {
        return HistoryService::shared().applyDictionary(text);
    }
    QString applySnippets(const QString& text) const override {
        return HistoryService::shared().applySnippets(text);
    }
};

// The one way a transcript reaches the user, for a dictation and for a
// retry of a failed one.
TranscriptDelivery& transcriptDelivery() {
    // Built on the first call, either from a dispatch's deliver callback or from retryQueue's
    // connection. Function-local static initialisation makes that first construction thread-safe,
    // and the object is never deleted here, so a late caller still finds it.
    static TranscriptDelivery* delivery = [] {
        TranscriptDelivery::Collaborators c;
        c.appState = &AppState::shared();
        c.overlay = &OverlayControl::forwarding();
        c.postProcess = [](const QString& text) {
            return TextPostProcessor::shared().process(text);
        };
        c.isProcessTrusted = [] { return InputAccess::shared().isTrusted(); };
        // The same paste the hotkeys use (Wiring::insertTextViaPasteboard), so dictations, retries
        // and hotkey pastes all insert text the same way.
        c.insertTextViaPasteboard = insertTextViaPasteboard;
        c.copyToClipboard = [](const QString& text) { Pasteboard::shared().setString(text); };
        c.switchToMatchingLayout = [](const QString& text) {
            InputSourceService::shared().switchToMatchingLayout(text);
        };
        c.saveTranscription = [](const QString& text, const QString& language, double duration) {
            HistoryService::shared().saveTranscription(text, language, duration);
        };
        c.addClipboardTranscription = [](const QString& text) {
            ClipboardHistoryService::shared().addTranscription(text);
        };
        c.playSuccessSound = [] { SoundService::shared().playSuccessSound(); };
        c.playErrorSound = [] { SoundService::shared().playErrorSound(); };
        return new TranscriptDelivery(std::move(c));
    }();
    return *delivery;
}

}  // namespace

RetryQueueService& retryQueue() {
    // Made on the first call, which can come from a failed dispatch saving a recording. The saved
    // entry carries no translation target, so a retry passes std::nullopt and is transcribed
    // without translation.
    static RetryQueueService* queue = [] {
        auto* q = new RetryQueueService(
            RetryQueueService::defaultStorageDir(),
            RetryQueueService::Dependencies{
                [](const QByteArray& audio, const QString& language, const QString& provider,
                   const QString& toneStyle, const QString& format) {
                    // TranscriptionError's what() is its user-facing description.
                    return TranscriptionService::shared().transcribe(
                        audio, language, provider, toneStyle, format, std::nullopt);
                },
                [] { SoundService::shared().playErrorSound(); }, AppState::shared(),
                OverlayControl::forwarding(), Clock::system()});
        // Calling transcriptDelivery() here makes the delivery exist before any retry. Because the
        // connection is direct, deliverRetry runs within the emit, on whatever thread the queue
        // emits transcribed from, instead of being queued.
        QObject::connect(q, &RetryQueueService::transcribed, &transcriptDelivery(),
                         &TranscriptDelivery::deliverRetry, Qt::DirectConnection);
        // Once registered, code that reaches the queue through RetryQueueService finds this
        // instance. Before the first retryQueue() call, sharedIfMade has nothing to return.
        RetryQueueService::setShared(q);
        return q;
    }();
    return *queue;
}

namespace {

// What the dispatch of a finished recording uses.
std::shared_ptr<const DictationDispatch::Services> dispatchServices() {
    // A new object on each call. wiredRecorder calls this once and captures the result, so every
    // dispatch shares the same const set.
    auto d = std::make_shared<DictationDispatch::Services>();
    d->context = QCoreApplication::instance();
    d->appState = &AppState::shared();
    d->overlay = &OverlayControl::forwarding();
    d->sounds = &SoundService::shared();
    d->notifier = &Notifier::shared();
    d->settings = &SettingsStore::shared();
    d->finishStreaming = [](const QString& toneStyle, const QString& language) {
        return TranscriptionService::shared().finishStreaming(toneStyle, language);
    };
    d->transcribe = [](const QByteArray& audioData, const QString& language,
                       const QString& provider, const QString& toneStyle, const QString& format,
                       const std::optional<QString>& translateTo) {
        return TranscriptionService::shared().transcribe(audioData, language, provider, toneStyle,
                                                         format, translateTo);
    };
    d->encodeOpus = [](const QString& wavPath, int bitrate) {
        return OggOpus::encode(wavPath, bitrate);
    };
    d->encodeAAC = [](const QString& wavPath, const QString& m4aPath) {
        return AacEncoder::encode(wavPath, m4aPath);
    };
    // Asked again for each dispatch. The tone therefore follows the settings and the frontmost
    // application at that time, not at wiring time.
    d->resolveTone = [] {
        return resolveEffectiveDictationTone(SettingsStore::shared(), FrontmostApp::shared());
    };
    d->saveFailedTranscription = [](const QByteArray& audio, const QString& format,
                                    const QString& language, const QString& provider,
                                    const QString& tone, double duration, const QString& error,
                                    const QString& recording) {
        // Goes through retryQueue(), which builds and registers the queue if this failure is the
        // first use.
        retryQueue().save(audio, format, language, provider, tone, duration, error, recording);
    };
    d->reportError = [](const QString& category, const QString& code, const QString& message,
                        const QJsonObject& context) {
        ErrorReportService::shared().report(category, code, message, context);
    };
    // A dictation's transcript ends in the same delivery as a retried one, through
    // deliverDictation instead of deliverRetry.
    d->deliver = [](const QString& text, const QString& language, double duration) {
        transcriptDelivery().deliverDictation(text, language, duration);
    };
    // The filled set is checked once, when the recorder is built, not on each dispatch.
    DictationDispatch::check(*d);
    return d;
}

// The recorder; its finished recordings go to the dispatch.
AudioRecorderService& wiredRecorder() {
    // First built from setUpHotkeys. Its dispatch callback captures the services made at that
    // moment, and it keeps them for the rest of the run.
    static AudioRecorderService* service = [] {
        AudioRecorderService::Collaborators c;
        c.clock = &Clock::system();
        c.appState = &AppState::shared();
        c.overlay = &OverlayControl::forwarding();
        c.sounds = &SoundService::shared();
        c.notifier = &Notifier::shared();
        c.settings = &SettingsStore::shared();
        c.makeRecorder = PulseAudioCapture::factory();
        // The microphone's authorization status is handed over as its integer value.
        c.microphoneStatus = [] { return int(MicrophoneAccess::shared().authorizationStatus()); };
        c.recordingDirectory = [] { return PrivateFiles::temporaryDirectory(); };
        c.warmUpConnection = [] {
            TranscriptionService::shared().warmUpConnection();
            InputSourceService::shared().prepareForDictation();
        };
        c.beginStreaming = [] { TranscriptionService::shared().beginStreaming(); };
        c.streamWindow = [](const QByteArray& wav, int index, const QString& language,
                            const QString& provider, const std::optional<QString>& translateTo,
                            bool normalize) {
            TranscriptionService::shared().streamWindow(wav, index, language, provider,
                                                        translateTo, normalize);
        };
        // Each finished recording is moved into the dispatch together with the shared services, so
        // no recording's data is shared with another.
        c.dispatch = [services = dispatchServices()](FinishedRecording recording) {
            DictationDispatch::start(services, std::move(recording));
        };
        return new AudioRecorderService(std::move(c));
    }();
    return *service;
}

}  // namespace

// Order matters here. The recorder is built and connected first, then the collaborators are set,
// the sounds prepared and the recorder's own endings connected. Only then does setup start the
// hotkeys, with everything they call already in place.
void setUpHotkeys() {
    HotkeyService& hotkeys = HotkeyService::shared();
    AudioRecorderService& recorder = wiredRecorder();
    // The hotkeys emit these from their start and stop sequences, already
    // queued behind the key's event: the recorder acts within the emit.
    QObject::connect(&hotkeys, &HotkeyService::recordingStartRequested, &recorder,
                     &AudioRecorderService::startRecording, Qt::DirectConnection);
    // Direct, like the start request: the recorder stops within the emit.
    QObject::connect(&hotkeys, &HotkeyService::recordingStopRequested, &recorder,
                     &AudioRecorderService::stopRecording, Qt::DirectConnection);
    // A cancel also acts within the emit.
    QObject::connect(&hotkeys, &HotkeyService::recordingCancelRequested, &recorder,
                     &AudioRecorderService::cancelRecording, Qt::DirectConnection);
    // A new user's launch makes no history store, yet the dictionary is
    // applied to the text between key-up and paste: the store is opened
    // while the recording runs (after its start), not after the key is let go.
    QObject::connect(
        &hotkeys, &HotkeyService::recordingStartRequested, &recorder,
        [] { HistoryService::shared().isStoreLoaded(); }, Qt::QueuedConnection);
    HotkeyService::Collaborators c;
    c.duck = [] { AudioDuckingService::shared().duck(); };
    c.unduck = [] { AudioDuckingService::shared().unduck(); };
    c.soundEnabled = [] { return SoundService::shared().isEnabled(); };
    // Converts each HotkeyService tone into a frequency and duration pair, in the same order. An
    // empty tone list plays an empty sequence.
    c.playSequence = [](const std::vector<HotkeyService::Tone>& tones) {
        SoundService::ToneSequence sequence;
        for (const auto& tone : tones) sequence.emplace_back(tone.frequency, tone.duration);
        SoundService::shared().playSequence(sequence);
    };
    c.insertTextViaPasteboard = insertTextViaPasteboard;
    // AppDelegate::shared() may be null (it is checked); then the menu rebuild is skipped.
    c.rebuildMenu = [] {
        if (AppDelegate* delegate = AppDelegate::shared()) delegate->rebuildMenu();
    };
    c.openEditorWindow = [] {
        // With no registered WindowOpener, the editor request is dropped.
        if (WindowOpener* windows = WindowOpener::shared()) windows->openEditorWindow();
    };
    hotkeys.setCollaborators(std::move(c));
    // The start tone must sound at the press, the first one too.
    SoundService::shared().prepare();
    // At the cap, or when it breaks off, the recorder ends the recording
    // alone; the hotkeys must give the volume back and let the next press
    // start a new one.
    QObject::connect(&recorder, &AudioRecorderService::recordingEndedByRecorder, &hotkeys,
                     &HotkeyService::recordingEndedByRecorder);
    // Called last, after every collaborator and connection above.
    hotkeys.setup();
}

void insertTextViaPasteboard(const QString& text) {
    // Every paste in this file ends in the keyboard simulator's shared instance.
    KeyboardSimulator::shared().insertTextViaPasteboard(text);
}

void installTextReplacements() {
    // Never freed: a dispatch still running at exit may read it.
    static auto* replacements = new HistoryReplacements;
    // The post-processor is given a pointer to the static, which lives for the rest of the
    // process.
    TextPostProcessor::setSharedReplacements(replacements);
}

void notifyHotkeysNeedTheDesktop() {
    Notifier::shared().notify(L10n::desktopHotkeysMissingTitle(),
                              L10n::desktopHotkeysMissingText());
}

// The dictation shortcut is always listed. Translation and paste-last are listed only when their
// key code is 0 or more, so the list holds one to three entries. For example, a translate code of
// -1 and a paste-last code of 35 give two entries: dictation and paste-last.
QList<GlobalShortcutsPortal::Shortcut> desktopShortcuts() {
    HotkeyService& h = HotkeyService::shared();
    QList<GlobalShortcutsPortal::Shortcut> list;
    list.append({QStringLiteral("dictation"), QStringLiteral("Hold to dictate"),
                 h.currentKeyCode(), h.currentModifiers(), h.currentIsModifierOnly()});
    // A negative translate key code leaves this entry out.
    if (h.translateKeyCode() >= 0)
        list.append({QStringLiteral("translation"),
                     QStringLiteral("Hold to dictate and translate"), h.translateKeyCode(),
                     h.translateModifiers(), h.translateIsModifierOnly()});
    // The same rule applies to the paste-last key.
    if (h.pasteLastKeyCode() >= 0)
        list.append({QStringLiteral("paste-last"), QStringLiteral("Paste the last transcription"),
                     h.pasteLastKeyCode(), h.pasteLastModifiers(), h.pasteLastIsModifierOnly()});
    return list;
}

}  // namespace Wiring
