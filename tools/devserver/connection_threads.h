// Serves each connection on a thread of its own, so that idle or slow connections cannot hold
// back the others, as they can in a fixed pool.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace vorn::devserver {

class ConnectionThreads final : public httplib::TaskQueue {
public:
    // At most this many connections are served at once; more wait to be accepted.
    static constexpr std::size_t limit = 256;

    void enqueue(std::function<void()> serve) override;
    // Waits for the connections under way.
    void shutdown() override;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t running_ = 0;
};

}  // namespace vorn::devserver
