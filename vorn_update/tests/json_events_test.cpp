// The strict JSON tokenizer: the events of what it takes, and what it refuses.
#include "vorn_update/json_events.h"

#include <gtest/gtest.h>

namespace vorn::update {
namespace {

// Writes each event as a short word, so a table can say what a text reads as.
class Trace final : public JsonEvents {
public:
    std::string text;
    int stop_after = -1;  // stops the reading at this event, counted from 0

    bool null() override { return add("null"); }
    bool boolean(bool value) override { return add(value ? "true" : "false"); }
    bool number(std::string_view number) override { return add("n:" + std::string(number)); }
    bool string(std::string_view value) override { return add("s:" + std::string(value)); }
    bool key(std::string_view name) override { return add("k:" + std::string(name)); }
    bool start_object() override { return add("{"); }
    bool end_object() override { return add("}"); }
    bool start_array() override { return add("["); }
    bool end_array() override { return add("]"); }

private:
    bool add(const std::string& event) {
        if (!text.empty()) text += ' ';
        text += event;
        return stop_after-- != 0;
    }
};

std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// The events of nested(depth).
std::string nested_events(std::size_t depth) {
    std::string events;
    for (std::size_t i = 0; i < 2 * depth; ++i) events += i < depth ? "[ " : "] ";
    events.pop_back();
    return events;
}

TEST(JsonEvents, ReadsOneValueAsEvents) {
    struct Case {
        std::string text;
        std::string events;
    };
    const Case cases[] = {
        {" \t\r\n{\"a\" : [1, -0.5e+3, true] ,\"b\":{}} \n",
         "{ k:a [ n:1 n:-0.5e+3 true ] k:b { } }"},
        {"[[],{},null,false]", "[ [ ] { } null false ]"},
        {"\"x\"", "s:x"},
        {"0", "n:0"},
        {"-0", "n:-0"},
        {"1E400", "n:1E400"},
        {"123456789012345678901234567890", "n:123456789012345678901234567890"},
        {R"("\"\\\/\b\f\n\r\t")", "s:\"\\/\b\f\n\r\t"},
        {R"("\u00e9\u20AC\ud83d\ude00")", "s:\u00e9\u20ac\U0001F600"},
        {R"("a\u0000b")", std::string("s:a\0b", 5)},
        {"\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"",
         "s:\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {"{\"k\":1,\"k\":2}", "{ k:k n:1 k:k n:2 }"},
        {nested(json_max_depth), nested_events(json_max_depth)},
    };
    for (const auto& c : cases) {
        Trace trace;
        const auto read = read_json_events(c.text, trace);
        ASSERT_TRUE(read) << c.text.substr(0, 40) << ": " << read.error();
        EXPECT_EQ(trace.text, c.events) << c.text.substr(0, 40);
    }
}

// depth objects, each but the innermost holding the next under "a"; each opens 5 bytes after the
// one around it.
std::string nested_objects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 1; i < depth; ++i) text += "{\"a\":";
    return text + "{}" + std::string(depth - 1, '}');
}

TEST(JsonEvents, CapsTheNestingOfObjectsAndArraysAlike) {
    const struct {
        const char* kind;
        std::string (*text)(std::size_t depth);
        std::size_t stride;  // bytes between two openings
    } kinds[] = {{"arrays", nested, 1}, {"objects", nested_objects, 5}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        Trace deepest;
        const auto read = read_json_events(k.text(json_max_depth), deepest);
        EXPECT_TRUE(read) << read.error();

        // The one level too many is refused where it opens, before anything is kept for it.
        Trace too_deep;
        const auto refused = read_json_events(k.text(json_max_depth + 1), too_deep);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(),
                  "nested too deeply at byte " + std::to_string(json_max_depth * k.stride));
    }
}

TEST(JsonEvents, RefusesWhatJsonDoesNotAllow) {
    const std::string texts[] = {
        "",
        " ",
        "\xEF\xBB\xBF{}",
        "{} x",
        "{}{}",
        "{},",
        std::string("{}\0", 3),
        std::string("[\0]", 3),
        std::string("\"\0\"", 3),
        "/**/{}",
        "{\"a\":1,}",
        "[1,]",
        "[,1]",
        "{,}",
        "[1 2]",
        "{\"a\" 1}",
        "{\"a\":}",
        "{1:1}",
        "{'a':1}",
        "[1",
        "{\"a\":1",
        "\"abc",
        "tru",
        "nul",
        "True",
        "NaN",
        "Infinity",
        "+1",
        "01",
        "-",
        "1.",
        ".5",
        "1e",
        "1e+",
        "0x1",
        "\"\t\"",
        "\"\x7f\x1f\"",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\u12g4\"",
        "\"\\ud800\"",
        "\"\\ud800x\"",
        "\"\\ud800\\u0041\"",
        "\"\\udc00\"",
        "\"\xC3\"",
        "\"\xC0\x80\"",
        "\"\xC1\xBF\"",
        "\"\xE0\x80\x80\"",
        "\"\xED\xA0\x80\"",
        "\"\xF0\x80\x80\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF8\x88\x80\x80\x80\"",
        "\"\xFF\"",
        "\"\x80\"",
        nested(json_max_depth + 1),
        std::string(8 << 20, '['),
    };
    for (const std::string& text : texts) {
        Trace trace;
        const auto read = read_json_events(text, trace);
        ASSERT_FALSE(read) << text.substr(0, 40);
        EXPECT_NE(read.error(), "") << text.substr(0, 40);
    }
}

TEST(JsonEvents, AHandlerStopsTheReadingWithoutAMessage) {
    Trace trace;
    trace.stop_after = 2;
    const auto read = read_json_events("[1,2,3]", trace);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "");
    EXPECT_EQ(trace.text, "[ n:1 n:2");
}

TEST(JsonEvents, WholeNumbersFitSixtyFourBits) {
    EXPECT_EQ(whole_number("0").value(), 0u);
    EXPECT_EQ(whole_number("18446744073709551615").value(), 18446744073709551615u);
    const std::pair<std::string, NotWhole> refused[] = {
        {"18446744073709551616", NotWhole::TooLarge},
        {"1" + std::string(400, '0'), NotWhole::TooLarge},
        {"-1", NotWhole::Negative},
        {"-0", NotWhole::Negative},
        {"1.0", NotWhole::Fraction},
        {"1e2", NotWhole::Fraction},
        {"1E0", NotWhole::Fraction},
    };
    for (const auto& [text, why] : refused) {
        const auto value = whole_number(text);
        ASSERT_FALSE(value) << text;
        EXPECT_EQ(value.error(), why) << text;
    }
}

}  // namespace
}  // namespace vorn::update
