#include "platform/Threading.h"

#include <QDeadlineTimer>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <vector>

#include "platform/DebugLog.h"

bool isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void assertMainThread(const char* where) {
    if (!QCoreApplication::instance() || isMainThread()) return;
    qFatal("%s called off the main thread", where);
}

void runOnMain(std::function<void()> fn) {
    if (!fn) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void runOnMain(QObject* context, std::function<void()> fn) {
    runOnMain(QPointer<QObject>(context), std::move(fn));
}

void runOnMain(const QPointer<QObject>& context, std::function<void()> fn) {
    if (!context || !fn) return;
    runOnMain([guard = context, fn = std::move(fn)] {
        if (guard) fn();
    });
}

void runOnMainNowOrQueued(std::function<void()> fn) {
    if (isMainThread() || !QCoreApplication::instance()) {
        fn();
        return;
    }
    runOnMain(std::move(fn));
}

namespace {
// Never destroyed: tasks may still be queued when the process ends.
QThreadPool* asyncPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(std::max(16, QThread::idealThreadCount() * 4));
        return p;
    }();
    return pool;
}

std::atomic<bool> g_quitting{false};
// Set once the pool and the queues were stopped: later work runs at once.
std::atomic<bool> g_workersStopped{false};

// Every serial queue alive; never destroyed, as queues of objects that
// live to the end of the process unregister while it ends.
std::mutex& queuesMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::vector<SerialQueue*>& liveQueues() {
    static auto* queues = new std::vector<SerialQueue*>;
    return *queues;
}

void runLogged(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[Async] A background task failed: ") +
                 QString::fromUtf8(e.what()));
    } catch (...) {
        debugLog(QStringLiteral("[Async] A background task failed"));
    }
}

bool workersIdle() {
    if (!asyncPool()->waitForDone(0)) return false;
    std::lock_guard lock(queuesMutex());
    return std::all_of(liveQueues().begin(), liveQueues().end(),
                       [](SerialQueue* q) { return q->idle(); });
}

// What workers handed to the main thread: the calls queued with runOnMain
// and queued signals, no input, timers or other events.
void runMainThreadSteps() {
    if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Runs the main-thread steps of the work until no worker is busy (and
// nothing they handed over waits), or until the deadline.
bool serveUntilIdle(const QDeadlineTimer& deadline) {
    for (;;) {
        runMainThreadSteps();
        if (workersIdle()) {
            // A worker may have handed over a step just before it ended,
            // and that step may start more work.
            runMainThreadSteps();
            if (workersIdle()) return true;
        }
        if (deadline.hasExpired()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

void runAsync(std::function<void()> fn) {
    if (!fn) return;
    if (g_workersStopped.load()) {
        runLogged(fn);
        return;
    }
    // An exception left to the pool would end the whole process.
    asyncPool()->start([fn = std::move(fn)] { runLogged(fn); });
}

bool waitForAsyncWork(int timeoutMs) {
    return asyncPool()->waitForDone(timeoutMs);
}

namespace BackgroundWork {

bool finish(int graceMs, int cancelledMs, const std::function<void()>& cancel) {
    g_quitting.store(true);
    bool ended = serveUntilIdle(QDeadlineTimer(graceMs));
    if (!ended) {
        if (cancel) cancel();
        ended = serveUntilIdle(QDeadlineTimer(cancelledMs));
    }
    if (!ended) return false;
    g_workersStopped.store(true);
    {
        // Each has run all its jobs: the stop only ends its thread, and no
        // queue is made or destroyed meanwhile.
        std::lock_guard lock(queuesMutex());
        for (SerialQueue* q : liveQueues()) q->stop();
    }
    asyncPool()->waitForDone(-1);
    return true;
}

void beginQuit() {
    g_quitting.store(true);
}

bool quitting() {
    return g_quitting.load();
}

}  // namespace BackgroundWork

SerialQueue::SerialQueue(QString label) : m_label(std::move(label)) {
    {
        std::lock_guard lock(queuesMutex());
        liveQueues().push_back(this);
    }
    if (g_workersStopped.load()) {
        m_stop = m_ended = true;
        return;
    }
    m_thread = std::thread([this] { loop(); });
    m_threadId = m_thread.get_id();
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(queuesMutex());
        std::erase(liveQueues(), this);
    }
    stop();
}

void SerialQueue::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    std::lock_guard join(m_joinMutex);
    if (m_thread.joinable() && std::this_thread::get_id() != m_threadId) m_thread.join();
}

bool SerialQueue::idle() {
    std::lock_guard lock(m_mutex);
    return m_jobs.empty() && !m_running;
}

void SerialQueue::async(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_ended) {
            m_jobs.push_back(std::move(job));
            m_cv.notify_one();
            return;
        }
    }
    std::lock_guard one(m_afterStop);
    job();
}

void SerialQueue::sync(std::function<void()> job) {
    if (std::this_thread::get_id() == m_threadId) {
        job();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    async([&] {
        job();
        std::lock_guard l(doneMutex);
        done = true;
        doneCv.notify_all();
    });
    std::unique_lock l(doneMutex);
    doneCv.wait(l, [&] { return done; });
}

void SerialQueue::drain() {
    sync([] {});
}

void SerialQueue::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_running = false;
            m_cv.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                m_ended = true;
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running = true;
        }
        job();
    }
}
