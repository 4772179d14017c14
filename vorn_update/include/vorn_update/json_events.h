// Strict JSON text read as a stream of events: the one tokenizer under every reader of outside
// JSON. It never recurses, caps the nesting, and checks numbers without converting them, so a
// member that a reader skips costs nothing whatever it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vorn_update/result.h"

namespace vorn::update {

// The deepest nesting of arrays and objects that is read. Manifests and the server's answers use
// five levels at most; the cap keeps every tree built from the events shallow.
inline constexpr std::size_t json_max_depth = 128;

// What a reader does with each part of the text. Each call returns false to stop the reading,
// which then fails with an empty message: the handler keeps its own reason. Texts are valid only
// during the call.
class JsonEvents {
public:
    virtual bool null() = 0;
    virtual bool boolean(bool value) = 0;
    // A number as written; it follows JSON's grammar but may fit no machine type.
    virtual bool number(std::string_view text) = 0;
    // A string's text, unescaped: valid UTF-8 (it may hold U+0000 when written \u0000).
    virtual bool string(std::string_view text) = 0;
    virtual bool key(std::string_view name) = 0;
    virtual bool start_object() = 0;
    virtual bool end_object() = 0;
    virtual bool start_array() = 0;
    virtual bool end_array() = 0;

protected:
    ~JsonEvents() = default;
};

// Reads text as exactly one JSON value (RFC 8259), with only space, tab, line feed and carriage
// return around it: a byte-order mark, a NUL byte, a comment or anything after the value fails.
// The error names the problem and where; it is empty when a handler stopped the reading.
Result<void, std::string> read_json_events(std::string_view text, JsonEvents& events);

// Why a number's text is not an unsigned 64-bit integer.
enum class NotWhole { Negative, Fraction, TooLarge };

// The value of a number's text as given to JsonEvents::number; "-0" counts as negative and any
// fraction or exponent part as a fraction.
Result<std::uint64_t, NotWhole> whole_number(std::string_view text);

}  // namespace vorn::update
