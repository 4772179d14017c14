// The strict JSON readers: one value only, and string records in object or array form.
#include "core/json_text.h"

#include <gtest/gtest.h>

namespace vorn::launcher {
namespace {

TEST(ReadJson, TakesOneValueWithWhiteSpaceAround) {
    EXPECT_EQ(read_json(" \r\n\t{\"b\":1,\"a\":2} \n")->dump(), R"({"b":1,"a":2})");
    EXPECT_EQ(*read_json("\"x\""), "x");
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

}  // namespace
}  // namespace vorn::launcher
