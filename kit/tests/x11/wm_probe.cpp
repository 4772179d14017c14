// A tiny kit program for the window manager test: it prints "menu 1" or "menu 0" whenever the
// window menu it draws by changes, and once shown, how many requests a hundred asks for the
// window controls sent to the X server.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdio>
#include <optional>

#include "kit/kit.h"

namespace {

struct Controls {
    std::optional<bool> menu;
    kit::AnyElement render(kit::Window& window, kit::Context<Controls>&) {
        const bool now = window.window_controls().window_menu;
        if (menu != now) {
            std::printf("menu %d\n", now ? 1 : 0);
            std::fflush(stdout);
            menu = now;
        }
        return kit::div().size_full().bg(kit::to_hsla(kit::rgba8(40, 40, 48)));
    }
};

// Requests sent between two of this function's own, less its first.
unsigned requests_in(const std::function<void()>& fn) {
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const unsigned first = xcb_get_input_focus(c).sequence;
    xcb_discard_reply(c, first);
    fn();
    const unsigned last = xcb_get_input_focus(c).sequence;
    xcb_discard_reply(c, last);
    return last - first - 1;
}

}  // namespace

int main() {
    kit::App app;
    int status = 0;
    app.run([&status](kit::App& app) {
        kit::WindowOptions options;
        options.title = "kit-wm-probe";
        options.size = {200, 100};
        options.decorations = kit::WindowDecorations::Client;
        auto window = app.open_window(options, [](kit::Window&, kit::App& a) -> kit::AnyView {
            return a.new_entity<Controls>([](kit::Context<Controls>&) { return Controls{}; });
        });
        if (!window) {
            std::fprintf(stderr, "kit-wm-probe: %s\n", window.error().message.c_str());
            status = 1;
            app.quit();
            return;
        }
        const kit::WindowId id = (*window)->id();
        app.every(std::chrono::milliseconds(20),
                  [id](kit::App& a) {
                      kit::Window* w = a.window(id);
                      if (!w || w->frame_count() == 0) return true;
                      const unsigned n = requests_in([w] {
                          for (int i = 0; i < 100; ++i) (void)w->window_controls();
                      });
                      std::printf("requests %u\n", n);
                      std::fflush(stdout);
                      return false;
                  })
            .detach();
    });
    return status;
}
