// The strict JSON tokenizer: a loop over the text with the open containers in a fixed-size stack.
#include "vorn_update/json_events.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <bitset>
#include <charconv>
#include <cstdint>

namespace vorn::update {
namespace {

// A strict JSON reader that walks the text once and reports each container start and end, key and
// scalar to a JsonEvents receiver, stopping as soon as any receiver call returns false. The open
// containers live in a bitset indexed by depth, so nesting is capped at json_max_depth and never
// allocates. Strings without escapes are handed out as views of the input; escaped strings are
// unescaped into one reused scratch buffer, so a view of one lasts only until the next escaped
// string. whole_number then turns the number text of an event into an unsigned 64-bit value.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// -1 marks a non-hex character, which hex4 turns into a refusal.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence (RFC 3629) at the start of bytes, 0 when there is
// none: ICU refuses overlong forms, surrogates and anything above U+10FFFF.
std::size_t utf8_length(std::string_view bytes) {
    std::size_t length = 0;
    UChar32 c = 0;
    // U8_NEXT advances length past the sequence and sets c negative when it is ill-formed; for
    // "\xC3\xA9" it gives length 2.
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(bytes.data()), length, bytes.size(), c);
    return c < 0 ? 0 : length;
}

// Unchecked append: escape() refuses lone surrogates first, so code is always a scalar value and
// takes 1 to 4 bytes.
void append_utf8(std::string& out, UChar32 code) {
    std::uint8_t bytes[U8_MAX_LENGTH];
    std::size_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, code);
    out.append(reinterpret_cast<const char*>(bytes), length);
}

class Tokenizer {
public:
    Tokenizer(std::string_view text, JsonEvents& events) : text_(text), events_(events) {}

    Result<void, std::string> run() {
        // A leading byte-order mark is refused, not skipped.
        if (text_.starts_with("\xEF\xBB\xBF")) return fail(std::string("byte-order mark"));
        if (!read()) return fail(std::move(error_));
        return {};
    }

private:
    // want_value alternates: a value is read, then either a closing bracket or a separator (and
    // key) that calls for the next value.
    bool read() {
        bool want_value = true;
        for (;;) {
            skip_space();
            if (want_value) {
                if (!value()) return false;
                want_value = false;
                continue;
            }
            // Once the top-level value is done, only trailing space may remain: "1 2" is refused
            // at byte 2.
            if (depth_ == 0) return at_ == text_.size() || refuse("text after the value");
            if (at_ == text_.size()) return refuse("the text ends inside a value");
            const bool in_object = object_[depth_ - 1];
            const char c = text_[at_];
            // Clearing first_ lets the enclosing container ask for a comma next, as in "[[],1]".
            if (c == (in_object ? '}' : ']')) {
                ++at_;
                --depth_;
                first_ = false;
                if (!(in_object ? events_.end_object() : events_.end_array())) return false;
                continue;
            }
            // The first member needs no comma; "[,1]" then fails in value() and "[1,]" fails there
            // on the ']'.
            if (first_) {
                first_ = false;
            } else if (c == ',') {
                ++at_;
                skip_space();
            } else {
                return refuse(in_object ? "expected ',' or '}'" : "expected ',' or ']'");
            }
            if (in_object) {
                // Keys must be strings; the receiver gets the key before its value is read.
                if (at_ == text_.size() || text_[at_] != '"') return refuse("expected a key");
                std::string_view name;
                if (!string(name)) return false;
                if (!events_.key(name)) return false;
                skip_space();
                if (at_ == text_.size() || text_[at_] != ':') return refuse("expected ':'");
                ++at_;
            }
            want_value = true;
        }
    }

    // One scalar, reported; or the start of a container, opened (its members follow in read()).
    bool value() {
        if (at_ == text_.size()) return refuse("expected a value");
        switch (text_[at_]) {
            case '{':
            case '[': {
                const bool object = text_[at_] == '{';
                // Checked before pushing so depth_ stays a valid index into object_.
                if (depth_ == json_max_depth) return refuse("nested too deeply");
                ++at_;
                object_[depth_++] = object;
                first_ = true;
                return object ? events_.start_object() : events_.start_array();
            }
            case '"': {
                std::string_view text;
                return string(text) && events_.string(text);
            }
            case 't':
                return literal("true") && events_.boolean(true);
            case 'f':
                return literal("false") && events_.boolean(false);
            case 'n':
                return literal("null") && events_.null();
            default:
                break;
        }
        std::string_view text;
        return number(text) && events_.number(text);
    }

    bool literal(std::string_view word) {
        // substr stops at the end of the text, so a cut-off "tru" fails here.
        if (text_.substr(at_, word.size()) != word) return refuse("expected a value");
        at_ += word.size();
        return true;
    }

    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    bool number(std::string_view& out) {
        const std::size_t start = at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
            return at_ > from;
        };
        const auto next_is = [&](char c) { return at_ < text_.size() && text_[at_] == c; };
        if (next_is('-')) ++at_;
        // A leading zero takes no more digits: in "01" the '1' is left over and refused by the
        // caller.
        if (next_is('0')) {
            ++at_;
        } else if (!digits()) {
            // A lone "-" or any other character that starts no value ends up here.
            return refuse("expected a value");
        }
        if (next_is('.')) {
            ++at_;
            if (!digits()) return refuse("expected a digit after '.'");
        }
        if (next_is('e') || next_is('E')) {
            ++at_;
            if (next_is('+') || next_is('-')) ++at_;
            if (!digits()) return refuse("expected a digit in the exponent");
        }
        out = text_.substr(start, at_ - start);
        return true;
    }

    // The string that starts at the quotation mark under the cursor. Without escapes it is a view
    // of the text itself; with them it is unescaped into scratch_.
    bool string(std::string_view& out) {
        // start skips the opening quotation mark.
        const std::size_t start = ++at_;
        std::size_t copied = start;  // text before this is in scratch_ when escaped
        bool escaped = false;
        for (;;) {
            if (at_ == text_.size()) return refuse("the text ends inside a string");
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') break;
            if (c == '\\') {
                // scratch_ is cleared only at the first escape of this string, so later escapes
                // append to it.
                if (!escaped) scratch_.clear();
                escaped = true;
                // The run of plain bytes since the last escape is copied before the escape itself.
                scratch_.append(text_.substr(copied, at_ - copied));
                if (!escape()) return false;
                copied = at_;
            } else if (c < 0x20) {
                return refuse("control character in a string");
            } else if (c < 0x80) {
                ++at_;
            } else {
                // Multi-byte characters are checked whole; an invalid or truncated sequence fails
                // the string.
                const std::size_t length = utf8_length(text_.substr(at_));
                if (length == 0) return refuse("a string is not UTF-8");
                at_ += length;
            }
        }
        if (escaped) {
            scratch_.append(text_.substr(copied, at_ - copied));
            // out views scratch_, valid until the next escaped string is read.
            out = scratch_;
        } else {
            out = text_.substr(start, at_ - start);
        }
        // Steps over the closing quotation mark.
        ++at_;
        return true;
    }

    // The escape under the cursor, appended to scratch_.
    bool escape() {
        ++at_;
        if (at_ == text_.size()) return refuse("the text ends inside a string");
        const char c = text_[at_++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                scratch_.push_back(c);
                return true;
            case 'b':
                scratch_.push_back('\b');
                return true;
            case 'f':
                scratch_.push_back('\f');
                return true;
            case 'n':
                scratch_.push_back('\n');
                return true;
            case 'r':
                scratch_.push_back('\r');
                return true;
            case 't':
                scratch_.push_back('\t');
                return true;
            case 'u':
                break;
            default:
                return refuse("unknown escape in a string");
        }
        int unit = hex4();
        if (unit < 0) return false;
        UChar32 code = unit;
        // A low surrogate (DC00 to DFFF) may only follow a high one.
        if (U16_IS_TRAIL(unit)) return refuse("lone low surrogate in a string");
        if (U16_IS_LEAD(unit)) {
            if (text_.substr(at_, 2) != "\\u") return refuse("lone high surrogate in a string");
            at_ += 2;
            const int low = hex4();
            if (low < 0) return false;
            if (!U16_IS_TRAIL(low)) return refuse("lone high surrogate in a string");
            code = U16_GET_SUPPLEMENTARY(unit, low);
        }
        append_utf8(scratch_, code);
        return true;
    }

    int hex4() {
        int unit = 0;
        // at_ moves per digit, so a refusal reports the byte of the bad digit.
        for (int i = 0; i < 4; ++i, ++at_) {
            const int digit = at_ < text_.size() ? hex_value(text_[at_]) : -1;
            if (digit < 0) {
                refuse("expected four hex digits after \\u");
                return -1;
            }
            unit = unit * 16 + digit;
        }
        return unit;
    }

    void skip_space() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // Only the four JSON whitespace characters count as space.
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++at_;
        }
    }

    bool refuse(std::string_view what) {
        // The position is a byte offset from the start of the text.
        error_ = std::string(what) + " at byte " + std::to_string(at_);
        return false;
    }

    std::string_view text_;
    JsonEvents& events_;
    std::size_t at_ = 0;
    std::bitset<json_max_depth> object_;  // per open container: an object, else an array
    std::size_t depth_ = 0;
    bool first_ = false;  // the innermost container was just opened
    std::string scratch_;
    std::string error_;
};

}  // namespace

// A fresh Tokenizer per call, so no state carries over between texts.
Result<void, std::string> read_json_events(std::string_view text, JsonEvents& events) {
    return Tokenizer(text, events).run();
}

Result<std::uint64_t, NotWhole> whole_number(std::string_view text) {
    // "-0" counts as negative, and any '.', 'e' or 'E' as a fraction, even "1e3".
    if (text.starts_with('-')) return fail(NotWhole::Negative);
    if (text.find_first_of(".eE") != std::string_view::npos) return fail(NotWhole::Fraction);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars fails beyond 18446744073709551615; a partial parse is refused too.
    if (error != std::errc() || end != text.data() + text.size()) return fail(NotWhole::TooLarge);
    return value;
}

}  // namespace vorn::update
