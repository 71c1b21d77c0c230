/*
 * Implements the real clock: steady monotonic seconds, the local wall clock, QTimer-backed timers
 * owned by their context, and sleeps that a stop token can end early. Each scheduled timer is
 * wrapped in a QtClockTimer handle. A single-shot timer deletes itself once it fires, after which
 * the handle's QPointer reads null, so cancel() does nothing and isActive() gives false.
 */
#include "platform/Clock.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
class QtClockTimer : public ClockTimer {
public:
    explicit QtClockTimer(QTimer* t) : m_timer(t) {}
    ~QtClockTimer() override = default;
    void cancel() override {
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
            m_timer = nullptr;
        }
    }
    bool isActive() const override { return m_timer && m_timer->isActive(); }

private:
    QPointer<QTimer> m_timer;
};
}  // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QDateTime SystemClock::currentDateTime() const { return QDateTime::currentDateTime(); }

ClockTimerPtr SystemClock::scheduleTimer(double seconds, QObject* context, std::function<void()> fn,
                                              bool repeating) {
    auto* timer = new QTimer(context);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    // Negative delays clamp to zero, and the +0.5 rounds to the nearest millisecond: 0.25 s
    // becomes 250.5, which truncates to 250 ms.
    timer->setInterval(static_cast<int>(std::max(0.0, seconds) * 1000.0 + 0.5));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeating, fn = std::move(fn)] {
        // Deferred deletion lets fn run first; the timer goes once control returns to the event
        // loop.
        if (!repeating) timer->deleteLater();
        fn();
    });
    timer->start();
    return std::make_shared<QtClockTimer>(timer);
}

void SystemClock::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool SystemClock::sleep(double seconds, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    // The predicate is always false, so only the timeout or a stop request ends the wait, never a
    // spurious wakeup.
    woken.wait_for(lock, stop, std::chrono::duration<double>(std::max(seconds, 0.0)),
                   [] { return false; });
    return !stop.stop_requested();
}
