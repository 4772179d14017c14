// Text: fonts registered from memory, shaping a line from styled runs, and the wrapped text
// layouts of text elements (cached across two frames).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/color.h"
#include "kit/geometry.h"
#include "kit/result.h"
#include "kit/style.h"

namespace kit {

class Window;

struct Font {
    std::string family;
    int weight = 400;
    FontStyle style = FontStyle::Normal;
    friend bool operator==(const Font&, const Font&) = default;
};

struct Underline {
    float thickness = 1;
    std::optional<Hsla> color;  // the run's colour when unset
};

// A span of UTF-8 bytes drawn in one font and colour.
struct TextRun {
    std::size_t len = 0;
    Font font;
    Hsla color;
    std::optional<Underline> underline;
};

// A glyph's position and the byte of the text it came from.
struct ShapedGlyph {
    float x = 0;
    std::size_t index = 0;
};

class ShapedLine {
public:
    struct Impl;
    ShapedLine() = default;
    explicit ShapedLine(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

    float width() const;
    float font_size() const;
    std::size_t len() const;  // bytes
    const std::vector<ShapedGlyph>& glyphs() const;
    // x of the first glyph at or after byte `index`; the width when there is none.
    float x_for_index(std::size_t index) const;
    // Paints with the line's box top-left at origin, the glyphs centred in line_height.
    void paint(Window& window, Point origin, float line_height) const;

private:
    std::shared_ptr<const Impl> impl_;
};

// Text wrapped to a width, as a text element lays it out.
class WrappedText {
public:
    struct Impl;
    explicit WrappedText(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    Size size() const;
    std::size_t line_count() const;
    // What is shown when a line limit cut the text: its first lines, ending in an ellipsis.
    const std::optional<std::string>& cut_text() const;
    // Paints with its first line at the top of `box`. A text with a line limit keeps its ink on
    // its lines inside the box (as tall as its font's glyphs where those are taller than a line).
    void paint(Window& window, Bounds box, Hsla color) const;

private:
    std::shared_ptr<Impl> impl_;
};

class TextSystem {
public:
    TextSystem();
    ~TextSystem();

    // All or none: on a failure the fonts added by this call are removed again.
    Result<void> register_fonts(std::span<const std::span<const std::uint8_t>> fonts);
    std::vector<std::string> registered_families() const;

    ShapedLine shape_line(std::string_view text, float font_size, std::span<const TextRun> runs);
    // wrap_width: none for one line per paragraph. max_lines: 0 for no limit; otherwise a text
    // that needs more lines shows its first ones and ends after the last whole character that
    // fits with an ellipsis on the last, and a word wider than a line breaks where it must.
    WrappedText layout_text(std::string_view text, const Font& font, float font_size, float line_height,
                            std::optional<float> wrap_width, std::size_t max_lines = 0);
    // Drops layouts that were not used since the last call.
    void end_frame();

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
    std::vector<int> font_ids_;
};

}  // namespace kit
