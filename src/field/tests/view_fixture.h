// Two fields drawn headless in a small window (a plain one and a masked one), with a clock the
// test moves, the built-in fonts and eye icons, and colour helpers for probing pixels.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "field/field.h"
#include "field_fixture.h"
#include "kit/harness.h"
#include "kit/kit.h"
#include "theme/palette.h"
#include "vorn/embedded.h"

namespace vorn {

// `top` laid over an opaque `below`, as the painter blends.
inline kit::Pixel over(kit::Hsla top, kit::Pixel below) {
    const kit::Rgba c = kit::to_rgba(top);
    const auto mix = [&](float t, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(t * 255 * c.a + b * (1 - c.a)));
    };
    return {mix(c.r, below.r), mix(c.g, below.g), mix(c.b, below.b), 255};
}
inline kit::Pixel opaque(kit::Hsla c) {
    return over(c, {0, 0, 0, 255});
}

inline std::string describe(kit::Pixel p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a);
}

class ViewTest : public testing::Test {
protected:
    ViewTest() {
        EXPECT_TRUE(register_builtin_fonts(app));
        app.set_clock([this] { return now; });
        h.render();
    }

    static std::optional<std::span<const std::uint8_t>> icons(std::string_view path) {
        if (path == "glyphs/eye.svg") return embedded::glyphs_eye_svg;
        if (path == "glyphs/eye-off.svg") return embedded::glyphs_eye_off_svg;
        return std::nullopt;
    }

    template <class F>
    void edit(const kit::Entity<Field>& f, F&& fn) {
        f.update(app, std::forward<F>(fn));
    }
    void set_text(const kit::Entity<Field>& f, std::string_view text, ByteRange selection) {
        edit(f, [&](Field& field, kit::Context<Field>& cx) {
            field.content = std::make_shared<const std::string>(text);
            field.selected_range = selection;
            cx.notify();
        });
    }
    void focus(const kit::Entity<Field>& f) { h.window().focus(f.read(app).focus_handle); }
    // Draws a frame after moving the clock on.
    const QImage& frame(kit::Duration later = {}, std::string_view name = {}) {
        now += later;
        return h.render(name);
    }

    // The text element as last painted, and the framed row around it (2 px border, 14 px
    // padding, the 26 px line centred in 48 px).
    kit::Bounds text_bounds(const kit::Entity<Field>& f) { return *f.read(app).last_bounds; }
    kit::Bounds row_bounds(const kit::Entity<Field>& f) {
        const kit::Bounds t = text_bounds(f);
        return {{t.left() - 16, t.top() - 11}, {0, 48}};
    }
    const kit::ShapedLine& line(const kit::Entity<Field>& f) { return *f.read(app).last_layout; }

    kit::Pixel window_bg() const { return opaque(theme::palette::window_bg); }
    kit::Pixel field_bg() const { return over(theme::palette::dim_surface, window_bg()); }
    // The top border, left of the corner's curve.
    kit::Pixel border(const kit::Entity<Field>& f) {
        const kit::Bounds r = row_bounds(f);
        return h.pixel({r.left() + 20, r.top() + 1});
    }
    // Just outside the top border, where the glow is.
    kit::Pixel glow(const kit::Entity<Field>& f) {
        const kit::Bounds r = row_bounds(f);
        return h.pixel({r.left() + 20, r.top() - 0.5f});
    }

    kit::Instant now = kit::Clock::now();
    kit::App app{icons};
    kit::Entity<Field> username = app.new_entity<Field>(
        [](kit::Context<Field>& cx) { return Field::make("Username", false, cx); });
    kit::Entity<Field> password = app.new_entity<Field>(
        [](kit::Context<Field>& cx) { return Field::make("Password", true, cx); });
    kit::Harness h{app,
                   [this](kit::Window&, kit::App&) -> kit::AnyElement {
                       return kit::div()
                           .size_full()
                           .bg(theme::palette::window_bg)
                           .padding(kit::px(20))
                           .flex_col()
                           .gap(kit::px(20))
                           .child(username)
                           .child(password);
                   },
                   {420, 176}};
};

}  // namespace vorn
