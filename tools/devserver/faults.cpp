// Fault rules: their JSON form and the table the server consults on every request.
#include "faults.h"

#include <set>

namespace vorn::devserver {
namespace {

using json = nlohmann::json;

constexpr std::uint64_t max_pad = 64ull * 1024 * 1024;
constexpr unsigned max_delay_ms = 600'000;

Result<Fault, std::string> parse_fault(const json& item) {
    static const std::set<std::string> known = {"path",    "times",    "gate", "delayMs",
                                                "close",   "status",   "body", "contentType",
                                                "corrupt", "truncate", "padTo"};
    if (!item.is_object()) return fail(std::string("a fault is a JSON object"));
    for (const auto& [key, value] : item.items())
        if (!known.count(key)) return fail("unknown fault member \"" + key + "\"");
    Fault fault;
    try {
        fault.path = item.at("path").get<std::string>();
        if (fault.path.empty() || fault.path[0] != '/')
            return fail(std::string("a fault's path begins with \"/\""));
        if (item.contains("times")) {
            auto times = item["times"].get<std::int64_t>();
            if (times < 1 || times > 1'000'000) return fail(std::string("\"times\" is 1 or more"));
            fault.times = static_cast<unsigned>(times);
        }
        if (item.contains("gate")) {
            fault.gate = item["gate"].get<std::string>();
            if (fault.gate.empty() || fault.gate.size() > 64)
                return fail(std::string("\"gate\" is a name of 1 to 64 characters"));
        }
        if (item.contains("delayMs")) {
            auto delay = item["delayMs"].get<std::int64_t>();
            if (delay < 0 || delay > max_delay_ms)
                return fail(std::string("\"delayMs\" is 0 to 600000"));
            fault.delay_ms = static_cast<unsigned>(delay);
        }
        fault.close = item.value("close", false);
        if (item.contains("status")) {
            auto status = item["status"].get<std::int64_t>();
            if (status < 100 || status > 599) return fail(std::string("\"status\" is 100 to 599"));
            fault.status = static_cast<int>(status);
        }
        fault.body = item.value("body", std::string());
        fault.content_type = item.value("contentType", fault.content_type);
        if (!fault.status && (item.contains("body") || item.contains("contentType")))
            return fail(std::string("\"body\" and \"contentType\" go with \"status\""));
        fault.corrupt = item.value("corrupt", false);
        fault.truncate = item.value("truncate", false);
        if (item.contains("padTo")) {
            auto pad = item["padTo"].get<std::int64_t>();
            if (pad < 0 || static_cast<std::uint64_t>(pad) > max_pad)
                return fail(std::string("\"padTo\" is 0 to 67108864"));
            fault.pad_to = static_cast<std::uint64_t>(pad);
        }
    } catch (const json::exception&) {
        return fail(std::string("a fault member has the wrong type"));
    }
    return fault;
}

}  // namespace

bool Fault::matches(const std::string& request_path) const {
    if (!path.empty() && path.back() == '*')
        return request_path.compare(0, path.size() - 1, path, 0, path.size() - 1) == 0;
    return request_path == path;
}

nlohmann::ordered_json Fault::to_json() const {
    nlohmann::ordered_json out = {{"path", path}};
    if (times) out["times"] = *times;
    if (!gate.empty()) out["gate"] = gate;
    if (delay_ms) out["delayMs"] = delay_ms;
    if (close) out["close"] = true;
    if (status) {
        out["status"] = *status;
        out["body"] = body;
        out["contentType"] = content_type;
    }
    if (corrupt) out["corrupt"] = true;
    if (truncate) out["truncate"] = true;
    if (pad_to) out["padTo"] = *pad_to;
    return out;
}

Result<std::vector<Fault>, std::string> parse_faults(const json& json) {
    std::vector<Fault> faults;
    if (!json.is_array()) {
        auto fault = parse_fault(json);
        if (!fault) return fail(fault.error());
        faults.push_back(std::move(*fault));
        return faults;
    }
    for (const auto& item : json) {
        auto fault = parse_fault(item);
        if (!fault) return fail(fault.error());
        faults.push_back(std::move(*fault));
    }
    return faults;
}

void FaultTable::add(std::vector<Fault> faults) {
    std::lock_guard lock(mutex_);
    for (Fault& fault : faults) faults_.push_back(std::move(fault));
}

void FaultTable::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<Fault> FaultTable::take(const std::string& path) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (!it->matches(path)) continue;
        Fault fault = *it;
        if (it->times && --*it->times == 0) faults_.erase(it);
        return fault;
    }
    return std::nullopt;
}

nlohmann::ordered_json FaultTable::to_json() {
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Fault& fault : faults_) list.push_back(fault.to_json());
    return list;
}

}  // namespace vorn::devserver
