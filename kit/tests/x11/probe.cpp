// A tiny kit program for the test under a real X server: a drag strip that moves the window
// and a focused text input with select-all, copy and paste bound in its key context. With
// --ticks it prints "tick" each second from the window's showing, on timers like the kit's own.
#include <cstdio>
#include <string_view>

#include "kit/kit.h"
#include "test_input.h"

KIT_ACTIONS(probe, SelectAll, Copy, Paste);

namespace {

using kit::testing_input::Buffer;
using kit::testing_input::InputArea;

struct Probe {
    kit::FocusHandle focus = kit::FocusHandle::create();
    std::shared_ptr<Buffer> buffer = std::make_shared<Buffer>();
    bool armed = false;

    kit::AnyElement render(kit::Window&, kit::Context<Probe>& cx) {
        const kit::WeakEntity<Probe> weak = cx.weak_entity();
        return kit::div()
            .size_full()
            .flex_col()
            .bg(kit::to_hsla(kit::rgba8(40, 40, 48)))
            .child(kit::div()
                       .id("strip")
                       .width_full()
                       .height(kit::px(36))
                       .bg(kit::to_hsla(kit::rgba8(90, 90, 110)))
                       .on_mouse_down(
                           kit::MouseButton::Left,
                           [weak](const kit::MouseDownEvent&, kit::Window&, kit::App& app) {
                               weak.update(app,
                                           [](Probe& p, kit::Context<Probe>&) { p.armed = true; });
                           })
                       .on_mouse_move(
                           [weak](const kit::MouseMoveEvent& e, kit::Window& w, kit::App& app) {
                               weak.update(app, [&](Probe& p, kit::Context<Probe>&) {
                                   if (!p.armed || e.pressed_button != kit::MouseButton::Left)
                                       return;
                                   p.armed = false;
                                   w.start_window_move();
                               });
                           }))
            .child(kit::div()
                       .id("field")
                       .key_context("Field")
                       .track_focus(focus)
                       .flex_1()
                       .cursor(kit::Cursor::IBeam)
                       .on_action<probe::SelectAll>(
                           [b = buffer](const probe::SelectAll&, kit::Window&, kit::App&) {
                               b->selection = {0, b->text.size()};
                           })
                       .on_action<probe::Copy>(
                           [b = buffer](const probe::Copy&, kit::Window&, kit::App& app) {
                               const auto& s = b->selection;
                               const std::u16string part = b->text.substr(s.start, s.end - s.start);
                               app.write_to_clipboard(kit::ClipboardItem::from_text(
                                   QString::fromStdU16String(part).toStdString()));
                           })
                       .on_action<probe::Paste>(
                           [b = buffer](const probe::Paste&, kit::Window& w, kit::App& app) {
                               if (auto item = app.read_from_clipboard())
                                   b->replace_text_in_range(std::nullopt, *item->text(), w, app);
                           })
                       .child(kit::AnyElement(InputArea(focus, buffer))));
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bool ticks = argc > 1 && std::string_view(argv[1]) == "--ticks";
    kit::App app;
    app.bind_keys({{"secondary-a", probe::SelectAll{}, "Field"},
                   {"secondary-c", probe::Copy{}, "Field"},
                   {"secondary-v", probe::Paste{}, "Field"}});
    int status = 0;
    app.run([&status, ticks](kit::App& app) {
        kit::WindowOptions options;
        options.title = "kit-probe";
        options.app_id = "org.example.kit-probe";
        options.size = {320, 140};
        options.resizable = false;
        options.decorations = kit::WindowDecorations::Client;
        auto window = app.open_window(options, [](kit::Window& w, kit::App& a) -> kit::AnyView {
            auto probe = a.new_entity<Probe>([](kit::Context<Probe>&) { return Probe{}; });
            w.focus(probe.read(a).focus);
            return probe;
        });
        if (!window) {
            std::fprintf(stderr, "kit-probe: %s\n", window.error().message.c_str());
            status = 1;
            app.quit();
            return;
        }
        if (ticks) {
            app.every(std::chrono::seconds(1),
                      [](kit::App&) {
                          std::puts("tick");
                          std::fflush(stdout);
                          return true;
                      })
                .detach();
        }
        // Tells the test once keys can land: the window is active and a frame has registered
        // the input handler.
        const kit::WindowId id = (*window)->id();
        app.every(std::chrono::milliseconds(20),
                  [id](kit::App& a) {
                      kit::Window* w = a.window(id);
                      if (!w || !w->is_window_active() || !w->input_handler()) return true;
                      std::puts("ready");
                      std::fflush(stdout);
                      return false;
                  })
            .detach();
    });
    return status;
}
