// Reading the account card's text back from a frame: the lines of light "ink" on the dark card,
// and the size a text takes when the kit lays it out.
#pragma once

#include <QImage>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"
#include "kit/text_system.h"

namespace vorn::views::testing {

// The card's content column: 48 px padding on both sides of its 404 px.
constexpr int kColumnLeft = 48, kColumnRight = 356;

// Lighter than anything the dark card shows of the backdrop behind it.
inline bool is_ink(QRgb p) {
    return std::max({qRed(p), qGreen(p), qBlue(p)}) > 90;
}

// A run of rows with ink, and how far the ink reaches in them.
struct InkLine {
    int top = 0, bottom = 0;  // rows [top, bottom)
    int left = 0, right = 0;  // columns [left, right)
    int brightest = 0;        // highest channel of the lightest pixel
    int width() const { return right - left; }
};

// The ink lines of the column between rows `from` and `to`, skipping the rows of `skip`
// (fields, buttons, links); lines are split where three rows in a row hold no ink.
inline std::vector<InkLine> ink_lines(const QImage& frame, int from, int to,
                                      const std::vector<kit::Bounds>& skip = {}) {
    std::vector<InkLine> lines;
    std::optional<InkLine> open;
    int blank = 0;
    for (int y = from; y < to; ++y) {
        const bool skipped = std::any_of(skip.begin(), skip.end(), [&](const kit::Bounds& b) {
            return y + 1 > b.top() && y < b.bottom();
        });
        int left = kColumnRight, right = kColumnLeft, brightest = 0;
        if (!skipped) {
            for (int x = kColumnLeft - 4; x < kColumnRight + 4; ++x) {
                const QRgb p = frame.pixel(x, y);
                if (!is_ink(p)) continue;
                left = std::min(left, x), right = std::max(right, x + 1);
                brightest = std::max({brightest, qRed(p), qGreen(p), qBlue(p)});
            }
        }
        if (right > left) {
            if (!open) open = InkLine{y, y + 1, left, right, brightest};
            open->bottom = y + 1;
            open->left = std::min(open->left, left), open->right = std::max(open->right, right);
            open->brightest = std::max(open->brightest, brightest);
            blank = 0;
        } else if (open && ++blank >= 3) {
            lines.push_back(*open);
            open.reset();
        }
    }
    if (open) lines.push_back(*open);
    return lines;
}

// The width and line count of `text` laid out as a text element does, wrapped to the column.
struct TextSize {
    float width = 0;
    std::size_t lines = 0;
};
inline TextSize text_size(kit::App& app, std::string_view text, std::string_view family, int weight,
                          float size, float line_height) {
    const kit::WrappedText t =
        app.text_system().layout_text(text, kit::Font{std::string(family), weight}, size,
                                      line_height, float(kColumnRight - kColumnLeft));
    return {t.size().width, t.line_count()};
}

}  // namespace vorn::views::testing
