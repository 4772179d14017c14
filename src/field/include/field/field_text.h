// The element that draws a field's one line of text with its caret or selection, hands the
// field's input handler to the window while it is focused, and leaves what it drew in the
// field for the hit test and the input method.
#pragma once

#include <optional>

#include "field/field.h"
#include "kit/color.h"
#include "kit/element.h"
#include "kit/entity.h"
#include "kit/text_system.h"

namespace vorn {

struct Quad {
    kit::Bounds bounds;
    kit::Hsla color;
};

// What the prepaint makes of the field: the shaped line and exactly one of the two quads.
struct FieldTextLayout {
    kit::ShapedLine line;
    std::optional<Quad> caret;
    std::optional<Quad> selection;
};

class FieldText final : public kit::Element {
public:
    explicit FieldText(kit::Entity<Field> field) : field_(std::move(field)) {}

    // The parent's width and one line's height.
    kit::LayoutId request_layout(kit::Window& window, kit::App& app) override;
    void prepaint(kit::Bounds bounds, kit::Window& window, kit::App& app) override;
    void paint(kit::Bounds bounds, kit::Window& window, kit::App& app) override;

    // The prepaint's result, for tests.
    const std::optional<FieldTextLayout>& layout() const { return layout_; }

private:
    kit::Entity<Field> field_;
    float line_height_ = 0;
    std::optional<FieldTextLayout> layout_;
};

}  // namespace vorn
