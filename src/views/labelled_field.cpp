// The form row.
#include "views/labelled_field.h"

#include "kit/view.h"
#include "theme/palette.h"
#include "theme/typography.h"

namespace vorn::views {

using namespace theme;

kit::Div labelled_field(std::string label, const kit::Entity<Field>& field) {
    return kit::div()
        .flex_col()
        .gap(kit::px(6))
        .child(display_text(std::move(label), 14).text_color(palette::text_muted))
        .child(field);
}

}  // namespace vorn::views
