// Executors: background jobs with main-thread completions, cancellation, timers.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "kit/harness.h"
#include "kit/kit.h"

namespace kit {
namespace {

// Polls `ok` until it holds; false after a wait that only a fault runs out.
bool soon(const std::function<bool()>& ok) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ok()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Holder {
    int result = 0;
    Task task;
};

TEST(Executor, PairRunsTheJobOffTheMainThreadAndCompletesOnIt) {
    App app;
    const auto main_id = std::this_thread::get_id();
    std::thread::id job_thread, done_thread;
    bool done = false;
    app.spawn_pair([&] { job_thread = std::this_thread::get_id(); return 7; },
                   [&](int v, App&) { done_thread = std::this_thread::get_id(); done = v == 7; })
        .detach();
    ASSERT_TRUE(run_until([&] { return done; }));
    EXPECT_NE(job_thread, main_id);
    EXPECT_EQ(done_thread, main_id);
}

TEST(Executor, CompletionReachesItsEntityOnlyWhileItLives) {
    App app;
    Harness h(app, [](Window&, App&) -> AnyElement { return div(); }, {10, 10});
    std::atomic<bool> release{false};
    std::atomic<int> jobs_done{0};
    auto job = [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++jobs_done;
        return 5;
    };
    auto done = [](Holder& holder, int v, Window&, Context<Holder>&) { holder.result = v; };

    auto kept = app.new_entity<Holder>([](Context<Holder>&) { return Holder{}; });
    kept.update(app, [&](Holder&, Context<Holder>& cx) { cx.spawn_pair(h.window(), job, done).detach(); });
    auto dropped = app.new_entity<Holder>([](Context<Holder>&) { return Holder{}; });
    WeakEntity<Holder> dropped_weak = dropped.downgrade();
    dropped.update(app, [&](Holder&, Context<Holder>& cx) { cx.spawn_pair(h.window(), job, done).detach(); });
    dropped = {};
    auto cancelled = app.new_entity<Holder>([](Context<Holder>&) { return Holder{}; });
    cancelled.update(app, [&](Holder& holder, Context<Holder>& cx) { holder.task = cx.spawn_pair(h.window(), job, done); });
    cancelled.update(app, [](Holder& holder, Context<Holder>&) { holder.task = {}; });

    release = true;
    ASSERT_TRUE(run_until([&] { return kept.read(app).result == 5; }));
    ASSERT_TRUE(run_until([&] { return jobs_done >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dropped_weak.alive());
    EXPECT_EQ(cancelled.read(app).result, 0);
}

TEST(Executor, TimersRepeatUntilToldOrDropped) {
    App app;
    int ticks = 0, limited = 0;
    Task repeating = app.every(std::chrono::milliseconds(1), [&](App&) { ++ticks; return true; });
    app.every(std::chrono::milliseconds(1), [&](App&) { return ++limited < 3; }).detach();
    bool once = false;
    Task single = app.after(std::chrono::milliseconds(1), [&](App&) { once = true; });
    ASSERT_TRUE(run_until([&] { return ticks >= 3 && once && limited >= 3; }));
    repeating = {};
    const int at_drop = ticks;
    run_until([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(ticks, at_drop);
    EXPECT_EQ(limited, 3);
}

// Driven by the app's clock: the real wait only has to be long enough for the timer to look.
TEST(Executor, RepeatingTimersKeepNanosecondDeadlinesWithoutDriftOrBursts) {
    using namespace std::chrono_literals;
    App app;
    const Instant start = Clock::now();
    Instant now = start;
    app.set_clock([&] { return now; });
    const Duration period(33'333'000);
    std::vector<Instant> ticks;
    Task timer = app.every(period, [&](App&) {
        ticks.push_back(now);
        return true;
    });
    auto idle = [](Duration d) { run_until([] { return false; }, d); };

    now = start + period - 1ns;
    idle(60ms);
    EXPECT_TRUE(ticks.empty()) << "fired before its deadline";
    now = start + period;
    ASSERT_TRUE(run_until([&] { return ticks.size() == 1; }));

    // A stall past ten deadlines gives one tick, and the next stays on the grid.
    now = start + 10 * period + 5ns;
    ASSERT_TRUE(run_until([&] { return ticks.size() == 2; }));
    idle(20ms);
    EXPECT_EQ(ticks.size(), 2u) << "missed deadlines are skipped, not caught up";
    now = start + 11 * period - 1ns;
    idle(60ms);
    EXPECT_EQ(ticks.size(), 2u);
    now = start + 11 * period;
    ASSERT_TRUE(run_until([&] { return ticks.size() == 3; }));

    bool once = false;
    Task single = app.after(1'500'000ns, [&](App&) { once = true; });
    now += 1'499'999ns;
    idle(20ms);
    EXPECT_FALSE(once);
    now += 1ns;
    EXPECT_TRUE(run_until([&] { return once; }));
}

TEST(Executor, AJobPostedBehindBlockingOnesStillRuns) {
    // Every worker the pool may have but one, each started by a job of its own, then idle. They
    // share this thread's CPU and yield it to this thread (SCHED_IDLE), so that they wake only
    // once it has posted all the jobs below.
    struct OneCpu {
        cpu_set_t all;
        OneCpu() {
            pthread_getaffinity_np(pthread_self(), sizeof all, &all);
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(std::max(sched_getcpu(), 0), &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        }
        ~OneCpu() { pthread_setaffinity_np(pthread_self(), sizeof all, &all); }
    } one_cpu;
    const unsigned idle = std::max(2u, std::thread::hardware_concurrency()) - 1;
    BackgroundExecutor pool;
    std::atomic<unsigned> started{0};
    for (unsigned i = 0; i < idle; ++i) {
        pool.post([&] {
            const sched_param none{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
            ++started;
            while (started < idle) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    ASSERT_TRUE(soon([&] { return pool.idle_workers() == idle; }));
    // As many jobs that block, and one more: the last must not wait behind the others.
    std::atomic<bool> release{false}, last{false};
    for (unsigned i = 0; i < idle; ++i) {
        pool.post([&] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    pool.post([&] { last = true; });
    EXPECT_TRUE(soon([&] { return last.load(); }));
    release = true;
}

TEST(Executor, DroppingTheBackgroundExecutorStopsRunningJobsWaitsForThemAndDropsQueuedOnes) {
    const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
    std::atomic<unsigned> started{0}, ended{0};
    std::atomic<bool> queued_ran{false};
    {
        BackgroundExecutor pool;
        for (unsigned i = 0; i < workers; ++i) {
            pool.post([&, stop = pool.stop_token()] {
                ++started;
                while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Still at work after the stop: the drop waits for it all the same.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++ended;
            });
        }
        ASSERT_TRUE(soon([&] { return started == workers; }));
        pool.post([&] { queued_ran = true; });  // every worker is busy: it waits in the queue
    }
    EXPECT_EQ(ended, workers);
    EXPECT_FALSE(queued_ran);
}

}  // namespace
}  // namespace kit
