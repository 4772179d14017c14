// The program's start, run once the platform has launched: the built-in fonts, the key
// bindings, the quit action, quitting when the window closes, and the window with the Launcher.
#pragma once

#include <string>
#include <string_view>

#include "core/host.h"
#include "kit/app.h"
#include "kit/entity.h"
#include "launcher/launcher.h"
#include "vorn_update/result.h"

namespace vorn::app {

// Where start-up stopped: the statement that should have held, and the underlying error.
struct StartupFailure {
    std::string_view what;  // "the kit's fonts load" or "the launcher's window opens"
    std::string error;
};

// Every step in order; gives the Launcher that became the window's root view (the program does
// not keep it). On failure the steps after the failed one have not been made; the caller
// reports it and ends the program.
Result<kit::Entity<launcher::Launcher>, StartupFailure> app_startup(kit::App& app,
                                                                    launcher::Host host);

// The four built-in fonts, in one call, read in place from the program's data.
kit::Result<void> load_fonts(kit::App& app);

// app::Quit, application-wide: quits in the bubble phase, after the focus path had its turn.
void on_quit_action(const kit::Action& action, kit::DispatchPhase phase, kit::App& app);
// Any window closing quits: the program has one.
bool quit_on_window_closed(kit::App& app);

}  // namespace vorn::app
