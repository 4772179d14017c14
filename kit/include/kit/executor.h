// Where work runs: a pool of background threads for blocking jobs, the main loop for
// everything that touches entities, and timers on the main loop. A Task handle cancels its
// work when dropped, unless detached.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

class QObject;

namespace kit {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Duration = std::chrono::nanoseconds;

struct TaskState {
    std::atomic<bool> cancelled{false};
    // Main thread only: releases what keeps the task running (a timer).
    std::function<void()> on_cancel;
};

class [[nodiscard]] Task {
public:
    Task() = default;
    explicit Task(std::shared_ptr<TaskState> state) : state_(std::move(state)) {}
    Task(Task&&) noexcept = default;
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { cancel(); }

    // Lets the work run to its end with nobody holding it.
    void detach() { state_.reset(); }
    void cancel();
    bool is_pending() const { return state_ != nullptr; }

private:
    std::shared_ptr<TaskState> state_;
};

// Jobs that block (network, files). Threads start on first use. Dropping the executor drops
// queued jobs, asks running ones to stop through its stop token and waits for them: no job
// outlives what it uses, nor the libraries the process tears down as it ends. A job that may
// block for long (a request, a download) watches the token, so that quitting is prompt.
class BackgroundExecutor {
public:
    BackgroundExecutor();
    ~BackgroundExecutor();
    BackgroundExecutor(const BackgroundExecutor&) = delete;
    BackgroundExecutor& operator=(const BackgroundExecutor&) = delete;

    void post(std::function<void()> job);
    // Workers waiting for a job: what a caller can wait on to find the pool at rest.
    unsigned idle_workers() const;
    // Requested once the executor is being dropped.
    std::stop_token stop_token() const { return stop_.get_token(); }

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
    std::stop_source stop_;
    std::vector<std::thread> workers_;
};

// Runs functions on the main loop; safe to call from any thread. Once the app is gone, posted
// functions are dropped.
class ForegroundExecutor {
public:
    struct Dispatcher;
    explicit ForegroundExecutor(std::shared_ptr<Dispatcher> d) : dispatcher_(std::move(d)) {}

    void post(std::function<void()> fn) const;
    // Timers, main thread only. Deadlines are kept to the nanosecond on the app's clock
    // (App::now, which tests may replace) and never fire early.
    Task after(Duration delay, std::function<void()> fn) const;
    // Calls fn at start + k × interval (k = 1, 2, ...) until it returns false or the task is
    // dropped: 33,333,000 ns averages 33.333 ms a tick. Deadlines that passed while the loop was
    // busy are skipped, not caught up.
    Task every(Duration interval, std::function<bool()> fn) const;

private:
    std::shared_ptr<Dispatcher> dispatcher_;
};

}  // namespace kit
