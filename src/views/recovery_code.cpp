// The recovery-code screen: the code the server handed out, shown this once, with COPY and
// CONTINUE. It has no key context: enter and tab do nothing here.
#include "views/recovery_code.h"

#include <vector>

#include "kit/div.h"
#include "launcher/account_listeners.h"
#include "theme/palette.h"
#include "theme/typography.h"
#include "views/account_card.h"
#include "views/buttons.h"
#include "views/screens.h"
#include "views/wordmark.h"

namespace vorn::views {
namespace {

using namespace theme;

// A code too long for one line wraps and the box grows with it (one line of the code centred in
// 64 px as always); past four lines it ends in an ellipsis, and COPY still copies it whole.
kit::Div code_box(std::string code) {
    return kit::div()
        .min_height(kit::px(64))
        .padding_x(kit::px(16))
        .padding_y(kit::px(10))
        .flex()
        .items_center()
        .justify_center()
        .rounded(kit::px(6))
        .bg(palette::dim_surface)
        .font_family(std::string(family_condensed))
        .font_weight(700)
        .text_size(26)
        .line_clamp(4)
        .child(std::move(code));
}

}  // namespace

kit::ClickListener copy_recovery_code(std::string code) {
    return [code = std::move(code)](const kit::ClickEvent&, kit::Window&, kit::App& app) {
        app.write_to_clipboard(kit::ClipboardItem::from_text(code));
    };
}

kit::AnyElement render_recovery_code(launcher::Launcher& launcher, kit::Window&,
                                     LauncherContext& cx) {
    const std::string& code = std::get<launcher::screen::RecoveryCode>(launcher.screen).code;
    std::vector<kit::AnyElement> items;
    items.emplace_back(wordmark_image(200).margin_bottom(kit::px(18)));
    items.emplace_back(kit::div()
                           .flex_col()
                           .gap(kit::px(4))
                           .child(display_text("YOUR RECOVERY CODE", 30).font_weight(700))
                           .child(body_text("Keep it somewhere safe: it is the only way back in "
                                            "if you forget your password, and it is shown only "
                                            "this once.")
                                      .text_color(palette::text_secondary)));
    items.emplace_back(code_box(code));
    items.emplace_back(
        kit::div()
            .flex_row()
            .gap(kit::px(8))
            .child(button_base()
                       .id("copy")
                       .flex_1()
                       .bg(palette::secondary)
                       .cursor(kit::Cursor::PointingHand)
                       .hover([](kit::StyleRefinement& s) { s.bg(palette::secondary_hover); })
                       .active([](kit::StyleRefinement& s) { s.opacity(0.88f); })
                       .child("COPY")
                       .on_click(copy_recovery_code(code)))
            .child(primary_button("continue")
                       .flex_1()
                       .child("CONTINUE")
                       .on_click(launcher::on_recovery_continue_click(cx.weak_entity()))));
    return kit::div().size_full().relative().child(
        account_card(launcher.generation, std::move(items)));
}

}  // namespace vorn::views
