// Strict readers of JSON text, on the update library's JSON events.
#include "core/json_text.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <unordered_map>

#include "core/shown_text.h"
#include "vorn_update/json_events.h"

namespace vorn::launcher {

namespace {

using nlohmann::ordered_json;

// A number as the tree keeps it: an integer when it is one of 64 bits, else the nearest double
// (infinity or zero beyond a double's range: nothing reads such numbers).
ordered_json number_value(std::string_view text) {
    if (auto whole = update::whole_number(text)) return *whole;
    std::int64_t negative = 0;
    const char* end = text.data() + text.size();
    if (auto [at, error] = std::from_chars(text.data(), end, negative);
        error == std::errc() && at == end)
        return negative;
    // strtod in the C locale, whatever the program's locale says a decimal point is.
    static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string terminated(text);
    return ::strtod_l(terminated.c_str(), nullptr, c_locale);
}

// Builds the tree bottom up: finished values wait on a stack until their container closes and
// takes them all at once, so no container grows (and copies its members) while being read.
class TreeBuilder final : public update::JsonEvents {
public:
    explicit TreeBuilder(std::size_t max_values) : max_values_(max_values) {}

    ordered_json take() { return std::move(values_.back()); }

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number(std::string_view text) override { return put(number_value(text)); }
    bool string(std::string_view text) override { return put(std::string(text)); }
    bool key(std::string_view name) override {
        keys_.emplace_back(name);
        return true;
    }
    bool start_object() override { return open(); }
    bool start_array() override { return open(); }

    bool end_array() override {
        const std::size_t first = open_.back().first_value;
        open_.pop_back();
        ordered_json array = ordered_json::array();
        auto& items = array.get_ref<ordered_json::array_t&>();
        items.reserve(values_.size() - first);
        std::move(values_.begin() + static_cast<std::ptrdiff_t>(first), values_.end(),
                  std::back_inserter(items));
        values_.resize(first);
        return put(std::move(array));
    }

    bool end_object() override {
        const auto [first, first_key] = open_.back();
        open_.pop_back();
        ordered_json object = ordered_json::object();
        auto& members = object.get_ref<ordered_json::object_t&>();
        members.reserve(keys_.size() - first_key);
        // Views of the keys already placed; members never reallocates.
        std::unordered_map<std::string_view, std::size_t> placed;
        for (std::size_t i = 0; first_key + i < keys_.size(); ++i) {
            std::string& name = keys_[first_key + i];
            ordered_json& value = values_[first + i];
            if (auto found = placed.find(name); found != placed.end()) {
                (members.begin() + static_cast<std::ptrdiff_t>(found->second))->second =
                    std::move(value);
                continue;
            }
            members.emplace_back(std::move(name), std::move(value));
            placed.emplace(members.back().first, members.size() - 1);
        }
        keys_.resize(first_key);
        values_.resize(first);
        return put(std::move(object));
    }

private:
    struct Open {
        std::size_t first_value;
        std::size_t first_key;
    };

    // A scalar, or a container that has closed (counted when it opened).
    bool put(ordered_json value) {
        if (!value.is_structured() && !count()) return false;
        values_.push_back(std::move(value));
        return true;
    }
    bool open() {
        open_.push_back({values_.size(), keys_.size()});
        return count();
    }
    bool count() { return ++count_ <= max_values_; }

    std::vector<ordered_json> values_;
    std::vector<std::string> keys_;
    std::vector<Open> open_;
    std::size_t max_values_;
    std::size_t count_ = 0;
};

// Follows the events of an error answer for its top-level "error" string.
class ErrorMember final : public update::JsonEvents {
public:
    std::optional<std::string> take() { return std::move(message_); }

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number(std::string_view) override { return scalar(); }
    bool string(std::string_view text) override {
        if (depth_ == 1 && in_error_) message_ = std::string(shown_part(text));
        return scalar();
    }
    bool key(std::string_view name) override {
        if (depth_ != 1) return true;
        in_error_ = name == "error";
        if (in_error_) message_.reset();
        return true;
    }
    bool start_object() override { return open(true); }
    bool start_array() override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

private:
    bool scalar() { return depth_ > 0; }  // a bare scalar is no object
    bool open(bool object) {
        if (depth_ == 0 && !object) return false;
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    std::size_t depth_ = 0;
    bool in_error_ = false;
    std::optional<std::string> message_;
};

// Follows the parse events and keeps only the top level's string members; stops at the first
// thing the record does not allow.
class RecordReader final : public update::JsonEvents {
public:
    explicit RecordReader(std::span<const std::string_view> names)
        : names_(names), values_(names.size()), seen_(names.size(), false) {}

    std::optional<std::vector<std::string>> result() {
        if (top_ == Top::Object && std::find(seen_.begin(), seen_.end(), false) != seen_.end())
            return std::nullopt;
        if (top_ == Top::Array && count_ != names_.size()) return std::nullopt;
        return std::move(values_);
    }

    bool null() override { return value(nullptr); }
    bool boolean(bool) override { return value(nullptr); }
    bool number(std::string_view) override { return value(nullptr); }
    bool string(std::string_view text) override { return value(&text); }

    bool start_object() override { return open(Top::Object); }
    bool start_array() override { return open(Top::Array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(std::string_view name) override {
        if (depth_ != 1) return true;
        auto it = std::find(names_.begin(), names_.end(), name);
        slot_ = it == names_.end() ? npos : static_cast<std::size_t>(it - names_.begin());
        if (slot_ == npos) return true;
        if (seen_[slot_]) return false;
        seen_[slot_] = true;
        return true;
    }

private:
    enum class Top { None, Object, Array };
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // A value (or the start of a container) at the current depth; text is set for strings.
    bool value(const std::string_view* text) {
        if (depth_ == 0) return false;  // a bare scalar is no record
        if (depth_ > 1) return true;
        std::size_t slot = slot_;
        if (top_ == Top::Array) {
            slot = count_++;
            if (slot >= names_.size()) return false;
        }
        if (slot == npos) return true;
        if (text == nullptr) return false;
        values_[slot] = *text;
        return true;
    }

    bool open(Top kind) {
        if (depth_ == 0) {
            top_ = kind;
        } else if (!value(nullptr)) {
            return false;
        }
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        return true;
    }

    std::span<const std::string_view> names_;
    std::vector<std::string> values_;
    std::vector<bool> seen_;
    Top top_ = Top::None;
    std::size_t depth_ = 0;
    std::size_t slot_ = npos;
    std::size_t count_ = 0;
};

}  // namespace

std::optional<ordered_json> read_json(std::string_view text, std::size_t max_values) {
    TreeBuilder builder(max_values);
    if (!update::read_json_events(text, builder)) return std::nullopt;
    return builder.take();
}

std::optional<std::string> read_error_member(std::string_view text) {
    ErrorMember reader;
    if (!update::read_json_events(text, reader)) return std::nullopt;
    return reader.take();
}

std::optional<std::vector<std::string>> read_string_record(
    std::string_view text, std::span<const std::string_view> names) {
    RecordReader reader(names);
    if (!update::read_json_events(text, reader)) return std::nullopt;
    return reader.result();
}

}  // namespace vorn::launcher
