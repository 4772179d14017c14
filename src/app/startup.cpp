// Start-up, step by step in the order the program depends on: fonts before any text is shaped,
// bindings and the quit action before the window can take a key, and the window last.
#include "app/startup.h"

#include <array>
#include <cstdint>
#include <span>

#include "app/actions.h"
#include "app/key_bindings.h"
#include "app/window_options.h"
#include "kit/context.h"
#include "kit/view.h"
#include "launcher/launcher.h"
#include "theme/fonts.h"

namespace vorn::app {

// Copies the byte span of each of the first four built-in fonts into a fixed array and registers
// all four in one call; builtin_fonts() must give at least four entries, since it is indexed
// without a check.
kit::Result<void> load_fonts(kit::App& app) {
    std::array<std::span<const std::uint8_t>, 4> fonts;
    const auto builtin = theme::builtin_fonts();
    for (std::size_t i = 0; i < fonts.size(); ++i) fonts[i] = builtin[i].bytes;
    return app.register_fonts(fonts);
}

// Returns at once in every phase but Bubble, so a handler nearer the focus gets Quit first; in
// Bubble it stops the action from going further, then quits.
void on_quit_action(const kit::Action&, kit::DispatchPhase phase, kit::App& app) {
    if (phase != kit::DispatchPhase::Bubble) return;
    app.stop_propagation();
    app.quit();
}

bool quit_on_window_closed(kit::App& app) {
    app.quit();
    return true;
}

Result<kit::Entity<launcher::Launcher>, StartupFailure> app_startup(kit::App& app,
                                                                    launcher::Host host) {
    // A font failure returns before anything is bound, so no key, action handler, close handler or
    // window exists after it.
    if (auto fonts = load_fonts(app); !fonts) {
        return fail(StartupFailure{"the kit's fonts load", fonts.error().message});
    }
    app.bind_keys(field_key_bindings());
    app.bind_keys(door_key_bindings());
    app.on_action(typeid(Quit), on_quit_action);
    app.bind_keys(quit_key_bindings());
    app.on_window_closed(quit_on_window_closed).detach();

    // root stays empty until the view callback has run; that callback moves host into the
    // Launcher, so host is spent once it runs.
    kit::Entity<launcher::Launcher> root;
    auto window = app.open_window(
        launcher_window_options(),
        [&root, &host](kit::Window& window, kit::App& app) -> kit::AnyView {
            root = app.new_entity<launcher::Launcher>([&](kit::Context<launcher::Launcher>& cx) {
                return launcher::Launcher::make(window, cx, std::move(host));
            });
            return root;
        });
    if (!window) return fail(StartupFailure{"the launcher's window opens", window.error().message});
    app.activate();
    return root;
}

}  // namespace vorn::app
