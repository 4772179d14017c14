// What the text element draws: placeholder, bullets, the composition's underline, the
// selection under the text and the caret, probed in drawn frames.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "view_fixture.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

const kit::Pixel kWhite{255, 255, 255, 255};

class TextLookTest : public ViewTest {
protected:
    // The brightest pixel in a box of the last frame: a fully covered glyph stem shows the text
    // colour itself.
    kit::Pixel brightest(kit::Bounds box) {
        kit::Pixel best{};
        for (float y = box.top() + 0.5f; y < box.bottom(); ++y)
            for (float x = box.left() + 0.5f; x < box.right(); ++x)
                if (const kit::Pixel p = h.pixel({x, y});
                    p.r + p.g + p.b > best.r + best.g + best.b)
                    best = p;
        return best;
    }
    // The rows of the text element where every pixel from x0 up to x1 matches.
    std::vector<int> rows_where(const kit::Entity<Field>& f, float x0, float x1,
                                const std::function<bool(kit::Pixel)>& match) {
        const kit::Bounds t = text_bounds(f);
        std::vector<int> rows;
        for (float y = t.top() + 0.5f; y < t.bottom(); ++y) {
            bool all = true;
            for (float x = x0 + 0.5f; x < x1 && all; ++x) all = match(h.pixel({x, y}));
            if (all) rows.push_back(static_cast<int>(y));
        }
        return rows;
    }
    static bool is_white(kit::Pixel p) { return kit::near(p, kWhite, 8); }
};

TEST_F(TextLookTest, EmptyFieldsShowTheirPlaceholdersMutedAndInClear) {
    frame(2ms, "field-unfocused");
    const kit::Pixel muted = over(theme::palette::text_muted, field_bg());
    for (const auto* f : {&username, &password}) {
        EXPECT_TRUE(kit::near(brightest(text_bounds(*f)), muted, 3))
            << describe(brightest(text_bounds(*f)));
    }
    EXPECT_EQ(line(password).len(), std::string_view("Password").size()) << "not bullets";
}

TEST_F(TextLookTest, AMaskedFieldShowsABulletPerCharacterUntilRevealed) {
    set_text(password,
             "s\xC3\xA9"
             "cret",
             {0, 0});
    frame(2ms, "field-masked");
    EXPECT_EQ(line(password).len(), 18u);
    const kit::Bounds t = text_bounds(password);
    const float bullet = line(password).x_for_index(3);
    EXPECT_TRUE(is_white(brightest({t.origin, {bullet, t.size.height}}))) << "in the text colour";

    edit(password, [](Field& f, kit::Context<Field>& cx) { f.toggle_reveal(cx); });
    frame(0ms, "field-revealed");
    EXPECT_EQ(line(password).len(), 7u);
}

TEST_F(TextLookTest, TheCompositionIsUnderlinedInTheTextColour) {
    focus(username);
    set_text(username, "xy", {2, 2});
    frame();
    edit(username, [](Field& f, kit::Context<Field>& cx) { f.compose_text({}, "ab", {}, cx); });
    frame(2ms, "field-composing");
    const kit::Bounds t = text_bounds(username);
    const float from = t.left() + line(username).x_for_index(2),
                to = t.left() + line(username).width();
    // Whole pixels inside the span: its ends may fall inside a pixel.
    const std::vector<int> underline = rows_where(username, from + 1, to - 1, is_white);
    ASSERT_EQ(underline.size(), 1u) << "one row, 1 px thick, under the composed span";
    EXPECT_TRUE(rows_where(username, t.left(), from - 1, is_white).empty())
        << "nothing under the text before it";

    edit(username, [](Field& f, kit::Context<Field>&) { f.end_composition(); });
    frame();
    EXPECT_TRUE(rows_where(username, from + 1, to - 1, is_white).empty());
}

TEST_F(TextLookTest, TheSelectionLiesUnderTheTextAndStaysWhenUnfocused) {
    focus(username);
    set_text(username, "abcdef", {1, 4});
    frame();
    frame(2ms, "field-selected");
    const kit::Bounds t = text_bounds(username);
    const float from = t.left() + line(username).x_for_index(1),
                to = t.left() + line(username).x_for_index(4);
    const kit::Pixel selection =
        over(theme::with_alpha8(theme::palette::accent_blue, 85), field_bg());
    // The top row of the line holds no glyph: only the highlight.
    EXPECT_FALSE(rows_where(username, from + 1, to - 1, [&](kit::Pixel p) {
                     return kit::near(p, selection, 2);
                 }).empty());
    EXPECT_TRUE(kit::near(h.pixel({from - 1.5f, t.top() + 0.5f}), field_bg(), 1));
    EXPECT_TRUE(kit::near(h.pixel({to + 1.5f, t.top() + 0.5f}), field_bg(), 1));
    // Text over it, still in the text colour.
    EXPECT_TRUE(is_white(brightest({{from, t.top()}, {to - from, t.size.height}})));
    // No caret with a selection: nothing white in the column where it would be.
    EXPECT_FALSE(is_white(h.pixel({to + 1, t.top() + 1.5f})));

    focus(password);
    frame(2ms);
    EXPECT_TRUE(kit::near(h.pixel({from + 1, t.top() + 0.5f}), selection, 2))
        << "kept while unfocused";
}

TEST_F(TextLookTest, TheCaretStandsAtTheDrawnOffsetOnlyWhileFocused) {
    // After the third of five characters, the second of two bytes: bullet offset 9.
    set_text(password,
             "a\xC3\xA9"
             "bcd",
             {4, 4});
    frame(2ms);
    const kit::Bounds t = text_bounds(password);
    const float x = std::floor(t.left() + line(password).x_for_index(9));
    EXPECT_FALSE(is_white(h.pixel({x + 1.5f, t.top() + 1.5f}))) << "no caret while unfocused";

    focus(password);
    frame();
    for (const float y : {t.top() + 0.5f, t.top() + 13, t.bottom() - 0.5f})
        EXPECT_TRUE(is_white(h.pixel({x + 1.5f, y}))) << "the caret's full height at y " << y;
    EXPECT_FALSE(is_white(h.pixel({x - 1.5f, t.top() + 0.5f})));
    EXPECT_FALSE(is_white(h.pixel({x + 3.5f, t.top() + 0.5f})));

    // Blinked off, it is not drawn.
    edit(password, [](Field& f, kit::Context<Field>& cx) {
        f.cursor_visible = false;
        cx.notify();
    });
    frame();
    EXPECT_FALSE(is_white(h.pixel({x + 1.5f, t.top() + 0.5f})));
}

TEST_F(TextLookTest, AnEmptyFocusedFieldHasItsCaretAtTheLeftEdge) {
    focus(username);
    frame(2ms);
    const kit::Bounds t = text_bounds(username);
    EXPECT_TRUE(is_white(h.pixel({t.left() + 0.5f, t.top() + 0.5f})));
    EXPECT_TRUE(is_white(h.pixel({t.left() + 1.5f, t.bottom() - 0.5f})));
}

}  // namespace
}  // namespace vorn
