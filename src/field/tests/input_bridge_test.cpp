// The eight operations the platform's text input calls, in UTF-16 code units: selection and
// composition answers, reading text, composing, and positions on the last drawn line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "field_fixture.h"

namespace vorn {
namespace {

const std::string smiley = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 code units
const std::string e_acute = "\xC3\xA9";         // U+00E9: two bytes, one code unit

TEST_F(FieldTest, SelectionAndCompositionAnswerInUtf16) {
    set_state(smiley, {4, 4});
    EXPECT_EQ(get().selection_utf16(), (kit::Utf16Selection{{2, 2}, false}));
    EXPECT_EQ(get().composition_utf16(), std::nullopt);

    set_state("a" + smiley + "b", {1, 5}, /*reversed=*/true, ByteRange{1, 5});
    EXPECT_EQ(get().selection_utf16(), (kit::Utf16Selection{{1, 3}, true}));
    EXPECT_EQ(get().composition_utf16(), (Utf16Range{1, 3}));
}

TEST_F(FieldTest, TextInRangeIsClampedAndNeverMasked) {
    for (const bool masked : {false, true}) {
        set_state("hello", {0, 0});
        edit([&](Field& f, kit::Context<Field>&) { f.masked = masked; });
        std::optional<Utf16Range> adjusted;
        EXPECT_EQ(get().text_in_utf16_range({0, 1000}, adjusted), "hello");
        EXPECT_EQ(adjusted, (Utf16Range{0, 5}));
    }
    set_state("a" + smiley, {0, 0});
    std::optional<Utf16Range> adjusted;
    EXPECT_EQ(get().text_in_utf16_range({1, 2}, adjusted), smiley)
        << "an end inside a pair moves past it";
    EXPECT_EQ(adjusted, (Utf16Range{1, 3}));
}

TEST_F(FieldTest, ComposingReplacesTheCompositionAndPlacesTheCaret) {
    set_state(e_acute + e_acute, {4, 4});
    const auto compose = [&](std::optional<Utf16Range> range, std::string text,
                             std::optional<Utf16Range> selected) {
        edit([&](Field& f, kit::Context<Field>& cx) {
            f.has_error = true;
            f.cursor_visible = false;
            f.compose_text(range, text, selected, cx);
        });
        EXPECT_FALSE(get().has_error);
        EXPECT_TRUE(get().cursor_visible);
    };

    compose({}, "ab", {});
    EXPECT_EQ(*get().content, e_acute + e_acute + "ab");
    EXPECT_EQ(get().composition_utf16(), (Utf16Range{2, 4}));
    EXPECT_EQ(get().selected_range, (ByteRange{6, 6}));

    // Again without a range: the composition goes, not the selection.
    compose({}, "abc", Utf16Range{1, 1});
    EXPECT_EQ(*get().content, e_acute + e_acute + "abc");
    EXPECT_EQ(get().marked_range, (ByteRange{4, 7}));
    EXPECT_EQ(get().selected_range, (ByteRange{5, 5})) << "after the first composed letter";

    // A sub-range counts in the composed text, a non-ASCII one too, and stops at its end.
    compose({}, smiley + "x", Utf16Range{2, 9});
    EXPECT_EQ(get().selected_range, (ByteRange{8, 9}));

    compose({}, "", {});
    EXPECT_EQ(*get().content, e_acute + e_acute);
    EXPECT_EQ(get().marked_range, std::nullopt);
    EXPECT_EQ(get().selected_range, (ByteRange{4, 4}));

    // An explicit range is replaced whatever the selection.
    compose(Utf16Range{0, 1}, "E", {});
    EXPECT_EQ(*get().content, "E" + e_acute);
    EXPECT_EQ(get().marked_range, (ByteRange{0, 1}));
    EXPECT_EQ(notifications, 5);
}

// What the platform hands over is outside input: text that is not UTF-8 is mended (each
// ill-formed sequence a U+FFFD), and a range given end first stands for the same text as the
// range the right way round; the content stays UTF-8 and the ranges in order.
TEST_F(FieldTest, OutsideTextAndReversedRangesKeepTheContentWhole) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::function<void(Field&, kit::Context<Field>&)> edit;
        std::string content;
        ByteRange selection;
        std::optional<ByteRange> composition;
    };
    const Case cases[] = {
        {"an overlong space typed",
         [](Field& f, kit::Context<Field>& cx) { f.replace_text({}, "\xC0\xA0", cx); },
         "ab" + replacement + replacement + "cd", {8, 8}, {}},
        {"a surrogate and a cut character composed",
         [](Field& f, kit::Context<Field>& cx) { f.compose_text({}, "\xED\xA0\x80x\xF0\x9F", {}, cx); },
         "ab" + replacement + replacement + replacement + "x" + replacement + "cd", {15, 15},
         ByteRange{2, 15}},
        {"a reversed range replaced",
         [](Field& f, kit::Context<Field>& cx) { f.replace_text(Utf16Range{3, 1}, "X", cx); },
         "aXd", {2, 2}, {}},
        {"a reversed selection in a composition",
         [](Field& f, kit::Context<Field>& cx) { f.compose_text({}, "xyz", Utf16Range{2, 0}, cx); },
         "abxyzcd", {2, 4}, ByteRange{2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_state("abcd", {2, 2});
        edit(c.edit);
        EXPECT_EQ(*get().content, c.content);
        EXPECT_EQ(get().selected_range, c.selection);
        EXPECT_EQ(get().marked_range, c.composition);
    }

    set_state("abcd", {0, 0});
    std::optional<Utf16Range> adjusted;
    EXPECT_EQ(get().text_in_utf16_range({3, 1}, adjusted), "bc");
    EXPECT_EQ(adjusted, (Utf16Range{1, 3}));
}

TEST_F(FieldTest, EndingACompositionKeepsTextAndCaretWithoutARedraw) {
    set_state("abc", {3, 3}, false, ByteRange{1, 3});
    edit([](Field& f, kit::Context<Field>&) { f.end_composition(); });
    EXPECT_EQ(*get().content, "abc");
    EXPECT_EQ(get().selected_range, (ByteRange{3, 3}));
    EXPECT_EQ(get().marked_range, std::nullopt);
    EXPECT_EQ(notifications, 0);
}

TEST_F(DrawnLineTest, NothingIsPlacedBeforeTheFirstPaint) {
    set_state("abc", {0, 0});
    EXPECT_EQ(get().bounds_of_utf16_range({0, 1}, element), std::nullopt);
    EXPECT_EQ(get().utf16_index_at_point({110, 60}), std::nullopt);
}

TEST_F(DrawnLineTest, BoundsOfARangeSpanItsGlyphs) {
    set_state("a" + smiley + "b", {0, 0});
    paint_at(element);
    const float a_end = line().x_for_index(1), smiley_end = line().x_for_index(5);
    EXPECT_EQ(get().bounds_of_utf16_range({1, 3}, element),
              (kit::Bounds{{100 + a_end, 50}, {smiley_end - a_end, 26}}));

    // Masked: the first character is the first bullet, whatever its own size.
    set_state(e_acute + "bc", {0, 0});
    edit([](Field& f, kit::Context<Field>&) { f.masked = true; });
    paint_at(element);
    const float bullet = line().x_for_index(3);
    EXPECT_GT(bullet, 0);
    EXPECT_EQ(get().bounds_of_utf16_range({0, 1}, element), (kit::Bounds{{100, 50}, {bullet, 26}}));
}

TEST_F(DrawnLineTest, IndexAtAPointReadsTheGlyphAtOrLeftOfIt) {
    set_state("a" + smiley + "bc", {0, 0});
    paint_at(element);
    const float left = element.left(), top = element.top();
    const float b_x = left + line().x_for_index(5);
    struct Case {
        const char* name;
        kit::Point point;
        std::optional<std::size_t> utf16;
    } cases[] = {
        {"the left edge counts as inside", {left, top}, 0},
        {"inside the first glyph", {left + 1, top + 13}, 0},
        {"at a glyph's start", {b_x, top + 13}, 3},
        {"just left of it", {b_x - 0.5f, top + 13}, 1},
        {"the bottom edge counts", {b_x + 0.5f, top + 26}, 3},
        {"at the line's end", {left + line().width(), top + 13}, std::nullopt},
        {"beyond the line inside the element", {left + 290, top + 13}, std::nullopt},
        {"above the element", {left + 1, top - 0.5f}, std::nullopt},
        {"left of the element", {left - 0.5f, top + 13}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get().utf16_index_at_point(c.point), c.utf16);
    }

    // Masked: the third bullet stands for the third character.
    set_state(e_acute + smiley + "cd", {0, 0});
    edit([](Field& f, kit::Context<Field>&) { f.masked = true; });
    paint_at(element);
    EXPECT_EQ(get().utf16_index_at_point({left + line().x_for_index(6) + 1, top + 13}), 3u);
}

}  // namespace
}  // namespace vorn
