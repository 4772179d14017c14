// The program's start and end as its main has them, against a test's server and a home folder of
// the test's: the session resumes from the account file and signs out; the program quits as the
// test asks, by creating HOME/quit.
// Usage: vorn_exit_probe BASE_URL CA_FILE HOME TRUSTED_KEY [FIFO]
// HOME is the data home (its "vorn" folder is the data folder) and holds the running executable,
// HOME/bin/vorn-launcher. When the self-update asks for that path, the probe first puts a FIFO at
// FIFO (when given), then creates HOME/asked.
// Exit status 0 once it has ended normally; 2 for wrong arguments, 3 when start-up failed.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

namespace fs = std::filesystem;
using vorn::launcher::Launcher;
namespace screen = vorn::launcher::screen;

vorn::launcher::Host host(int argc, char** argv) {
    auto config = std::make_shared<vorn::launcher::Config>();
    config->base_url = argv[1];
    std::ifstream ca(argv[2], std::ios::binary);
    config->ca_roots.assign(std::istreambuf_iterator<char>(ca), {});
    config->trusted_keys = std::string(argv[4]) + "\n";
    config->time_limit = std::chrono::minutes(10);
    const fs::path home = argv[3];
    const fs::path fifo = argc > 5 ? argv[5] : "";
    return vorn::launcher::Host{
        std::move(config),
        [home](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "XDG_DATA_HOME") return home.string();
            return std::nullopt;
        },
        [home, fifo]() -> std::optional<fs::path> {
            if (!fifo.empty()) {
                std::error_code ignored;
                fs::remove(fifo, ignored);
                ::mkfifo(fifo.c_str(), 0644);
            }
            std::ofstream(home / "asked");
            return home / "bin" / "vorn-launcher";
        },
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) return 2;
    const fs::path quit = fs::path(argv[3]) / "quit";
    kit::App app(
        [assets = vorn::views::Assets{}](std::string_view path) { return assets.load(path); });
    int status = EXIT_SUCCESS;
    kit::Entity<Launcher> root;
    kit::Task watch;
    app.run([&](kit::App& app) {
        auto started = vorn::app::app_startup(app, host(argc, argv));
        if (!started) {
            status = 3;
            app.quit();
            return;
        }
        root = *started;
        watch =
            app.every(std::chrono::milliseconds(1), [&, signed_out = false](kit::App& app) mutable {
                if (!signed_out && std::holds_alternative<screen::Home>(root.read(app).screen)) {
                    kit::Window& window = *app.windows().front();
                    root.update(app, [&](Launcher& l, kit::Context<Launcher>& cx) {
                        l.sign_out(window, cx);
                    });
                    signed_out = true;
                }
                std::error_code ignored;
                if (!fs::exists(quit, ignored)) return true;
                app.quit();
                return false;
            });
    });
    return status;
}
