// Gates that hold requests until a test opens them.
#include "gates.h"

namespace vorn::devserver {

void Gates::wait(const std::string& name, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const std::uint64_t round = round_;
    ++gates_[name].waiting;
    changed_.wait_for(lock, limit, [&] { return round_ != round || gates_[name].open; });
    // After open_all the gate is forgotten and its count with it.
    if (round_ == round) --gates_[name].waiting;
}

void Gates::open(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        gates_[name].open = true;
    }
    changed_.notify_all();
}

void Gates::open_all() {
    {
        std::lock_guard lock(mutex_);
        ++round_;
        gates_.clear();
    }
    changed_.notify_all();
}

nlohmann::ordered_json Gates::to_json() {
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, gate] : gates_)
        out[name] = {{"open", gate.open}, {"waiting", gate.waiting}};
    return out;
}

}  // namespace vorn::devserver
