// Fault injection: rules that change what the server answers on chosen paths, for tests.
#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "vorn_update/result.h"

namespace vorn::devserver {

// One rule. Its JSON form uses the same names in lower camel case: {"path": "/api/...", "delayMs":
// 200}.
struct Fault {
    std::string path;               // exact request path, or a prefix when it ends in "*"
    std::optional<unsigned> times;  // how many matching requests it hits; always when absent
    std::string gate;               // wait until the test opens this gate (see gates.h)
    unsigned delay_ms = 0;          // wait before answering
    bool close = false;             // drop the connection without an answer
    std::optional<int> status;      // answer this status and body instead of the real one
    std::string body;               //   (with "status")
    std::string content_type = "application/json";
    bool corrupt = false;                 // flip one byte of the answer's body
    bool truncate = false;                // promise the whole body, send half, close
    std::optional<std::uint64_t> pad_to;  // grow the body with spaces to this many bytes

    bool matches(const std::string& request_path) const;
    nlohmann::ordered_json to_json() const;
};

// Reads one rule, or an array of rules; unknown members are refused to catch typos in tests.
Result<std::vector<Fault>, std::string> parse_faults(const nlohmann::json& json);

class FaultTable {
public:
    void add(std::vector<Fault> faults);
    void clear();
    // The first rule that matches, counted as used; a rule that has run out is removed.
    std::optional<Fault> take(const std::string& path);
    nlohmann::ordered_json to_json();

private:
    std::mutex mutex_;
    std::vector<Fault> faults_;
};

}  // namespace vorn::devserver
