// The field's view: the framed row with its focus ring, the text box, the reveal toggle, the
// action handlers and the mouse listeners.
#include <algorithm>
#include <chrono>
#include <string>

#include "field/field.h"
#include "field/field_text.h"
#include "field_root.h"
#include "kit/animation.h"
#include "kit/div.h"
#include "theme/easing.h"
#include "theme/palette.h"
#include "theme/typography.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using theme::palette::white;

// The first focus gain switches the ring at once; later changes fade it.
kit::Duration ring_duration(std::uint64_t epoch) {
    return epoch < 2 ? kit::Duration(1ms) : kit::Duration(180ms);
}

kit::Div reveal_toggle(bool masked, kit::Context<Field>& cx) {
    return kit::div()
        .id("reveal")
        .flex_none()
        .cursor(kit::Cursor::PointingHand)
        .opacity(0.6f)
        .hover([](kit::StyleRefinement& s) { s.opacity(1); })
        // The press neither focuses the field nor moves its caret.
        .on_mouse_event(kit::stop_event_propagation(kit::MouseButton::Left))
        .on_click(cx.listener([](Field& f, const kit::ClickEvent&, kit::Window&,
                                 kit::Context<Field>& fcx) { f.toggle_reveal(fcx); }))
        .child(theme::glyph(masked ? "glyphs/eye.svg" : "glyphs/eye-off.svg", 20, white));
}

}  // namespace

kit::Div animate_field_ring(kit::Div root, float p, bool focused, bool error) {
    if (error) return std::move(root).border_color(theme::palette::error_red);
    const float t = focused ? p : 1 - p;
    return std::move(root)
        .border_color(kit::hsla(0, 0, 1, 0.75f * t + 0.1f))
        .shadow({kit::BoxShadow{
            kit::hsla(0, 0, 1, std::clamp(0.16f * t, 0.f, 1.f)), {0, 0}, 10 * t, t}});
}

kit::AnyElement Field::render(kit::Window& window, kit::Context<Field>& cx) {
    const bool focused = focus_handle.is_focused(window);
    if (focused != was_focused) {
        was_focused = focused;
        ++focus_epoch;
        restart_cursor_blink(cx);
    }
    const bool error = has_error;

    kit::Div root =
        kit::div().key_context("Field").track_focus(focus_handle).cursor(kit::Cursor::IBeam);
    handle_field_actions(root, cx);
    const auto end_selection = [](Field& f, const kit::MouseUpEvent&, kit::Window&,
                                  kit::Context<Field>&) { f.end_mouse_selection(); };
    root.on_mouse_down(kit::MouseButton::Left,
                       cx.listener([](Field& f, const kit::MouseDownEvent& e, kit::Window& w,
                                      kit::Context<Field>& fcx) { f.mouse_pressed(e, w, fcx); }))
        .on_mouse_up(kit::MouseButton::Left, cx.listener(end_selection))
        .on_mouse_up_out(kit::MouseButton::Left, cx.listener(end_selection))
        .on_mouse_move(cx.listener([](Field& f, const kit::MouseMoveEvent& e, kit::Window&,
                                      kit::Context<Field>& fcx) { f.mouse_moved(e, fcx); }));
    root.flex()
        .height(kit::px(48))
        .padding_x(kit::px(14))
        .gap(kit::px(10))
        .items_center()
        .rounded(kit::px(6))
        .bg(theme::palette::dim_surface)
        .border(2)
        .when(!focused && !error,
              [](kit::Div& d) {
                  d.hover(
                      [](kit::StyleRefinement& s) { s.border_color(theme::palette::field_hover); });
              })
        .font_family(std::string(theme::family_regular))
        .font_weight(500)
        .text_size(17)
        .line_height(kit::line_height_px(26))
        .text_color(white);
    root.child(
        kit::div().flex_1().min_width(kit::px(0)).overflow_hidden().child(FieldText(cx.entity())));
    if (masked_initially) root.child(reveal_toggle(masked, cx));

    return std::move(root).with_animation(
        kit::ElementId("field-ring", focus_epoch),
        kit::Animation(ring_duration(focus_epoch)).with_easing(theme::ease_out_cubic),
        [focused, error](kit::Div d, float p) {
            return animate_field_ring(std::move(d), p, focused, error);
        });
}

}  // namespace vorn
