// The four screen contents the frame shows, each built afresh from the Launcher on every
// redraw and returning the one element the frame fades in.
#pragma once

#include "kit/context.h"
#include "kit/element.h"
#include "launcher/launcher.h"

namespace vorn::views {

using LauncherContext = kit::Context<launcher::Launcher>;

// Startup: the breathing wordmark over the sweeping bar.
kit::AnyElement render_splash();
// Starts decoding the splash's wordmark on a thread of its own (kit::App::decode_ahead).
void decode_splash_ahead(kit::App& app);
// Door: sign in, create an account, or set a new password.
kit::AnyElement render_account_form(launcher::Launcher& launcher, kit::Window& window,
                                    LauncherContext& cx);
// RecoveryCode: the code shown once, COPY and CONTINUE.
kit::AnyElement render_recovery_code(launcher::Launcher& launcher, kit::Window& window,
                                     LauncherContext& cx);
// Home, in every GameState.
kit::AnyElement render_home(launcher::Launcher& launcher, kit::Window& window, LauncherContext& cx);

}  // namespace vorn::views
