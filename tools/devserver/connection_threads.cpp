// A thread for each connection.
#include "connection_threads.h"

#include <thread>

namespace vorn::devserver {

void ConnectionThreads::enqueue(std::function<void()> serve) {
    {
        // Past the limit, new connections wait to be accepted, as with a pool.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return running_ < limit; });
        ++running_;
    }
    std::thread([this, serve = std::move(serve)] {
        serve();
        std::lock_guard lock(mutex_);
        --running_;
        changed_.notify_all();
    }).detach();
}

void ConnectionThreads::shutdown() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace vorn::devserver
