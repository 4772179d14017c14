// Texts held to a number of lines: a text that needs more shows its first lines and ends, on
// the last, after the last whole character that fits beside an ellipsis; one that fits is left
// alone; words wider than a line break where they must; the ink stays on the lines.
#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <QImage>
#include <chrono>
#include <memory>
#include <optional>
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

// Whether a grapheme cluster starts or ends at `byte` of `text`.
bool between_clusters(const std::string& text, std::size_t byte) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    icu::LocalUTextPointer source(utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    it->setText(source.getAlias(), status);
    return U_SUCCESS(status) && it->isBoundary(static_cast<int32_t>(byte));
}

// A letter with `marks` accents stacked above it and as many below.
std::string stacked(const std::string& letter, int marks = 12) {
    std::string out = letter;
    for (int i = 0; i < marks; ++i) out += "\u0301";
    for (int i = 0; i < marks; ++i) out += "\u0316";
    return out;
}

std::string without_separators(std::string s) {
    for (std::size_t at; (at = s.find("\u2028")) != std::string::npos;) s.replace(at, 3, "\n");
    return s;
}

// Every script is cut by width: each line no wider than the box, the cut between grapheme
// clusters (an emoji sequence, a flag, a letter with its marks kept or dropped whole), and never
// the ellipsis alone where there is something to show. Blank lines before the text and blank
// space after it take no line; a tab that wraps alone takes no width.
TEST_F(LineClamp, EveryScriptIsCutByWidthBetweenClusters) {
    struct Case {
        const char* what;
        std::string text;
        bool cut = true;
        // Where what is shown starts in the text: past the blank lines before it.
        std::size_t shown_from = 0;
    };
    const std::vector<Case> cases{
        {"Arabic", repeated("تعذر على الخادم قبول هذا الطلب ", 60)},
        {"Hebrew", repeated("השרת לא יכול לקבל את הבקשה הזאת ", 60)},
        {"right-to-left first", repeated("שגיאה 404 in module vorn-core ", 60)},
        {"left-to-right first", repeated("Error: השרת לא זמין, try again ", 60)},
        {"family emoji", repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", 400)},
        {"astronaut with a skin tone", repeated("\U0001F9D1\U0001F3FD\u200D\U0001F680 ", 400)},
        {"flags", repeated("\U0001F1EF\U0001F1F5\U0001F1E9\U0001F1EA\U0001F1E7\U0001F1F7", 300)},
        {"stacked marks", repeated(stacked("a") + stacked("e") + " ", 200)},
        {"Chinese", repeated("服务器暂时无法处理此请求。", 60)},
        {"Thai", repeated("เซิร์ฟเวอร์ไม่สามารถดำเนินการตามคำขอนี้ได้", 40)},
        {"a word longer than a line", repeated("Donaudampfschiff", 100)},
        {"tabs", repeated("a\tb\t\tc ", 40)},
        {"newlines", "one\ntwo\nthree\nfour\nfive"},
        {"right-to-left lines and a tab", "שורה א\n\tשורה ב\nשורה ג\nשורה ד"},
        {"leading blank lines", "\n\n \n\t\n" + repeated("word ", 300), true, 6},
        {"trailing blank lines", "first\n\n\n \n\t", false},
        {"only spaces", std::string(5000, ' '), false},
    };
    for (const Case& c : cases) {
        for (const std::size_t limit : {1u, 3u}) {
            // The widest holds more of some texts than the limit lets the text system read.
            for (const float width : {57.f, 120.f, 2000.f}) {
                SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(limit) + " lines, " +
                             std::to_string(int(width)) + " px");
                const WrappedText laid = layout(c.text, limit, width);
                EXPECT_GE(laid.line_count(), 1u);
                EXPECT_LE(laid.line_count(), limit);
                EXPECT_EQ(laid.size().height, 20.f * laid.line_count());
                EXPECT_LE(laid.size().width, width) << "a line is wider than the box";
                ASSERT_EQ(laid.cut_text().has_value(), c.cut);
                if (!c.cut) continue;
                const std::string& shown = *laid.cut_text();
                ASSERT_TRUE(shown.ends_with(kEllipsis)) << shown;
                const std::string start = without_separators(shown.substr(0, shown.size() - kEllipsis.size()));
                const std::string text = c.text.substr(c.shown_from);
                EXPECT_TRUE(text.starts_with(start)) << shown;
                EXPECT_TRUE(between_clusters(text, start.size())) << "the cut splits a cluster: " << shown;
                EXPECT_FALSE(start.empty()) << "only the ellipsis shows";
            }
        }
    }
}

// The cut in a few exact cases.
TEST_F(LineClamp, CutsExactly) {
    const float narrow = layout("aaaa \u2026", 0, 1000).size().width + 0.5f;
    ASSERT_LT(narrow, layout("aaaa b\u2026", 0, 1000).size().width);
    struct Case {
        const char* what;
        std::string text;
        std::size_t limit;
        float width;
        std::optional<std::string> shown;
    };
    const std::vector<Case> cases{
        // Room for "aaaa …" but not for "aaaa b…": the space goes, not the room.
        {"a cut right after a space", "aaaa " + std::string(40, 'b'), 1, narrow, "aaaa" + kEllipsis},
        {"hard breaks end the cut line", "first\nsecond\nthird\nfourth", 2, 120, "first\u2028second" + kEllipsis},
        {"blank lines before the text", "\n \n\t\nfirst\nsecond\nthird", 2, 120, "first\u2028second" + kEllipsis},
        {"blank lines after the text", "first\nsecond\n\n\n", 2, 120, std::nullopt},
        {"a blank last line", "first\n\nthird", 2, 120, "first\u2028" + kEllipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(layout(c.text, c.limit, c.width).cut_text(), c.shown);
    }
}

Div text_root() {
    return div().font_family("DejaVu Sans").text_size(16).line_height(line_height_px(20)).text_color(white());
}

bool is_dark(const QImage& frame, int x, int y) {
    const QRgb p = frame.pixel(x, y);
    return std::max({qRed(p), qGreen(p), qBlue(p)}) < 8;
}

// The ellipsis ends the cut line where the text's direction ends it: on the left of a
// right-to-left paragraph, whatever the line starts with; on the right of a left-to-right one.
TEST_F(LineClamp, TheEllipsisEndsTheLineInTheTextsDirection) {
    struct Case {
        const char* what;
        std::string text;
        bool on_the_left;
    };
    const std::vector<Case> cases{
        {"Arabic", repeated("تعذر على الخادم قبول هذا الطلب ", 20), true},
        {"Hebrew", repeated("השרת לא יכול לקבל את הבקשה הזאת ", 20), true},
        {"Hebrew with Latin on the cut line", "השרת אמר: " + repeated("module vorn-core failed ", 20), true},
        {"Latin with Hebrew on the cut line", "The server said: " + repeated("השרת לא זמין ", 20), false},
        {"Latin", repeated("one two three four ", 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cut text's second line, and an ellipsis alone at the start of a line below.
        Harness h(app_, [&](Window&, App&) -> AnyElement {
            return text_root()
                .flex_col()
                .child(div().width(px(120)).line_clamp(2).child(AnyElement(c.text)))
                .child(div().width(px(120)).child(AnyElement("x\n" + kEllipsis)));
        }, {200, 80});
        const QImage& frame = h.render(std::string("line_clamp_ellipsis_") + (c.on_the_left ? "left_" : "right_") +
                                       std::to_string(&c - cases.data()));
        bool same = true;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 16; ++x) same &= frame.pixel(x, 20 + y) == frame.pixel(x, 60 + y);
        EXPECT_EQ(same, c.on_the_left);
    }
}

// A held text keeps its ink on its lines: marks stacked far above and below a letter, and a
// letter wider than the box, are cut at the box (a pixel wider for the antialiasing).
TEST_F(LineClamp, TheInkStaysOnTheLines) {
    const std::vector<std::pair<std::string, float>> cases{
        {repeated(stacked("a", 30) + " ", 30), 100},
        {repeated("W", 30), 8},
        {repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467", 9), 10},
    };
    for (const auto& [text, width] : cases) {
        Harness h(app_, [&](Window&, App&) -> AnyElement {
            return text_root().padding(px(60)).child(
                div().id("box").width(px(width)).line_clamp(2).child(AnyElement(text)));
        }, {300, 300});
        const QImage& frame = h.render("line_clamp_ink_" + std::to_string(int(width)));
        const Bounds box = *h.bounds("box");
        int inside = 0, outside = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                if (is_dark(frame, x, y)) continue;
                const bool held = x >= box.left() - 1 && x < box.right() + 1 && y >= box.top() && y < box.bottom();
                ++(held ? inside : outside);
            }
        }
        EXPECT_GT(inside, 0) << width;
        EXPECT_EQ(outside, 0) << width;
    }
}

// A held text whose ink fits its lines paints exactly as the same text without a limit, also
// where accents reach past lines shorter than the font.
TEST_F(LineClamp, AHeldTextThatFitsPaintsAsAFreeOne) {
    const std::vector<std::string> texts{"Ångström, Çedilla", "مرحبا بالعالم", "שלום עולם",
                                         "Wy \U0001F44D\U0001F3FD", "a\tb", "Go \U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"};
    for (const float line_height : {20.f, 12.f}) {
        Harness h(app_, [&](Window&, App&) -> AnyElement {
            Div held = div().flex_col().width(px(150)).line_clamp(2), free = div().flex_col().width(px(150));
            for (const std::string& t : texts) {
                held.child(div().height(px(30)).child(AnyElement(t)));
                free.child(div().height(px(30)).child(AnyElement(t)));
            }
            return text_root().line_height(line_height_px(line_height)).flex_row().child(std::move(held)).child(
                std::move(free));
        }, {300, 180});
        const QImage& frame = h.render("line_clamp_fits_" + std::to_string(int(line_height)));
        int differ = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 150; ++x) differ += frame.pixel(x, y) != frame.pixel(x + 150, y);
        EXPECT_EQ(differ, 0) << line_height;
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
