// Where a press lands in the text: the nearest boundary of the last drawn line, above and below
// the line, and through the bullets of a masked field.
#include <gtest/gtest.h>

#include <string>

#include "field_fixture.h"

namespace vorn {
namespace {

TEST_F(DrawnLineTest, BeforeAnyPaintOrOnEmptyContentAPressGoesToZero) {
    set_state("abc", {0, 0});
    EXPECT_EQ(get().index_for_mouse_position({150, 60}), 0u);
    set_state("", {0, 0});
    paint_at(element);
    EXPECT_EQ(get().index_for_mouse_position({150, 60}), 0u);
}

TEST_F(DrawnLineTest, APressGoesToTheNearestBoundary) {
    set_state("abc", {0, 0});
    paint_at(element);
    const float left = element.left(), mid = element.top() + 13;
    const float x1 = left + line().x_for_index(1), x2 = left + line().x_for_index(2),
                end = left + line().width();
    struct Case {
        const char* name;
        kit::Point point;
        std::size_t offset;
    } cases[] = {
        {"left of the text", {left - 40, mid}, 0},
        {"right of the text", {end + 40, mid}, 3},
        {"exactly halfway goes left", {(x1 + x2) / 2, mid}, 1},
        {"just right of halfway", {(x1 + x2) / 2 + 0.25f, mid}, 2},
        {"the left part of the last letter", {x2 + (end - x2) / 4, mid}, 2},
        {"the right part of the last letter", {end - (end - x2) / 4, mid}, 3},
        {"above the line, inside the row", {end, element.top() - 0.5f}, 0},
        {"on the line's top edge", {x2 + 0.5f, element.top()}, 2},
        {"on its bottom edge", {x2 + 0.5f, element.bottom()}, 2},
        {"below the line, inside the row", {left, element.bottom() + 0.5f}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get().index_for_mouse_position(c.point), c.offset);
    }
}

TEST_F(DrawnLineTest, AMaskedPressCountsBullets) {
    // Five characters, the second of two bytes: five bullets, fifteen bytes.
    set_state(
        "a\xC3\xA9"
        "bcd",
        {0, 0});
    edit([](Field& f, kit::Context<Field>&) { f.masked = true; });
    paint_at(element);
    ASSERT_EQ(line().len(), 15u);
    const float third_middle = element.left() + (line().x_for_index(6) + line().x_for_index(9)) / 2;
    EXPECT_EQ(get().index_for_mouse_position({third_middle + 0.5f, 60}), 4u)
        << "where the fourth character starts";
    EXPECT_EQ(get().index_for_mouse_position({third_middle - 0.5f, 60}), 3u);
}

TEST_F(DrawnLineTest, ALayoutOlderThanTheContentStillGivesACharacterBoundary) {
    set_state("ab", {0, 0});
    paint_at(element);
    const float x1 = element.left() + line().x_for_index(1);
    set_state("\xC3\xA9", {0, 0});  // one character of two bytes, not yet drawn
    EXPECT_EQ(get().index_for_mouse_position({x1, 60}), 0u);
    set_state("a", {0, 0});
    EXPECT_EQ(get().index_for_mouse_position({x1 + 40, 60}), 1u);
}

}  // namespace
}  // namespace vorn
