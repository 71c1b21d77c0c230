/*
 * Builds a RetryQueueService for tests whose transcriber throws by default, so every retry fails
 * until a test assigns its own function to transcribe. makeQueue wires one TranscriptDelivery. Its
 * collaborators save to the given history and clipboard history and append each pasted text to
 * inserted. Sounds, clipboard copy and layout switching do nothing. The queue's transcribed signal
 * reaches deliverRetry over a direct connection, so a successful retry reaches the stores and
 * inserted before the emitting call returns. The object must outlive the queue it made, because
 * the queue's transcriber captures this.
 */
#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

#include "records/ClipboardHistoryService.h"
#include "records/HistoryService.h"
#include "records/RetryQueueService.h"
#include "pipeline/TranscriptDelivery.h"

// A retry queue's surroundings that cannot reach the service: every
// transcription fails (unless a test gives its own), and a text that comes
// back goes through the one delivery into the history and the clipboard
// history, its insertion kept.
class OfflineDelivery {
public:
    std::unique_ptr<RetryQueueService> makeQueue(const QString& storage, HistoryService& history,
                                                 ClipboardHistoryService& clipboard,
                                                 AppState& appState, OverlayControl& overlay,
                                                 Clock& clock) {
        TranscriptDelivery::Collaborators c;
        c.appState = &appState;
        c.overlay = &overlay;
        c.postProcess = [](const QString& text) { return std::optional(text); };
        c.isProcessTrusted = [] { return true; };
        // Tests read inserted to see what a successful retry would have typed.
        c.insertTextViaPasteboard = [this](const QString& text) { inserted << text; };
        c.copyToClipboard = [](const QString&) {};
        c.switchToMatchingLayout = [](const QString&) {};
        // The history and clipboard services are captured by reference, so both must outlive the
        // delivery.
        c.saveTranscription = [&history](const QString& t, const QString& language, double d) {
            history.saveTranscription(t, language, d);
        };
        c.addClipboardTranscription = [&clipboard](const QString& t) {
            clipboard.addTranscription(t);
        };
        c.playSuccessSound = [] {};
        c.playErrorSound = [] {};
        // A second call replaces the earlier delivery, which ends the earlier queue's connection
        // with it.
        m_delivery = std::make_unique<TranscriptDelivery>(std::move(c));
        auto queue = std::make_unique<RetryQueueService>(
            storage, RetryQueueService::Dependencies{
                         [this](const QByteArray& audio, const QString& language,
                                const QString& provider, const QString& toneStyle,
                                const QString& format) {
                             return transcribe(audio, language, provider, toneStyle, format);
                         },
                         [] {}, appState, overlay, clock});
        // A direct connection keeps delivery synchronous with the retry, so no event loop has to
        // run before checking the stores.
        QObject::connect(queue.get(), &RetryQueueService::transcribed, m_delivery.get(),
                         &TranscriptDelivery::deliverRetry, Qt::DirectConnection);
        return queue;
    }

    // The queue's lambda calls this member each time, so a function assigned after makeQueue still
    // takes effect.
    std::function<QString(const QByteArray&, const QString&, const QString&, const QString&,
                          const QString&)>
        transcribe = [](const QByteArray&, const QString&, const QString&, const QString&,
                        const QString&) -> QString { throw std::runtime_error("offline"); };
    QStringList inserted;

private:
    std::unique_ptr<TranscriptDelivery> m_delivery;
};
