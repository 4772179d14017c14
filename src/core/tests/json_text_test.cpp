// The strict JSON readers: one value only, and string records in object or array form.
#include "core/json_text.h"

#include <gtest/gtest.h>

namespace vorn::launcher {
namespace {

// Members keep the order they came in, b before a, so the dump shows the text's own order rather
// than sorted keys.
TEST(ReadJson, TakesOneValueWithWhiteSpaceAround) {
    EXPECT_EQ(read_json(" \r\n\t{\"b\":1,\"a\":2} \n")->dump(), R"({"b":1,"a":2})");
    EXPECT_EQ(*read_json("\"x\""), "x");
    // Each bad text lacks exactly one whole value. The cases are nothing, only blanks, trailing
    // text, a second value, non-JSON, an unfinished object, a comment, a raw byte sequence inside
    // a string, and a NUL byte after or instead of the value.
    const std::string_view bad_texts[] = {"",
                                          " ",
                                          "{} x",
                                          "{}{}",
                                          "plain text",
                                          "<html></html>",
                                          "{\"a\":1",
                                          "// c\n{}",
                                          "\"\xc3\x28\"",
                                          std::string_view("{}\0x", 4),
                                          std::string_view("\0", 1)};
    for (std::string_view bad : bad_texts) {
        EXPECT_FALSE(read_json(bad)) << bad;
    }
}

TEST(ReadJson, AKeyGivenTwiceKeepsItsPlaceAndItsLastValue) {
    // The later "a" replaces 1 with 4 but stays first. Inside b, the array [3] replaces 2 as the
    // value of c.
    EXPECT_EQ(read_json(R"({"a":1,"b":{"c":2,"c":[3]},"a":4})")->dump(),
              R"({"a":4,"b":{"c":[3]}})");
}

TEST(ReadJson, BuildsNoTreeOfMoreThanAHundredThousandValues) {
    // A call with count n yields n values in all: "[0" plus count - 2 more zeros gives count - 1
    // members, plus the array. So array_of(100'000) reads as size 99'999.
    const auto array_of = [](std::size_t count) {  // the array and count - 1 members
        std::string text = "[0";
        for (std::size_t i = 2; i < count; ++i) text += ",0";
        return text + "]";
    };
    const auto object_of = [](std::size_t count) {  // the object and count - 1 members
        std::string text = "{\"0\":0";
        for (std::size_t i = 2; i < count; ++i) text += ",\"" + std::to_string(i) + "\":0";
        return text + "}";
    };
    EXPECT_EQ(read_json(array_of(100'000))->size(), 99'999u);
    EXPECT_EQ(read_json(object_of(100'000))->size(), 99'999u);
    EXPECT_FALSE(read_json(array_of(100'001)));
    EXPECT_FALSE(read_json(object_of(100'001)));
    // The cap counts every level, not one container. The inner array holds 99'999 values, and the
    // outer array and [] add two more, making 100'001.
    EXPECT_FALSE(read_json("[" + array_of(99'999) + ",[]]"));
}

}  // namespace
}  // namespace vorn::launcher
