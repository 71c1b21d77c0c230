/*
 * Checks the threading helpers and the fake clock. SerialQueue must run jobs in order, one at a
 * time, and run them on the caller once stopped. runOnMain and the context form of runAsync must
 * deliver on the main thread later, and skip a context that is gone or null. Thrown or empty tasks
 * must not stop the pool. Several tests hold a pool task on a Gate, then call waitForAsyncWork and
 * processEvents so that any queued main-thread delivery has run before they check it did not
 * happen.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <memory>
#include <vector>

#include "fakes/FakeClock.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Threading.h"
#include "support/TestSupport.h"

TEST(SerialQueue, RunsJobsInOrderOneAtATime) {
    SerialQueue q("test.serial");
    std::vector<int> order;
    std::atomic<int> running{0}, maxRunning{0};
    for (int i = 0; i < 50; ++i)
        q.async([&, i] {
            // running counts the jobs inside their bodies at the same moment; if the queue ever
            // overlapped two, maxRunning would reach 2.
            int r = ++running;
            maxRunning = std::max(maxRunning.load(), r);
            order.push_back(i);
            --running;
        });
    // order is a plain vector written on the queue's thread, so the checks below rely on drain
    // returning only after all 50 jobs finished.
    q.drain();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(maxRunning.load(), 1);
}

// A stopped queue has run what it was given and its thread is gone: a job
// given later (a store written at the very end) still runs, at once on the
// thread that gives it, and sync() and drain() never wait for a thread that
// is no more.
TEST(SerialQueue, AfterItsStopLaterJobsRunAtOnceOnTheCaller) {
    SerialQueue q("test.stopped");
    std::vector<int> order;
    for (int i = 0; i < 20; ++i) q.async([&, i] { order.push_back(i); });
    // The 20 jobs queued before stop are expected to have run by the time it returns, which the
    // next two checks assert.
    q.stop();
    ASSERT_EQ(order.size(), 20u);
    EXPECT_TRUE(q.idle());

    std::optional<std::thread::id> ranOn;
    q.async([&] { ranOn = std::this_thread::get_id(); });
    // The job must already have run by the time async returns, and on this thread, since no queue
    // thread is left.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    q.sync([&] { order.push_back(20); });
    q.drain();
    EXPECT_EQ(order.back(), 20);
}

// A worker's long wait (the start-up wait of the tone prompts' translation)
// ends when the quit asks it to stop, rather than holding up the quit.
TEST(SystemClock, ASleepEndsWhenStopIsRequested) {
    std::stop_source stop;
    std::optional<bool> sleptWhole;
    // sleep returns true only when it slept the whole span. Whether the stop is requested before
    // or during the hour-long sleep, the result must be false.
    std::thread sleeper([&] { sleptWhole = Clock::system().sleep(3600, stop.get_token()); });
    stop.request_stop();
    sleeper.join();
    EXPECT_EQ(sleptWhole, false);
    // A token from a fresh source is never stopped, so a 1 ms sleep runs to its end and returns
    // true.
    EXPECT_TRUE(Clock::system().sleep(0.001, std::stop_source().get_token()));
}

TEST(RunOnMain, DeliversFromWorkersAfterTheCallerReturnsAndSkipsDeadContexts) {
    std::atomic<int> hits{0};
    auto* context = new QObject();
    bool ranInline = false;
    // Called on the main thread, yet the job must wait for the event loop rather than run inside
    // this call.
    runOnMain([&] { ranInline = true; });
    EXPECT_FALSE(ranInline);
    runAsync([&, context] {
        runOnMain(context, [&] { ++hits; });
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return hits == 1; }));
    auto* gone = new QObject();
    // gone is deleted before any events are processed, so this job must be skipped: hits stays 1,
    // not 101.
    runOnMain(gone, [&] { hits += 100; });
    delete gone;
    testsupport::processEvents(20);
    EXPECT_TRUE(ranInline);
    EXPECT_EQ(hits.load(), 1);
    delete context;
}

// A task held on the pool until the test lets it go.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    // The predicate covers a release that comes before the wait, and any spurious wakeup.
    void wait() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return open; });
    }
    // open is set under the lock and the waiters are woken after it is released; notify_all lets
    // every waiting task through.
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        cv.notify_all();
    }
};

TEST(RunAsyncWithContext, WorkRunsOnThePoolAndItsResultComesBackOnTheMainThread) {
    QObject context;
    // Starts true, so the later EXPECT_FALSE passes only if the work itself ran off the main
    // thread.
    std::atomic<bool> workOnMain{true};
    std::optional<QString> got;
    bool doneOnMain = false;
    runAsync(
        &context,
        [&] {
            workOnMain = isMainThread();
            return QStringLiteral("result");
        },
        [&](QString result) {
            got = result;
            doneOnMain = isMainThread();
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, "result");
    EXPECT_FALSE(workOnMain.load());
    EXPECT_TRUE(doneOnMain);

    // Work without a result: onDone takes no argument.
    bool plainDone = false;
    runAsync(&context, [] {}, [&] { plainDone = isMainThread(); });
    EXPECT_TRUE(testsupport::waitUntil([&] { return plainDone; }));
}

TEST(RunAsyncWithContext, ResultIsDroppedWhenTheContextIsDestroyedFirst) {
    // Shared so the pool task owns the gate even after this scope moves on.
    auto gate = std::make_shared<Gate>();
    auto* context = new QObject();
    std::atomic<bool> workRan{false};
    bool delivered = false;
    runAsync(
        context,
        [gate, &workRan] {
            gate->wait();
            workRan = true;
            return 7;
        },
        [&](int) { delivered = true; });
    // The context dies while the work is still held on the gate, before any result exists to
    // deliver.
    delete context;
    gate->release();
    // Once the pool is idle, processing events lets any queued delivery run, so delivered staying
    // false shows the result was dropped.
    ASSERT_TRUE(waitForAsyncWork(20000));
    testsupport::processEvents(20);
    EXPECT_TRUE(workRan.load());
    EXPECT_FALSE(delivered);

    // No context at all: nothing to deliver to.
    bool nullDelivered = false;
    runAsync(nullptr, [] { return 1; }, [&](int) { nullDelivered = true; });
    ASSERT_TRUE(waitForAsyncWork(20000));
    testsupport::processEvents(20);
    EXPECT_FALSE(nullDelivered);
}

TEST(RunAsyncWithContext, WaitForAsyncWorkSeesARunningTask) {
    auto gate = std::make_shared<Gate>();
    QObject context;
    bool delivered = false;
    runAsync(&context, [gate] { gate->wait(); }, [&] { delivered = true; });
    // The gated task is still running, so waiting 50 ms must time out and return false.
    EXPECT_FALSE(waitForAsyncWork(50));
    gate->release();
    EXPECT_TRUE(waitForAsyncWork(20000));
    EXPECT_TRUE(testsupport::waitUntil([&] { return delivered; }));
}

TEST(RunAsyncWithContext, AThrowingOrEmptyTaskLeavesThePoolWorking) {
    QObject context;
    bool failedDelivered = false;
    runAsync(
        &context, []() -> int { throw std::runtime_error("disk on fire"); },
        [&](int) { failedDelivered = true; });
    // Empty callables go to every entry point; none may run onDone or stop later work.
    runAsync(std::function<void()>());
    runAsync(&context, std::function<void()>(), [&] { failedDelivered = true; });
    runOnMain(&context, std::function<void()>());
    runOnMain(std::function<void()>());
    ASSERT_TRUE(waitForAsyncWork(20000));

    int after = 0;
    // A normal task after the failures proves the pool still delivers results.
    runAsync(&context, [] { return 42; }, [&](int v) { after = v; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return after == 42; }));
    EXPECT_FALSE(failedDelivered);
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[Async] A background task failed: disk on fire"));
}

TEST(AssertMainThread, PassesOnTheMainThreadAndStopsTheProcessOffIt) {
    // The threadsafe style runs the death test in a freshly started child process, which is needed
    // while pool threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    assertMainThread("HistoryService::saveTranscription");
    EXPECT_DEATH(std::thread([] { assertMainThread("HistoryService::saveTranscription"); }).join(),
                 "HistoryService::saveTranscription called off the main thread");
}

TEST(NotificationCenter, PostFromWorkerArrivesOnMainThread) {
    QString got;
    bool onMain = false;
    QObject receiver;
    // With receiver as the connection's context, the slot runs on receiver's thread, the main one,
    // even though the post comes from a worker.
    QObject::connect(&NotificationCenter::shared(), &NotificationCenter::ormilNavigateToSection,
                     &receiver, [&](const QString& s) {
                         got = s;
                         onMain = isMainThread();
                     });
    runAsync([] { NotificationCenter::shared().postNavigateToSection("History"); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got, "History");
    EXPECT_TRUE(onMain);
}

TEST(FakeClock, FiresDueTimersInOrderAndHonoursCancel) {
    FakeClock clock;
    QObject ctx;
    std::vector<QString> fired;
    // Due times: the tick at 0.05 and 0.1, b at 1.0, a at 1.5.
    clock.schedule(1.5, &ctx, [&] { fired.push_back("a@1.5"); });
    auto b = clock.schedule(1.0, &ctx, [&] { fired.push_back("b@1.0"); });
    auto meter = clock.repeat(0.05, &ctx, [&] { fired.push_back("tick"); });
    clock.advance(0.1);
    // Advancing 0.1 reaches only the two ticks.
    EXPECT_EQ(fired, (std::vector<QString>{"tick", "tick"}));
    meter->cancel();
    // Both are cancelled before they are due, so the 2.0 advance fires only a, for 3 entries in
    // all.
    b->cancel();
    const double t0 = clock.now();
    clock.advance(2.0);
    EXPECT_EQ(fired.back(), "a@1.5");
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_DOUBLE_EQ(clock.now(), t0 + 2.0);
    // The repeat is cancelled and both one-shots are used up, so no timer remains.
    EXPECT_EQ(clock.pendingTimers(), 0);

    {
        QObject shortLived;
        // shortLived is destroyed at the block's end, so this timer must not fire when the clock
        // passes it.
        clock.schedule(1.0, &shortLived, [&] { fired.push_back("dead"); });
    }
    clock.advance(2.0);
    EXPECT_EQ(fired.size(), 3u);
}
