// Strict readers of JSON text.
#include "core/json_text.h"

#include <algorithm>

namespace vorn::launcher {

namespace {

// nlohmann-json takes a NUL byte for the end of the input and would ignore what follows; no
// valid JSON text holds one.
bool has_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

std::optional<nlohmann::ordered_json> read_json(std::string_view text) {
    if (has_nul(text)) return std::nullopt;
    auto value = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr,
                                               /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

namespace {

using nlohmann::json;

// Follows the parse events and keeps only the top level's string members; stops at the first
// thing the record does not allow.
class RecordReader final : public nlohmann::json_sax<json> {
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
    bool number_integer(number_integer_t) override { return value(nullptr); }
    bool number_unsigned(number_unsigned_t) override { return value(nullptr); }
    bool number_float(number_float_t, const string_t&) override { return value(nullptr); }
    bool string(string_t& text) override { return value(&text); }
    bool binary(binary_t&) override { return value(nullptr); }

    bool start_object(std::size_t) override { return open(Top::Object); }
    bool start_array(std::size_t) override { return open(Top::Array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override {
        if (depth_ != 1) return true;
        auto it = std::find(names_.begin(), names_.end(), std::string_view(name));
        slot_ = it == names_.end() ? npos : static_cast<std::size_t>(it - names_.begin());
        if (slot_ == npos) return true;
        if (seen_[slot_]) return false;
        seen_[slot_] = true;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class Top { None, Object, Array };
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // A value (or the start of a container) at the current depth; text is set for strings.
    bool value(const string_t* text) {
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

std::optional<std::vector<std::string>> read_string_record(
    std::string_view text, std::span<const std::string_view> names) {
    if (has_nul(text)) return std::nullopt;
    RecordReader reader(names);
    if (!json::sax_parse(text.begin(), text.end(), &reader)) return std::nullopt;
    return reader.result();
}

}  // namespace vorn::launcher
