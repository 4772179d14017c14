// The launcher program: no arguments, no configuration file; the built-in configuration comes
// from the flavour it was linked with.
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"
#include "kit/app.h"
#include "views/assets.h"

int main() {
    kit::App app(
        [assets = vorn::views::Assets{}](std::string_view path) { return assets.load(path); });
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
