// The start-up splash: the wordmark breathing above a bar that sweeps through its rounded
// track, and "LOOKING FOR UPDATES", over a darkening veil. Both animations have plain ids, so
// they run on across redraws.
#include "kit/div.h"
#include "theme/palette.h"
#include "theme/typography.h"
#include "views/animations.h"
#include "views/screens.h"
#include "views/wordmark.h"

namespace vorn::views {
namespace {

constexpr float wordmark_width = 282;

}  // namespace

void decode_splash_ahead(kit::App& app) {
    decode_wordmark_ahead(app, wordmark_width);
}

kit::AnyElement render_splash() {
    using namespace theme::palette;
    kit::Div bar = kit::div()
                       .absolute()
                       .top(kit::px(0))
                       .height(kit::percent(100))
                       .width(kit::px(72))
                       .rounded(kit::px(9999))
                       .bg(white);
    return kit::div()
        .size_full()
        .bg(theme::with_alpha8(navy, 140))
        .flex_col()
        .items_center()
        .justify_center()
        .gap(kit::px(26))
        .child(with_breathe(wordmark_image(wordmark_width).relative()))
        .child(kit::div()
                   .relative()
                   .width(kit::px(180))
                   .height(kit::px(4))
                   .rounded(kit::px(9999))
                   .bg(hairline)
                   .overflow_hidden()
                   .child(with_sweep(std::move(bar))))
        .child(theme::display_text("LOOKING FOR UPDATES", 17).text_color(text_muted));
}

}  // namespace vorn::views
