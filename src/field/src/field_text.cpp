// The field's text element: the drawn line with its runs (the composition underlined), the
// caret or selection quad, and the input handler while focused.
#include "field/field_text.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "field/display.h"
#include "field/input_handler.h"
#include "kit/app.h"
#include "kit/context.h"
#include "kit/window.h"
#include "theme/palette.h"

namespace vorn {
namespace {

using theme::palette::accent_blue;
using theme::palette::text_muted;
using theme::palette::white;

constexpr float kCaretWidth = 2;

float rounded_line_height(const kit::TextStyle& style, float rem) {
    return std::round(style.line_height.to_px(style.size.to_px(rem), rem));
}

}  // namespace

kit::LayoutId FieldText::request_layout(kit::Window& window, kit::App&) {
    line_height_ = rounded_line_height(window.text_style(), window.rem_size());
    kit::LayoutStyle style;
    style.width = kit::percent(100);
    style.height = kit::px(line_height_);
    return window.request_layout(style, {});
}

void FieldText::prepaint(kit::Bounds bounds, kit::Window& window, kit::App& app) {
    const Field& field = field_.read(app);
    const kit::TextStyle style = window.text_style();
    const std::string_view content = *field.content;
    const bool masked = field.masked;

    std::string bullets;
    std::string_view shown = content;
    kit::Hsla color = style.color;
    if (content.empty()) {
        shown = *field.placeholder;
        color = text_muted;
    } else if (masked) {
        bullets = bullets_for(content);
        shown = bullets;
    }
    const auto shown_offset = [&](std::size_t offset) {
        return display_offset(content, offset, masked);
    };

    const kit::TextRun base{
        shown.size(), {style.family, style.weight, style.style}, color, std::nullopt};
    std::vector<kit::TextRun> runs;
    if (!content.empty() && field.marked_range) {
        const std::size_t s = shown_offset(field.marked_range->start);
        const std::size_t e = shown_offset(field.marked_range->end);
        kit::TextRun before = base, composed = base, after = base;
        before.len = s;
        composed.len = e - s;
        composed.underline = kit::Underline{1, color};
        after.len = shown.size() - e;
        for (const kit::TextRun& run : {before, composed, after})
            if (run.len > 0) runs.push_back(run);
    } else {
        runs.push_back(base);
    }

    FieldTextLayout layout{
        app.text_system().shape_line(shown, style.size.to_px(window.rem_size()), runs),
        std::nullopt, std::nullopt};
    const auto x_of = [&](std::size_t offset) {
        return bounds.left() + layout.line.x_for_index(shown_offset(offset));
    };
    const ByteRange selection = field.selected_range;
    if (selection.start < selection.end && !content.empty()) {
        const float from = x_of(selection.start), to = x_of(selection.end);
        layout.selection = Quad{{{from, bounds.top()}, {to - from, bounds.size.height}},
                                theme::with_alpha8(accent_blue, 85)};
    } else {
        const float x = content.empty() ? bounds.left() : x_of(field.caret_offset());
        layout.caret = Quad{{{x, bounds.top()}, {kCaretWidth, bounds.size.height}}, white};
    }
    layout_ = std::move(layout);
}

void FieldText::paint(kit::Bounds bounds, kit::Window& window, kit::App& app) {
    if (!layout_) return;
    const Field& field = field_.read(app);
    const bool focused = field.focus_handle.is_focused(window);
    if (focused) {
        window.handle_input(field.focus_handle, std::make_shared<FieldInputHandler>(
                                                    field_.downgrade(), bounds, field.masked));
    }
    if (layout_->selection)
        window.paint_quad(layout_->selection->bounds, {}, kit::solid(layout_->selection->color));
    layout_->line.paint(window, bounds.origin, line_height_);
    if (focused && field.cursor_visible && layout_->caret)
        window.paint_quad(layout_->caret->bounds, {}, kit::solid(layout_->caret->color));
    field_.update(app, [&](Field& f, kit::Context<Field>&) {
        f.last_layout = layout_->line;
        f.last_bounds = bounds;
    });
}

}  // namespace vorn
