// The background thread pool, main-loop posting and timers.
#include "kit/executor.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "dispatcher.h"

namespace kit {

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

void Task::cancel() {
    if (!state_) return;
    state_->cancelled = true;
    if (auto f = std::move(state_->on_cancel)) f();
    state_.reset();
}

struct BackgroundExecutor::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    unsigned idle = 0;
    bool stopping = false;
};

BackgroundExecutor::BackgroundExecutor() : shared_(std::make_unique<Shared>()) {}

BackgroundExecutor::~BackgroundExecutor() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        dropped.swap(shared_->queue);
        shared_->wake.notify_all();
    }
    // Outside the lock: what the dropped jobs hold, and the stop callbacks, may post again.
    dropped.clear();
    stop_.request_stop();
    for (std::thread& worker : workers_) worker.join();
}

void BackgroundExecutor::post(std::function<void()> job) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) return;
    shared_->queue.push_back(std::move(job));
    const unsigned limit = std::max(2u, std::thread::hardware_concurrency());
    // An idle worker counts as idle until it wakes, so a second job posted before then would
    // wait behind the first one it is about to take: compare with the jobs queued.
    if (shared_->queue.size() > shared_->idle && workers_.size() < limit) {
        workers_.emplace_back([&shared = *shared_] {
            std::unique_lock lock(shared.mutex);
            for (;;) {
                ++shared.idle;
                shared.wake.wait(lock, [&] { return shared.stopping || !shared.queue.empty(); });
                --shared.idle;
                if (shared.stopping) break;
                auto next = std::move(shared.queue.front());
                shared.queue.pop_front();
                lock.unlock();
                next();
                next = nullptr;
                lock.lock();
            }
        });
    } else {
        shared_->wake.notify_one();
    }
}

unsigned BackgroundExecutor::idle_workers() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->idle;
}

void ForegroundExecutor::post(std::function<void()> fn) const {
    std::lock_guard lock(dispatcher_->mutex);
    if (!dispatcher_->receiver) return;
    QMetaObject::invokeMethod(dispatcher_->receiver, std::move(fn), Qt::QueuedConnection);
}

namespace {

// A timer's next deadline after the one at `last`: one interval on, or, after a stall that
// passed several deadlines, the first one not yet passed. Deadlines stay on the grid
// start + k × interval, so the ticks neither drift nor burst to catch up.
Instant next_deadline(Instant last, Duration interval, Instant now) {
    if (interval.count() <= 0) return now;
    Instant next = last + interval;
    if (now > next) next += ((now - next + interval - Duration(1)) / interval) * interval;
    return next;
}

struct Timer {
    std::function<Instant()> clock;
    Instant deadline;
    Duration interval;
    bool repeat = false;
    std::function<bool()> fn;
    QPointer<QTimer> qt;

    // Qt counts whole milliseconds: wait for the deadline rounded up, then check it.
    void arm() {
        if (!qt) return;
        const Duration left = std::max(Duration(0), deadline - clock());
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        qt->start(static_cast<int>(std::min<decltype(ms)>(ms, std::numeric_limits<int>::max())));
    }
    void fire(const std::weak_ptr<TaskState>& task) {
        auto s = task.lock();
        if (s && s->cancelled) return;
        if (clock() < deadline) {
            arm();
            return;
        }
        const bool again = fn() && repeat;
        if (s && s->cancelled) return;  // dropped by fn itself
        if (!again) {
            release();
            return;
        }
        deadline = next_deadline(deadline, interval, clock());
        arm();
    }
    void release() {
        if (qt) {
            qt->stop();
            qt->deleteLater();
        }
    }
};

Task timer_task(const ForegroundExecutor::Dispatcher& d, Duration interval, bool repeat,
                std::function<bool()> fn) {
    auto state = std::make_shared<TaskState>();
    if (!d.receiver) return Task(state);  // the app is gone: nothing will run
    auto timer = std::make_shared<Timer>();
    timer->clock = d.clock ? d.clock : [] { return Clock::now(); };
    timer->deadline = timer->clock() + std::max(Duration(0), interval);
    timer->interval = interval;
    timer->repeat = repeat;
    timer->fn = std::move(fn);
    timer->qt = new QTimer(d.receiver);
    timer->qt->setSingleShot(true);
    timer->qt->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer->qt, &QTimer::timeout, timer->qt,
                     [weak = std::weak_ptr<TaskState>(state), timer] { timer->fire(weak); });
    state->on_cancel = [timer] { timer->release(); };
    timer->arm();
    return Task(state);
}

}  // namespace

Task ForegroundExecutor::after(Duration delay, std::function<void()> fn) const {
    return timer_task(*dispatcher_, delay, false, [fn = std::move(fn)] {
        fn();
        return false;
    });
}

Task ForegroundExecutor::every(Duration interval, std::function<bool()> fn) const {
    return timer_task(*dispatcher_, interval, true, std::move(fn));
}

}  // namespace kit
