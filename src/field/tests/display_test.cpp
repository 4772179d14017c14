// The drawn line of a masked field (a bullet per character) and how offsets map to it.
#include "field/display.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

// a, é (two bytes), U+20AC (three), U+1F600 (four), b: five characters in eleven bytes.
const std::string mixed =
    "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
    "b";

TEST(Display, OneBulletPerCharacter) {
    EXPECT_EQ(bullets_for(""), "");
    EXPECT_EQ(bullets_for(mixed), "\u2022\u2022\u2022\u2022\u2022");
}

TEST(Display, ContentOffsetsMapToTheDrawnLineAndBack) {
    struct Case {
        std::size_t content;
        std::size_t drawn;
    } cases[] = {{0, 0}, {1, 3}, {3, 6}, {6, 9}, {10, 12}, {11, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(display_offset(mixed, c.content, true), c.drawn);
        EXPECT_EQ(display_offset(mixed, c.content, false), c.content);
        EXPECT_EQ(content_offset(mixed, c.drawn, true), c.content);
        EXPECT_EQ(content_offset(mixed, c.content, false), c.content);
    }
    // Inside a bullet: the character it stands for; beyond the last one: the end.
    EXPECT_EQ(content_offset(mixed, 7, true), 3u);
    EXPECT_EQ(content_offset(mixed, 8, true), 3u);
    EXPECT_EQ(content_offset(mixed, 99, true), 11u);
    EXPECT_EQ(content_offset("", 3, true), 0u);
}

}  // namespace
}  // namespace vorn
