// Gates: named points where requests wait until a test opens them, so a test can keep a state
// of the launcher on screen for as long as it needs to look, and no longer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace vorn::devserver {

class Gates {
public:
    // Waits until the gate `name` opens, every gate opens, or `limit` passes.
    void wait(const std::string& name, std::chrono::milliseconds limit);
    // Lets the requests waiting at `name` go on, and every later one pass.
    void open(const std::string& name);
    // Lets every waiting request go on and forgets the gates (a later wait finds its gate shut).
    void open_all();
    // {"NAME": {"open": bool, "waiting": N}, ...} for every gate waited at or opened.
    nlohmann::ordered_json to_json();

private:
    struct Gate {
        bool open = false;
        unsigned waiting = 0;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Gate> gates_;
    std::uint64_t round_ = 0;  // increased by open_all
};

}  // namespace vorn::devserver
