// The account form: submit, the account request pair, failure, change of mode, success, Tab
// and the recovery-code screen's CONTINUE.
#include "launcher/account_form.h"

#include "core/account_file.h"
#include "core/api_client.h"
#include "core/messages.h"
#include "core/recovery_code.h"
#include "core/white_space.h"
#include "field/field.h"
#include "launcher/screen_steps.h"

namespace vorn::launcher {
namespace {

constexpr std::string_view device_description = "linux launcher";
constexpr std::string_view device_platform = "desktop";
constexpr std::string_view incomplete_recover =
    "Enter your username, recovery code and a new password.";
constexpr std::string_view incomplete_sign_in = "Enter your username and password.";

std::string_view request_path(AccountMode mode) {
    switch (mode) {
        case AccountMode::SignIn:
            return "/api/account/login";
        case AccountMode::CreateAccount:
            return "/api/account/register";
        case AccountMode::Recover:
            return "/api/account/recover";
    }
    return {};
}

const std::string& text_of(const kit::Entity<Field>& field, kit::App& app) {
    return *field.read(app).content;
}

void clear(const kit::Entity<Field>& field, kit::App& app) {
    field.update(app, [](Field& f, kit::Context<Field>& cx) { f.clear(cx); });
}

void set_error(const kit::Entity<Field>& field, bool error, kit::App& app) {
    field.update(app, [error](Field& f, kit::Context<Field>& cx) { f.set_error(error, cx); });
}

}  // namespace

Json account_request_body(const AccountRequest& request) {
    Json body = Json::object();
    body["username"] = request.username;
    if (request.mode == AccountMode::Recover) {
        body["code"] = request.code;
    }
    body["password"] = request.password;
    body["device"] = device_description;
    body["platform"] = device_platform;
    return body;
}

AccountReply account_job(const AccountRequest& request, const Host& host) {
    auto answer = api_post_json(*host.config, request_path(request.mode), std::nullopt,
                                account_request_body(request));
    if (!answer) {
        if (auto* refused = std::get_if<api_error::Refused>(&answer.error())) {
            return {AccountReply::Failure{refused->message}};
        }
        return {AccountReply::Failure{}};
    }
    auto session = accept_sign_in(*answer, request.username, "", host.env);
    if (!session) return {AccountReply::Failure{std::move(session).error()}};
    std::optional<std::string> code;
    if (request.mode != AccountMode::SignIn) code = recovery_code_of(*answer);
    return {AccountReply::Success{std::move(*session), std::move(code)}};
}

std::vector<kit::Entity<Field>> Launcher::account_focus_order(AccountMode mode) const {
    if (mode == AccountMode::Recover) return {username, recovery_code, password};
    return {username, password};
}

void Launcher::submit_account_form(kit::Window& window, kit::Context<Launcher>& cx) {
    auto* door = std::get_if<screen::Door>(&screen);
    if (!door || door->busy) return;
    kit::App& app = cx.app();
    AccountRequest request{
        std::string(trim_white_space(text_of(username, app))),
        text_of(password, app),
        std::string(trim_white_space(text_of(recovery_code, app))),
        door->mode,
    };
    const bool complete = !request.username.empty() && !request.password.empty() &&
                          (request.mode != AccountMode::Recover || !request.code.empty());
    if (!complete) {
        door->error = std::string(request.mode == AccountMode::Recover ? incomplete_recover
                                                                       : incomplete_sign_in);
        cx.notify();
        return;
    }
    if (request.mode != AccountMode::Recover) request.code.clear();
    door->error.reset();
    door->busy = true;
    cx.notify();
    cx.spawn_pair(
          window,
          [request = std::move(request), host = host] { return account_job(request, host); },
          [](Launcher& launcher, AccountReply reply, kit::Window& window,
             kit::Context<Launcher>& cx) {
              launcher.apply_account_reply(std::move(reply), window, cx);
          })
        .detach();
}

void Launcher::apply_account_reply(AccountReply reply, kit::Window& window,
                                   kit::Context<Launcher>& cx) {
    if (auto* failure = std::get_if<AccountReply::Failure>(&reply.value)) {
        apply_account_error(std::move(failure->message), window, cx);
        return;
    }
    auto& success = std::get<AccountReply::Success>(reply.value);
    if (!success.recovery_code) {
        apply_account_success(std::move(success.session), window, cx);
        return;
    }
    clear(password, cx.app());
    change_screen(*this, screen::RecoveryCode{
                             std::move(*success.recovery_code),
                             std::make_shared<const Session>(std::move(success.session)),
                         });
    cx.notify();
    focus_launcher(*this, window);
}

void Launcher::apply_account_error(std::optional<std::string> message, kit::Window& window,
                                   kit::Context<Launcher>& cx) {
    AccountMode mode = AccountMode::SignIn;
    if (auto* door = std::get_if<screen::Door>(&screen)) {
        mode = door->mode;
    } else {
        change_screen(*this, screen::Door{});
        cx.notify();
    }
    std::string text;
    if (message) {
        set_error(password, true, cx.app());
        text = std::move(*message);
    } else {
        text = messages::unreachable;
    }
    screen = screen::Door{std::move(text), false, mode};
    focus_field(password, window, cx.app());
    cx.notify();
}

void Launcher::set_account_form_mode(AccountMode mode, kit::Window& window,
                                     kit::Context<Launcher>& cx) {
    kit::App& app = cx.app();
    clear(password, app);
    clear(recovery_code, app);
    for (const auto* field : {&username, &password, &recovery_code}) set_error(*field, false, app);
    change_screen(*this, screen::Door{std::nullopt, false, mode});
    cx.notify();
    if (text_of(username, app).empty()) {
        focus_field(username, window, app);
    } else {
        focus_field(account_focus_order(mode)[1], window, app);
    }
}

void Launcher::apply_account_success(Session session, kit::Window& window,
                                     kit::Context<Launcher>& cx) {
    clear(password, cx.app());
    change_screen(*this, screen::Home{std::make_shared<const Session>(std::move(session)),
                                      game_state::Checking{}});
    cx.notify();
    focus_launcher(*this, window);
    check_for_updates(window, cx);
}

void Launcher::focus_next_field(kit::Window& window, kit::Context<Launcher>& cx) {
    auto* door = std::get_if<screen::Door>(&screen);
    if (!door) return;
    const auto order = account_focus_order(door->mode);
    std::size_t next = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i].read(cx.app()).focus_handle.is_focused(window)) {
            next = (i + 1) % order.size();
            break;
        }
    }
    focus_field(order[next], window, cx.app());
}

void Launcher::continue_from_recovery_code(kit::Window& window, kit::Context<Launcher>& cx) {
    auto* shown = std::get_if<screen::RecoveryCode>(&screen);
    if (!shown) return;
    Session session = *shown->session;
    apply_account_success(std::move(session), window, cx);
}

}  // namespace vorn::launcher
