// A small window holding two text fields, a plain one and a masked one, with the program's own
// field keys and Tab moving between them: what the tests under a real X server type into. Once
// it can take keys it prints "ready" and where the fields' text and the reveal toggle are. F12
// makes it print "mark" once every key before it has been handled and drawn: a test's way to
// know that what it sent has landed.
#include <cstdio>

#include "app/key_bindings.h"
#include "field/field.h"
#include "kit/kit.h"
#include "theme/fonts.h"
#include "theme/palette.h"
#include "views/assets.h"

// The two actions the probe adds, bound below to Tab and F12 only inside the "Probe" key context.
KIT_ACTIONS(probe, NextField, Mark);

namespace {

using vorn::Field;

// The probe's view: the plain field, the masked field, and a flag F12 raises that the 10 ms poll
// in main lowers before it prints "mark".
struct Form {
    kit::Entity<Field> username;
    kit::Entity<Field> password;
    bool mark_asked = false;

    // The "Probe" key context on this div is what lets the Tab and F12 bindings reach the two
    // listeners below.
    kit::AnyElement render(kit::Window&, kit::Context<Form>& cx) {
        return kit::div()
            .size_full()
            .key_context("Probe")
            .bg(vorn::theme::palette::window_bg)
            .padding(kit::px(20))
            .flex_col()
            .gap(kit::px(20))
            .on_action<probe::NextField>(cx.listener(
                [](Form& f, const probe::NextField&, kit::Window& w, kit::Context<Form>& fcx) {
                    // If the username field has the focus, it moves to the password field; in any
                    // other case, the password field or neither focused, it goes back to the
                    // username field.
                    const kit::FocusHandle& u = f.username.read(fcx).focus_handle;
                    (u.is_focused(w) ? f.password : f.username).read(fcx).focus_handle.focus(w);
                }))
            .on_action<probe::Mark>(cx.listener([](Form& f, const probe::Mark&, kit::Window&,
                                                   kit::Context<Form>&) { f.mark_asked = true; }))
            .child(username)
            .child(password);
    }
};

// Prints nothing when the bounds are absent, so the test then reads fewer than three boxes and its
// check of three fails.
void print_bounds(const char* what, const std::optional<kit::Bounds>& b) {
    if (b)
        std::printf("%s %g %g %g %g\n", what, b->left(), b->top(), b->size.width, b->size.height);
}

}  // namespace

int main() {
    kit::App app(
        [assets = vorn::views::Assets{}](std::string_view path) { return assets.load(path); });
    std::vector<std::span<const std::uint8_t>> fonts;
    for (const vorn::theme::BuiltinFont& f : vorn::theme::builtin_fonts()) fonts.push_back(f.bytes);
    // Without the built-in fonts the probe exits with 1 before any window opens.
    if (!app.register_fonts(fonts)) return 1;
    app.bind_keys(vorn::app::field_key_bindings());
    // Tab and F12 only reach the probe in its own context, so the field's own bindings above keep
    // their keys elsewhere.
    app.bind_keys({{"tab", probe::NextField{}, "Probe"}, {"f12", probe::Mark{}, "Probe"}});
    int status = 0;
    app.run([&status](kit::App& app) {
        kit::WindowOptions options;
        options.title = "field-probe";
        options.app_id = "org.example.field-probe";
        options.size = {420, 176};
        options.resizable = false;
        kit::Entity<Form> form;
        auto window =
            app.open_window(options, [&form](kit::Window& w, kit::App& a) -> kit::AnyView {
                form = a.new_entity<Form>([](kit::Context<Form>& cx) {
                    return Form{cx.new_entity<Field>([](kit::Context<Field>& fcx) {
                                    return Field::make("Username", false, fcx);
                                }),
                                cx.new_entity<Field>([](kit::Context<Field>& fcx) {
                                    return Field::make("Password", true, fcx);
                                })};
                });
                // The username field starts with the focus, so the first typed keys land there
                // without a click.
                w.focus(form.read(a).username.read(a).focus_handle);
                return form;
            });
        // A window that fails to open is reported on stderr, and the app quits with status 1.
        if (!window) {
            std::fprintf(stderr, "field-probe: %s\n", window.error().message.c_str());
            status = 1;
            app.quit();
            return;
        }
        const kit::WindowId id = (*window)->id();
        app.every(std::chrono::milliseconds(20),
                  [id, form](kit::App& a) {
                      kit::Window* w = a.window(id);
                      // Nothing is printed while the window is not active or has no input handler,
                      // so "ready" means keys can land; the bounds go out before it so the test
                      // reads them first.
                      if (!w || !w->is_window_active() || !w->input_handler()) return true;
                      print_bounds("username", form.read(a).username.read(a).last_bounds);
                      print_bounds("password", form.read(a).password.read(a).last_bounds);
                      print_bounds("reveal", w->element_bounds("reveal"));
                      std::puts("ready");
                      std::fflush(stdout);
                      return false;
                  })
            .detach();
        app.every(std::chrono::milliseconds(10),
                  [id, form](kit::App& a) {
                      const kit::Window* w = a.window(id);
                      if (!w) return false;
                      // Waiting while a redraw is pending makes "mark" come only after the keys
                      // before F12 have been drawn.
                      if (!form.read(a).mark_asked || w->redraw_pending()) return true;
                      // The flag is lowered before printing, so each F12 yields one "mark".
                      form.update(a, [](Form& f, kit::Context<Form>&) { f.mark_asked = false; });
                      std::puts("mark");
                      std::fflush(stdout);
                      return true;
                  })
            .detach();
    });
    // Zero unless the window failed to open.
    return status;
}
