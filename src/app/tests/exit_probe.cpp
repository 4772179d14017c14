// The program's start and end as its main has them, against a test's server and data folder:
// the session resumes from the account file, signs out, and the program quits at once.
// Usage: vorn_exit_probe BASE_URL CA_FILE XDG_DATA_HOME
// Exit status 0 once it has ended normally; 3 when start-up failed, 4 when the session did not
// resume.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/startup.h"
#include "kit/kit.h"
#include "launcher/launcher.h"
#include "views/assets.h"

namespace {

using vorn::launcher::Launcher;
namespace screen = vorn::launcher::screen;

vorn::launcher::Host host(char** argv) {
    auto config = std::make_shared<vorn::launcher::Config>();
    config->base_url = argv[1];
    std::ifstream ca(argv[2], std::ios::binary);
    config->ca_roots.assign(std::istreambuf_iterator<char>(ca), {});
    config->time_limit = std::chrono::minutes(10);
    return vorn::launcher::Host{
        std::move(config),
        [data = std::string(argv[3])](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "XDG_DATA_HOME") return data;
            return std::nullopt;
        },
        [] { return std::optional<std::filesystem::path>("/nonexistent/vorn-launcher"); },
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    kit::App app([assets = vorn::views::Assets{}](std::string_view path) { return assets.load(path); });
    int status = EXIT_SUCCESS;
    kit::Entity<Launcher> root;
    kit::Task watch;
    app.run([&](kit::App& app) {
        auto started = vorn::app::app_startup(app, host(argv));
        if (!started) {
            status = 3;
            app.quit();
            return;
        }
        root = *started;
        watch = app.every(std::chrono::milliseconds(1), [&](kit::App& app) {
            const vorn::launcher::Screen& shown = root.read(app).screen;
            if (std::holds_alternative<screen::Startup>(shown)) return true;
            if (std::holds_alternative<screen::Home>(shown)) {
                kit::Window& window = *app.windows().front();
                root.update(app, [&](Launcher& l, kit::Context<Launcher>& cx) { l.sign_out(window, cx); });
            } else {
                status = 4;
            }
            app.quit();
            return false;
        });
    });
    return status;
}
