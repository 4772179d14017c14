// A text element: a string in the inherited text style, wrapping inside its box, cut to the
// style's line limit when it has one.
#pragma once

#include <optional>
#include <string>

#include "kit/element.h"
#include "kit/style.h"
#include "kit/text_system.h"

namespace kit {

class Text final : public Element {
public:
    explicit Text(std::string text) : text_(std::move(text)) {}

    LayoutId request_layout(Window& window, App& app) override;
    void paint(Bounds bounds, Window& window, App& app) override;

private:
    std::string text_;
    Font font_;
    float font_size_ = 16;
    float line_height_ = 16;
    std::size_t max_lines_ = 0;
};

inline Text text(std::string s) { return Text(std::move(s)); }

}  // namespace kit
