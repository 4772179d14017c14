// The launcher program: no arguments, no configuration file; the built-in configuration comes
// from the flavour it was linked with.
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"
#include "app/window_options.h"
#include "kit/app.h"
#include "views/assets.h"
#include "views/launcher_window.h"

int main() {
    kit::App app(
        [assets = vorn::views::Assets{}](std::string_view path) { return assets.load(path); });
    // Decoding pictures is most of the first frame's work: it starts on threads of its own before
    // the event loop does.
    vorn::views::decode_first_frame_ahead(app, vorn::app::launcher_window_options().size);
    int status = EXIT_SUCCESS;
    app.run([&status](kit::App& app) {
        const auto started = vorn::app::app_startup(app, vorn::launcher::Host::process());
        if (started) return;
        const vorn::app::StartupFailure& failure = started.error();
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(failure.what.size()),
                     failure.what.data(), failure.error.c_str());
        status = EXIT_FAILURE;
        app.quit();
    });
    return status;
}
