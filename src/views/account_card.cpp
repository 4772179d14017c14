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

namespace {

// The card's spacing: 52 px above the items, 14 between them, 26 below the footer.
constexpr float kTop = 52, kGap = 14, kBottom = 26;
// What a long text may squeeze it to: still clear of the title bar's 36 px, and the footer
// still 12 px above the window's edge.
constexpr float kLeastTop = 40, kLeastGap = 6, kLeastBottom = 12;

// Space that gives way, down to `least`, once the card's content is taller than the window
// allows.
kit::Div give_way(float size, float least) {
    return kit::div().height(kit::px(size)).min_height(kit::px(least));
}

}  // namespace

kit::AnimationElement<kit::Div> account_card_item(std::uint64_t generation, std::uint64_t index,
                                                  kit::AnyElement item) {
    return with_rise(generation, index, std::move(item));
}

// When the items and the footer are too tall for the card, the room comes first from the space
// under the footer (down to 12 px: the content is as tall as it is, as before), and only past
// that from the space above and between the items, which the content's box, held to the
// window's height less those 12 px, then squeezes. The items themselves never shrink.
kit::Div account_card(std::uint64_t generation, std::vector<kit::AnyElement> items) {
    kit::Div content = kit::div()
                           .flex_col()
                           .grow()
                           .shrink(0)
                           .min_height(kit::px(0))
                           .max_height(kit::px(600 - kLeastBottom))
                           .child(give_way(kTop, kLeastTop));
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) content.child(give_way(kGap, kLeastGap));
        content.child(account_card_item(generation, i, std::move(items[i])));
    }
    kit::Div footer =
        kit::div()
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
    // The footer keeps to the card's foot.
    content.child(kit::div().grow()).child(std::move(footer));
    return kit::div()
        .absolute()
        .top(kit::px(0))
        .bottom(kit::px(0))
        .left(kit::px(0))
        .width(kit::px(404))
        .bg(palette::card_bg)
        .padding_x(kit::px(48))
        .flex_col()
        .child(std::move(content))
        .child(give_way(kBottom, kLeastBottom));
}

}  // namespace vorn::views
