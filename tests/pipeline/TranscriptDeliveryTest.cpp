/*
 * Checks how TranscriptDelivery hands a finished transcript to its collaborators, for a fresh
 * dictation and for a retry. collaborators() wires fakes that append a readable step to a Trace in
 * call order. postProcess either returns the text with a space appended or nullopt, meaning
 * nothing is left to deliver, and isProcessTrusted stands for the key rights that allow pasting.
 * Each case marks the app as processing, delivers "hi" in "de" with 2.5 s, then compares the
 * steps, the overlay states, the processing flag and whether an error was recorded.
 */
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/OverlayControl.h"
#include "fakes/FakeOverlay.h"
#include "platform/SettingsStore.h"
#include "pipeline/TranscriptDelivery.h"

namespace {

// What a delivery did, step by step, in order.
struct Trace {
    QStringList steps;
};

// The callbacks capture t by reference, so the Trace must outlive the delivery built from them.
// trusted and leavesText are captured by value.
TranscriptDelivery::Collaborators collaborators(Trace& t, AppState& state, FakeOverlay& overlay,
                                                bool trusted, bool leavesText) {
    TranscriptDelivery::Collaborators c;
    c.appState = &state;
    c.overlay = &overlay;
    c.postProcess = [leavesText](const QString& text) -> std::optional<QString> {
        if (!leavesText) return std::nullopt;
        // Post-processing turns "hi" into "hi ", which is the text every later step receives. That
        // is why the history step reads "hi  de 2.5" with two spaces.
        return text + " ";
    };
    c.isProcessTrusted = [trusted] { return trusted; };
    c.insertTextViaPasteboard = [&t](const QString& s) { t.steps << "insert " + s; };
    c.copyToClipboard = [&t](const QString& s) { t.steps << "clipboard " + s; };
    c.switchToMatchingLayout = [&t](const QString& s) { t.steps << "layout " + s; };
    c.saveTranscription = [&t](const QString& s, const QString& language, double duration) {
        t.steps << QStringLiteral("history %1 %2 %3").arg(s, language).arg(duration);
    };
    c.addClipboardTranscription = [&t](const QString& s) { t.steps << "clipboard history " + s; };
    c.playSuccessSound = [&t] { t.steps << "success sound"; };
    c.playErrorSound = [&t] { t.steps << "error sound"; };
    return c;
}

}  // namespace

// The dictation and a retry share every step; they differ only where their
// options say: the processing state, the layout, and a text that cannot be
// pasted.
TEST(TranscriptDelivery, DictationAndRetryDifferOnlyByTheirOptions) {
    struct Case {
        const char* name;
        bool retry;
        bool trusted;
        bool leavesText;
        QStringList steps;
        std::vector<OverlayState> overlay;
        bool processingAfter;
        bool permissionError;
    };
    // Only a dictation switches the layout and clears processing. Without key rights, a dictation
    // goes to the clipboard with an error sound, the error overlay and a recorded error, while a
    // retry skips pasting but still saves and plays success. With nothing left, a dictation shows
    // idle and a retry touches nothing.
    const Case cases[] = {
        {"dictation pasted",
         false,
         true,
         true,
         {"insert hi ", "layout hi ", "history hi  de 2.5", "clipboard history hi ",
          "success sound"},
         {OverlayState::success},
         false,
         false},
        {"dictation without key rights waits on the clipboard",
         false,
         false,
         true,
         {"clipboard hi ", "layout hi ", "history hi  de 2.5", "clipboard history hi ",
          "error sound"},
         {OverlayState::error},
         false,
         true},
        {"dictation with nothing left goes idle",
         false,
         true,
         false,
         {},
         {OverlayState::idle},
         false,
         false},
        {"retry pasted",
         true,
         true,
         true,
         {"insert hi ", "history hi  de 2.5", "clipboard history hi ", "success sound"},
         {OverlayState::success},
         true,
         false},
        {"retry without key rights is kept but not pasted",
         true,
         false,
         true,
         {"history hi  de 2.5", "clipboard history hi ", "success sound"},
         {OverlayState::success},
         true,
         true},
        {"retry with nothing left does nothing", true, true, false, {}, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore settings;
        AppState state{settings, [](const QString&) { return TokenReadResult{}; }};
        FakeOverlay overlay;
        Trace trace;
        TranscriptDelivery delivery(collaborators(trace, state, overlay, c.trusted, c.leavesText));
        // A dictation is being processed (for a retry: the one running meanwhile).
        state.setIsProcessing(true);
        if (c.retry)
            delivery.deliverRetry("hi", "de", 2.5);
        else
            delivery.deliverDictation("hi", "de", 2.5);
        EXPECT_EQ(trace.steps, c.steps);
        EXPECT_EQ(overlay.states, c.overlay);
        EXPECT_EQ(state.isProcessing(), c.processingAfter);
        EXPECT_EQ(state.lastError().has_value(), c.permissionError);
        // The remembered text is the post-processed one, and it is checked only when postProcess
        // returned text.
        if (c.leavesText) {
            EXPECT_EQ(state.lastTranscribedText(), "hi ");
        }
    }
}
