// Strict readers of JSON text: exactly one value, white space around it, nothing after it. All
// are built on the update library's JSON events, so none recurses and nesting is capped.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::launcher {

inline std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The most values read_json builds a tree of. Answers hold a handful; the cap keeps a hostile
// answer's tree (some fifty bytes a value, against as few as two of text) to a few MiB.
inline constexpr std::size_t max_tree_values = 100'000;

// The one JSON value the text holds, objects in the order read (a key given twice keeps its
// first place and its last value); nothing when it holds anything else, or more than max_values
// values.
std::optional<nlohmann::ordered_json> read_json(std::string_view text,
                                                std::size_t max_values = max_tree_values);

// The "error" member of an error answer when the text is one JSON object and that member's
// value (its last, if given twice) is a string, as much of it as is shown (shown_text.h); builds
// nothing else.
std::optional<std::string> read_error_member(std::string_view text);

// A record of string fields, given either as an object holding each named member exactly once as
// a string (other members skipped whatever they hold), or as an array of exactly that many
// strings in the order of the names. The values come back in the order of the names.
std::optional<std::vector<std::string>> read_string_record(std::string_view text,
                                                           std::span<const std::string_view> names);

}  // namespace vorn::launcher
