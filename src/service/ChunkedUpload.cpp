/*
 * Runs `m_count` numbered sends on the thread pool, with at most `m_inFlight` in progress at once,
 * and returns each one's text at its own index. `run()` starts the first sends, then waits on the
 * shared `State` for each finished index and starts the next one while nothing has failed. After a
 * failure it cancels the rest through the shared token, waits for every running send to report,
 * and rethrows the first exception.
 */
#include "service/ChunkedUpload.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>

#include "platform/DebugLog.h"
#include "platform/Threading.h"
#include "service/HttpClient.h"

// Shared with the pool's tasks, which may still be unwinding when run()
// returns.
struct ChunkedUpload::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<int> finished;
    std::vector<std::optional<QString>> texts;
    std::exception_ptr failure;
    std::shared_ptr<HttpCancelToken> cancel = std::make_shared<HttpCancelToken>();
};

ChunkedUpload::ChunkedUpload(int count, int inFlight, SendWindow send)
    : m_count(count), m_inFlight(inFlight), m_send(std::move(send)) {}

// The task copies the send function and holds its own reference to `State`, so it can still write
// there after `run()` has returned; it records the text and any exception under the mutex before
// waking `run()`.
void ChunkedUpload::launch(const std::shared_ptr<State>& state, int index) {
    runAsync([state, index, send = m_send] {
        std::optional<QString> text;
        std::exception_ptr error;
        try {
            text = send(index, state->cancel);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(state->mutex);
        state->texts[size_t(index)] = std::move(text);
        // Only the first exception is kept; later failures are dropped.
        if (error && !state->failure) state->failure = error;
        state->finished.push_back(index);
        state->changed.notify_all();
    });
}

std::vector<QString> ChunkedUpload::run() {
    auto state = std::make_shared<State>();
    // A negative count gives no slots and starts nothing, so `run()` returns an empty vector.
    state->texts.resize(size_t(std::max(m_count, 0)));
    int running = 0;
    int next = 0;
    {
        std::unique_lock lock(state->mutex);
        // Starts min(count, inFlight) sends: count 10 with inFlight 3 starts indices 0 to 2; an
        // inFlight of 0 or less starts none and returns count empty strings.
        for (; next < std::min(m_count, m_inFlight); ++next, ++running) launch(state, next);
        while (running > 0) {
            state->changed.wait(lock, [&] { return !state->finished.empty(); });
            state->finished.pop_front();
            --running;
            if (state->failure) {
                // The first failure fails the call; the rest are cancelled
                // and awaited before it is thrown.
                if (!state->cancel->isCancelled())
                    debugLog(QStringLiteral(
                        "[Transcription] A window failed: the other windows are cancelled"));
                state->cancel->cancel();
            } else if (next < m_count) {
                // Each finished send makes room for exactly one more: with count 10 and inFlight
                // 3, index 3 starts when the first of 0 to 2 finishes.
                launch(state, next++);
                ++running;
            }
        }
    }
    // Every launched send has reported by now, so no task still writes `texts` when they are read.
    if (state->failure) std::rethrow_exception(state->failure);
    std::vector<QString> texts;
    texts.reserve(state->texts.size());
    // Results come out in index order, not completion order; a send that returned no text gives an
    // empty string.
    for (auto& text : state->texts) texts.push_back(text.value_or(QString()));
    return texts;
}
