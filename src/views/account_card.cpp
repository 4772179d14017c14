// The account card.
#include "views/account_card.h"

#include <string>

#include "core/api_client.h"
#include "kit/svg.h"
#include "theme/palette.h"
#include "theme/typography.h"
#include "views/animations.h"

namespace vorn::views {

using namespace theme;

kit::AnimationElement<kit::Div> account_card_item(std::uint64_t generation, std::uint64_t index,
                                                  kit::AnyElement item) {
    return with_rise(generation, index, std::move(item));
}

kit::Div account_card(std::uint64_t generation, std::vector<kit::AnyElement> items) {
    kit::Div column = kit::div().flex_col().gap(kit::px(14));
    for (std::size_t i = 0; i < items.size(); ++i)
        column.child(account_card_item(generation, i, std::move(items[i])));
    kit::Div footer =
        kit::div()
            .margin_top(kit::auto_length())
            .flex_row()
            .justify_between()
            .items_center()
            .child(kit::svg("brand/ruvex-row.svg")
                       .width(kit::px(68.698f))
                       .height(kit::px(14))
                       .flex_none()
                       .color(palette::text_muted))
            .child(display_text("LAUNCHER " + std::string(launcher::launcher_version), 14)
                       .text_color(palette::text_muted));
    return kit::div()
        .absolute()
        .top(kit::px(0))
        .bottom(kit::px(0))
        .left(kit::px(0))
        .width(kit::px(404))
        .bg(palette::card_bg)
        .padding_top(kit::px(52))
        .padding_right(kit::px(48))
        .padding_bottom(kit::px(26))
        .padding_left(kit::px(48))
        .flex_col()
        .child(std::move(column))
        .child(std::move(footer));
}

}  // namespace vorn::views
