// Inheriting text styles.
#include "kit/style.h"

namespace kit {

// Copies each field this refinement sets onto t and keeps t's own value for every unset one, so an
// empty refinement changes nothing.
void TextStyleRefinement::apply_to(TextStyle& t) const {
    if (family) t.family = *family;
    if (weight) t.weight = *weight;
    if (style) t.style = *style;
    if (size) t.size = *size;
    if (line_height) t.line_height = *line_height;
    if (color) t.color = *color;
    if (line_clamp) t.line_clamp = *line_clamp;
}

// Layers `over` on this refinement: its set fields win, and unset ones keep what was here, so
// refining by A then B lets B beat A.
void TextStyleRefinement::refine(const TextStyleRefinement& over) {
    if (over.family) family = over.family;
    if (over.weight) weight = over.weight;
    if (over.style) style = over.style;
    if (over.size) size = over.size;
    if (over.line_height) line_height = over.line_height;
    if (over.color) color = over.color;
    if (over.line_clamp) line_clamp = over.line_clamp;
}

}  // namespace kit
