// Texts held to a number of lines: a text that needs more shows its first lines and ends, on
// the last, after the last whole character that fits beside an ellipsis; one that fits is left
// alone; words wider than a line break where they must.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kit/harness.h"
#include "kit/kit.h"
#include "test_fonts.h"

namespace kit {
namespace {

const std::string kEllipsis = "\u2026";

class LineClamp : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testing_support::register_test_font(app_)); }
    WrappedText layout(const std::string& text, std::size_t max_lines, float width = 120) {
        return app_.text_system().layout_text(text, Font{"DejaVu Sans", 400}, 16, 20, width, max_lines);
    }
    App app_;
};

std::string repeated(const std::string& part, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

TEST_F(LineClamp, CutsOnlyWhatDoesNotFitAndStaysInsideItsWidth) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t lines;  // lines shown
        bool cut;
    };
    const std::vector<Case> cases{
        {"one short line", "Try again.", 1, false},
        {"as many lines as allowed", "one two\nthree\nfour", 3, false},
        {"words past the last line", repeated("one two three four ", 20), 3, true},
        {"a word wider than the box", std::string(500, 'x'), 3, true},
        {"a path", "/home/ada/" + repeated("data/", 80), 3, true},
        {"hard line breaks", "first\nsecond\nthird\nfourth\nfifth", 3, true},
        {"a huge text", repeated("word ", 200'000), 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WrappedText laid = layout(c.text, 3);
        EXPECT_EQ(laid.line_count(), c.lines);
        EXPECT_EQ(laid.size().height, 20.f * c.lines);
        EXPECT_LE(laid.size().width, 120);
        ASSERT_EQ(laid.cut_text().has_value(), c.cut);
        if (!c.cut) continue;
        const std::string& shown = *laid.cut_text();
        ASSERT_TRUE(shown.ends_with(kEllipsis)) << shown;
        std::string start = shown.substr(0, shown.size() - kEllipsis.size());
        EXPECT_FALSE(start.ends_with(" ")) << "no space before the ellipsis: " << shown;
        // Hard breaks come back as line separators; otherwise the text's own start.
        for (std::size_t at; (at = start.find("\u2028")) != std::string::npos;) start.replace(at, 3, "\n");
        EXPECT_TRUE(c.text.starts_with(start)) << shown;
    }
}

TEST_F(LineClamp, HardBreaksEndTheCutLine) {
    const WrappedText laid = layout("first\nsecond\nthird\nfourth", 2);
    EXPECT_EQ(laid.cut_text(), "first\u2028second" + kEllipsis);
}

// The cut falls between grapheme clusters: an accent written as a combining mark and a thumb
// with a skin tone are never parted from what they belong to.
TEST_F(LineClamp, TheCutNeverSplitsACharacter) {
    for (const std::string& cluster : {std::string("e\u0301"), std::string("\U0001F44D\U0001F3FD")}) {
        const std::string text = repeated(cluster, 400);
        for (float width : {40.f, 57.f, 83.f, 120.f}) {
            const WrappedText laid = layout(text, 2, width);
            ASSERT_TRUE(laid.cut_text());
            const std::string& shown = *laid.cut_text();
            std::string start = shown.substr(0, shown.size() - kEllipsis.size());
            for (std::size_t at; (at = start.find("\u2028")) != std::string::npos;) start.erase(at, 3);
            EXPECT_EQ(start.size() % cluster.size(), 0u) << width;
            EXPECT_EQ(start, repeated(cluster, start.size() / cluster.size())) << width;
        }
    }
}

TEST_F(LineClamp, NoLimitWrapsAsBefore) {
    const std::string words = repeated("one two three four ", 20);
    const WrappedText free = layout(words, 0);
    EXPECT_GT(free.line_count(), 3u);
    EXPECT_FALSE(free.cut_text());
    // Without a limit a long word keeps its line and runs past the box.
    EXPECT_GT(layout(std::string(500, 'x'), 0).size().width, 120);
}

// The limit is a text style, inherited like the others: the element takes the cut text's
// height, and what it reports painted is what it shows.
TEST_F(LineClamp, ATextElementTakesItFromItsStyle) {
    const std::string words = repeated("one two three four ", 20);
    Harness h(app_, [&](Window&, App&) -> AnyElement {
        return div()
            .font_family("DejaVu Sans")
            .text_size(16)
            .line_height(line_height_px(20))
            .text_color(white())
            .flex_col()
            .child(div().id("held").width(px(120)).line_clamp(2).child(div().child(AnyElement(words))))
            .child(div().id("free").width(px(120)).child(AnyElement(words)));
    }, {600, 800});
    h.render("line_clamp");
    EXPECT_EQ(h.bounds("held")->size.height, 40);
    EXPECT_GT(h.bounds("free")->size.height, 60);
    bool cut_painted = false;
    for (const Window::Painted& p : h.window().painted())
        cut_painted |= p.content.ends_with(kEllipsis) && words.starts_with(p.content.substr(0, 10));
    EXPECT_TRUE(cut_painted);
    EXPECT_TRUE(h.find_painted(words)) << "the free text is painted whole";
}

}  // namespace
}  // namespace kit
