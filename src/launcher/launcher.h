// The Launcher: the window's root entity and the single owner of what the user sees: the
// screen, the account form, the session, the game's state, the editions and the text fields.
// Touched on the main thread only; background jobs get copies and shared read-only handles.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/editions.h"
#include "core/host.h"
#include "core/session.h"
#include "kit/context.h"
#include "kit/element.h"
#include "kit/entity.h"
#include "kit/executor.h"
#include "kit/focus.h"
#include "kit/window.h"
#include "vorn_update/manifest.h"
#include "vorn_update/result.h"

namespace vorn {
struct Field;
struct Drift;
}  // namespace vorn

namespace vorn::launcher {

struct AccountReply;
struct StartupOutcome;
struct UpdateCheck;

enum class AccountMode { SignIn, CreateAccount, Recover };

using Progress = std::shared_ptr<std::atomic<std::uint64_t>>;

namespace game_state {
// An update check runs; the version line keeps this text meanwhile.
struct Checking {
    std::optional<std::string> version;
};
struct NotOutYet {};
struct Ready {};
struct UpdateAvailable {
    std::shared_ptr<const update::Manifest> manifest;
};
struct Busy {
    // "INSTALLING", "UPDATING" or "REPAIRING".
    std::string label;
    // Bytes to download, at least 1.
    std::uint64_t total = 1;
    // Bytes downloaded so far; advanced by the job, read by every render.
    Progress progress;
    kit::Instant started;
};
struct Failed {
    std::string message;
};
}  // namespace game_state

using GameState = std::variant<game_state::Checking, game_state::NotOutYet, game_state::Ready,
                               game_state::UpdateAvailable, game_state::Busy, game_state::Failed>;

namespace screen {
struct Startup {};
struct Door {
    std::optional<std::string> error;
    bool busy = false;
    AccountMode mode = AccountMode::SignIn;
};
// The recovery code, shown once, and the session it came with.
struct RecoveryCode {
    std::string code;
    std::shared_ptr<const Session> session;
};
struct Home {
    std::shared_ptr<const Session> session;
    GameState state;
};
}  // namespace screen

using Screen = std::variant<screen::Startup, screen::Door, screen::RecoveryCode, screen::Home>;

class Launcher {
public:
    std::vector<Listed> editions;
    std::optional<std::string> edition;
    std::optional<update::Manifest> installed;
    Screen screen = screen::Startup{};
    // The Launcher's own focus target: focusing it takes the focus away from the fields.
    kit::FocusHandle focus_handle = kit::FocusHandle::create();
    kit::Entity<Field> username;
    kit::Entity<Field> password;
    kit::Entity<Field> recovery_code;
    // The animated background, drawn across the whole window.
    kit::Entity<Drift> drift;
    // Screen-change counter; the entrance animations' ids carry it.
    std::uint64_t generation = 0;
    bool account_menu_open = false;
    bool game_menu_open = false;

    // Where the jobs look for the server, the data folder and the running executable.
    Host host;
    // Editions whose install, update or repair job still runs: two applies must never share a
    // folder, so a second start is refused until the first one's task has run.
    std::set<std::string> applying;

    // Builds the record, starts the start-up pair and reads the remembered edition.
    static Launcher make(kit::Window& window, kit::Context<Launcher>& cx, Host host);
    // The account form's three fields, empty; also what test rigs build a Launcher with.
    void make_fields(kit::Context<Launcher>& cx);

    kit::AnyElement render(kit::Window& window, kit::Context<Launcher>& cx);

    // ---- Account form and start-up ----
    void submit_account_form(kit::Window& window, kit::Context<Launcher>& cx);
    void apply_account_error(std::optional<std::string> message, kit::Window& window,
                             kit::Context<Launcher>& cx);
    void set_account_form_mode(AccountMode mode, kit::Window& window, kit::Context<Launcher>& cx);
    void apply_account_success(Session session, kit::Window& window, kit::Context<Launcher>& cx);
    std::vector<kit::Entity<Field>> account_focus_order(AccountMode mode) const;
    // account_task: the account job's reply, applied whatever the screen shows.
    void apply_account_reply(AccountReply reply, kit::Window& window, kit::Context<Launcher>& cx);
    // startup_task: the start-up job's outcome.
    void apply_startup_outcome(StartupOutcome outcome, kit::Window& window,
                               kit::Context<Launcher>& cx);
    // Tab in the form.
    void focus_next_field(kit::Window& window, kit::Context<Launcher>& cx);
    // CONTINUE on the recovery-code screen.
    void continue_from_recovery_code(kit::Window& window, kit::Context<Launcher>& cx);
    // SIGN OUT in the account menu.
    void sign_out(kit::Window& window, kit::Context<Launcher>& cx);

    // ---- Game: update check, install, play ----
    void check_for_updates(kit::Window& window, kit::Context<Launcher>& cx);
    // update_check_task.
    void apply_update_check(UpdateCheck check, kit::Window& window, kit::Context<Launcher>& cx);
    void on_window_activation(kit::Window& window, kit::Context<Launcher>& cx);
    void start_apply(std::shared_ptr<const update::Manifest> manifest, bool repair,
                     kit::Window& window, kit::Context<Launcher>& cx);
    // apply_task: success, or the message to show.
    void finish_apply(std::string edition, Result<void, std::string> outcome, kit::Window& window,
                      kit::Context<Launcher>& cx);
    // The game panel's main button.
    void on_main_action(kit::Window& window, kit::Context<Launcher>& cx);
    void start_game(kit::Window& window, kit::Context<Launcher>& cx);
};

}  // namespace vorn::launcher
