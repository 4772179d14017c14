// The account form: sign in, create an account, or set a new password with the recovery code;
// one layout in three modes, its items rising in the account card.
#include <string>
#include <vector>

#include "kit/div.h"
#include "launcher/account_listeners.h"
#include "theme/palette.h"
#include "theme/typography.h"
#include "views/account_card.h"
#include "views/animations.h"
#include "views/buttons.h"
#include "views/labelled_field.h"
#include "views/links.h"
#include "views/screens.h"
#include "views/wordmark.h"

namespace vorn::views {
namespace {

using launcher::AccountMode;
using namespace theme;

struct ModeTexts {
    const char* title;
    const char* subtitle;
    const char* password_label;
    const char* submit;
    const char* busy;
};

ModeTexts texts_of(AccountMode mode) {
    switch (mode) {
        case AccountMode::SignIn:
            return {"SIGN IN", "Use your Vorn account.", "PASSWORD", "SIGN IN", "SIGNING IN"};
        case AccountMode::CreateAccount:
            return {"CREATE ACCOUNT", "A username and a password of 15 characters or more.",
                    "PASSWORD", "CREATE ACCOUNT", "CREATING"};
        case AccountMode::Recover:
            return {"FORGOT PASSWORD", "Use the recovery code you got when you made your account.",
                    "NEW PASSWORD", "SET PASSWORD", "SETTING"};
    }
    return texts_of(AccountMode::SignIn);
}

kit::Div heading(const ModeTexts& texts) {
    return kit::div()
        .flex_col()
        .gap(kit::px(4))
        .child(display_text(texts.title, 30).font_weight(700))
        .child(body_text(texts.subtitle).text_color(palette::text_secondary));
}

// The message takes the rest of the row and may shrink below its text's width, so a long one
// wraps inside the card instead of widening it. A server's message can be any length: past
// three lines it ends in an ellipsis, so the button, the links and the footer stay in the
// window.
kit::Div error_row(std::string message) {
    return kit::div()
        .flex_row()
        .gap(kit::px(8))
        .items_start()
        .child(glyph("glyphs/alert.svg", 16, palette::error_red).margin_top(kit::px(2)))
        .child(body_text(std::move(message), 15)
                   .font_weight(600)
                   .text_color(palette::error_red)
                   .flex_1()
                   .min_width(kit::px(0))
                   .line_clamp(3));
}

// Busy: no id and no listener, so a click on it does nothing.
kit::Div submit_button(const launcher::screen::Door& door, const ModeTexts& texts,
                       const LauncherContext& cx) {
    if (door.busy) {
        return button_base()
            .bg(palette::dim_surface)
            .text_color(palette::text_muted)
            .width(kit::percent(100))
            .child(with_spin("door-spin", glyph("glyphs/spin.svg", 20, palette::text_muted)))
            .child(texts.busy);
    }
    return primary_button("door-act")
        .width(kit::percent(100))
        .child(texts.submit)
        .on_click(launcher::on_submit_click(cx.weak_entity()));
}

kit::Div links_row(const LauncherContext& cx) {
    return kit::div()
        .flex_row()
        .justify_between()
        .child(text_link("create", "Create account")
                   .on_click(launcher::on_create_account_click(cx.weak_entity())))
        .child(text_link("forgot", "Forgot password?")
                   .on_click(launcher::on_forgot_password_click(cx.weak_entity())));
}

}  // namespace

kit::AnyElement render_account_form(launcher::Launcher& launcher, kit::Window&,
                                    LauncherContext& cx) {
    const auto& door = std::get<launcher::screen::Door>(launcher.screen);
    const ModeTexts texts = texts_of(door.mode);

    std::vector<kit::AnyElement> items;
    if (door.mode == AccountMode::SignIn) {
        items.emplace_back(wordmark_image(200).margin_bottom(kit::px(18)));
    } else {
        items.emplace_back(text_link("back", "BACK TO SIGN IN", "glyphs/back.svg")
                               .on_click(launcher::on_back_to_sign_in_click(cx.weak_entity())));
    }
    items.emplace_back(heading(texts));
    items.emplace_back(labelled_field("USERNAME", launcher.username));
    if (door.mode == AccountMode::Recover)
        items.emplace_back(labelled_field("RECOVERY CODE", launcher.recovery_code));
    // The error row rides in the password's item, so both rise together.
    kit::Div password_group = kit::div()
                                  .flex_col()
                                  .gap(kit::px(14))
                                  .child(labelled_field(texts.password_label, launcher.password));
    if (door.error) password_group.child(error_row(*door.error));
    items.emplace_back(std::move(password_group));
    items.emplace_back(submit_button(door, texts, cx));
    if (door.mode == AccountMode::SignIn) items.emplace_back(links_row(cx));

    // The focused field lies inside, so enter and tab, bound in "Door", reach these two.
    return kit::div()
        .size_full()
        .relative()
        .key_context("Door")
        .on_action<launcher::Submit>(launcher::on_submit_action(cx.weak_entity()))
        .on_action<launcher::NextField>(launcher::on_next_field_action(cx.weak_entity()))
        .child(account_card(launcher.generation, std::move(items)));
}

}  // namespace vorn::views
