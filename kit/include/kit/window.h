// A window: a platform window that draws a root view, one frame at a time on request. During a
// frame it also holds what elements need: layout, text style, ids, hitboxes, element state,
// and the painting primitives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "kit/action.h"
#include "kit/app.h"
#include "kit/color.h"
#include "kit/element.h"
#include "kit/entity.h"
#include "kit/focus.h"
#include "kit/geometry.h"
#include "kit/image.h"
#include "kit/input.h"
#include "kit/input_handler.h"
#include "kit/keystroke.h"
#include "kit/layout.h"
#include "kit/path.h"
#include "kit/style.h"
#include "kit/subscription.h"

class QImage;
class QRect;
class QSize;
class QWindow;

namespace kit {

class AnyView;
class Image;
class Picture;
struct Transform;
class ShapedLine;
struct InputState;
struct KeptSurface;

enum class WindowDecorations { Server, Client };

struct WindowOptions {
    Size size{960, 600};
    std::optional<Size> min_size;
    bool resizable = true;
    bool centered = true;  // on the primary screen
    bool focus = true;
    bool show = true;
    std::string title;
    std::string app_id;  // how the desktop groups the window with its application
    WindowDecorations decorations = WindowDecorations::Server;
    bool minimizable = true;
    Hsla background = black();
};

enum class HitboxBehavior : unsigned char { Normal, BlockMouse };
using HitboxId = std::uint64_t;

// A region that takes the pointer this frame, in paint order; later ones are on top.
struct Hitbox {
    HitboxId id = 0;
    Bounds bounds;
    HitboxBehavior behavior = HitboxBehavior::Normal;
    std::optional<GlobalElementId> element;
};

// The window controls the platform offers.
struct WindowControls {
    bool minimize = true;
    bool window_menu = false;
};

class Window {
public:
    Window(App& app, WindowId id, const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowId id() const { return id_; }
    App& app() const { return *app_; }
    Size viewport_size() const;
    float scale_factor() const;
    float rem_size() const { return rem_size_; }
    void set_rem_size(float px) { rem_size_ = px; }
    WindowDecorations decorations() const { return decorations_; }

    // Frames.
    void set_root(std::function<AnyElement(Window&, App&)> render);
    // Redraw soon; requests coalesce into one frame. Frames are paced to the display: a frame
    // starts at least one refresh interval after the previous one (`frame_interval`), on the
    // app's clock.
    void refresh();
    // Draw another frame once the display can show it.
    void request_animation_frame();
    // Draw another frame `interval` after this one started, for motion that needs no more than
    // a steady pace (a loop that runs for as long as it shows). A frame drawn sooner for any
    // other reason takes its place, and is asked again.
    void request_paced_frame(Duration interval);
    bool redraw_pending() const;
    std::uint64_t frame_count() const { return frame_count_; }
    // One refresh of the window's screen; 60 Hz where the screen does not say.
    Duration frame_interval() const;
    // Draws one frame into an image of the window's size and scale (tests, benchmarks).
    // scale 0 takes the window's own.
    QImage render_to_image(float scale = 0);
    // Draws one frame into `image` the way the window draws onto the screen, `image` standing
    // for the window's surface: like the platform's, it is made anew (transparent) at another
    // size or `scale`, and the window alone decides whether to paint again only where the frame
    // changed. Another image than the one this call drew last is painted whole.
    // Returns the area painted, as rectangles of whole logical pixels apart from one another.
    std::vector<Bounds> render_changes_into(QImage& image, float scale = 0);

    // Activation.
    bool is_window_active() const { return active_; }
    // observer(Window&, App&) on every change of the active state; false drops it.
    Subscription observe_activation(std::function<bool(Window&, App&)> observer);
    void set_active_for_testing(bool active) { set_active(active); }

    // Closes the window; the app tells its window-closed observers.
    void remove_window();

    // Window operations (window_ops.cpp). The platform may ignore any of them.
    WindowControls window_controls() const;
    void start_window_move();
    // The system window menu at a point of the window, where the platform has one.
    void show_window_menu(Point position);
    void minimize_window();
    // No character palette exists on this platform; the request is accepted and dropped.
    void show_character_palette();
    QWindow* native_window() const;

    // ---- Input (mouse_dispatch.cpp, key_dispatch.cpp, input_method.cpp) ----
    // A mouse event against the last frame's hitboxes and listeners. Behind held keys (see
    // dispatch_keystroke) it waits its turn, so that the focus a click gives cannot overtake them.
    void dispatch_mouse_event(const MouseEvent& event);
    // Bindings of the keystroke along the focus path, then text input when no binding takes
    // it and `text` is not empty. Returns whether anything took it. Text that comes after the
    // focus moved, before a frame has shown the new focus's input handler, waits for that frame
    // (and the keys and pointer events after it wait behind it). Held keys and text reach only
    // the element focused when they came, or the one a key or click before them moved the focus
    // to; when the program has moved the focus elsewhere meanwhile, they are dropped.
    bool dispatch_keystroke(const Keystroke& keystroke, std::string_view text = {});
    // The action along the focus path: capture from the root, bubble from the focused
    // element, then the app-wide listeners. Returns whether a listener took it.
    bool dispatch_action(const AnyAction& action);

    // Focus.
    void focus(const FocusHandle& handle);
    void blur();
    std::optional<FocusId> focused() const;
    // Whether an element tracking `id` lies on the focus path of the last frame.
    bool focus_path_contains(FocusId id) const;
    // The key contexts on the focus path, root first.
    std::vector<std::string> key_contexts() const;

    // The focused text element's input handler for this frame; ignored unless `handle` is
    // focused.
    void handle_input(const FocusHandle& handle, std::shared_ptr<InputHandler> handler);
    InputHandler* input_handler() const;
    InputState& input() { return *input_; }

    // ---- During a frame ----
    LayoutId request_layout(const LayoutStyle& style, std::span<const LayoutId> children);
    LayoutId request_measured_layout(const LayoutStyle& style, MeasureFn measure);
    // Marks a node as sized without limits (overlays).
    void set_layout_unconstrained(LayoutId id);
    Bounds layout_bounds(LayoutId id) const;

    TextStyle text_style() const;
    void push_text_style(const TextStyleRefinement& refinement);
    void pop_text_style();

    void push_element_id(const ElementId& id);
    // Scopes the ids inside a view to that view entity, so that two views using one id keep
    // apart; popped with pop_element_id.
    void push_view_id(EntityId view);
    void pop_element_id();
    GlobalElementId global_id() const;
    GlobalElementId global_id_for(const ElementId& id) const;
    // Bounds of elements with ids, by their own id, for tests and tools.
    void record_element_bounds(const ElementId& id, Bounds bounds);
    std::optional<Bounds> element_bounds(const ElementId& id) const;
    // Texts and icons painted this frame, in paint order, for tests and tools; kept only once
    // asked for. `content` is the text, or the icon's asset path.
    struct Painted {
        std::string content;
        Bounds bounds;
        Hsla color;  // alpha times the opacity it was painted at
    };
    void record_painted(bool on);
    // False for the one left out (leave_out_painted), which its element then does not paint.
    bool note_painted(std::string_view content, Bounds bounds, Hsla color);
    const std::vector<Painted>& painted() const;
    // The frames drawn from now on leave out the text or icon at `index` of painted(), laid out
    // as always but not painted, until this is given none: its own pixels are then what the
    // frames with and without it differ in.
    void leave_out_painted(std::optional<std::size_t> index);

    // Offsets what layout_bounds answers for the elements inside (overlays).
    void push_element_offset(Point offset);
    void pop_element_offset();
    Point element_offset() const;

    // Hitboxes and the pointer.
    Hitbox insert_hitbox(Bounds bounds, HitboxBehavior behavior, std::optional<GlobalElementId> element = {});
    const std::vector<Hitbox>& hitboxes() const;
    bool is_hovered(HitboxId id) const;
    std::optional<Point> mouse_position() const { return mouse_position_; }
    void set_mouse_position(std::optional<Point> p) { mouse_position_ = p; }
    bool is_element_pressed(GlobalElementId id) const { return pressed_ && *pressed_ == id; }
    void set_pressed_element(std::optional<GlobalElementId> id) { pressed_ = id; }

    // Listeners and key dispatch of this frame (see Interactive).
    using MouseListener = std::function<void(const MouseEvent&, DispatchPhase, Window&, App&)>;
    void on_mouse_event(MouseListener listener);
    void set_cursor_style(Cursor cursor, HitboxId hitbox);
    void push_dispatch_node(const std::optional<std::string>& key_context, std::optional<FocusId> focus,
                            std::vector<ActionListenerEntry> actions);
    void pop_dispatch_node();
    // A press remembered for a click until the release.
    void set_pending_click(GlobalElementId id, const MouseDownEvent& down);
    std::optional<MouseDownEvent> pending_click(GlobalElementId id) const;
    // Per mouse-down event: whether an element already took the press for focus or pressed style.
    bool take_press_focus();
    bool take_press_state();

    // Elements drawn after everything else, in order of priority then of request.
    void defer_draw(AnyElement& element, int priority);

    // Animation start times and element state, kept while their element is drawn every frame.
    Instant animation_start(GlobalElementId id);
    template <class T, class F>
    Entity<T> use_keyed_state(const ElementId& id, App& app, F&& init);

    // Painting, clipped to the current content mask and faded by the current opacity.
    void with_content_mask(Bounds mask, const std::function<void()>& fn);
    // Clipped to a rounded rectangle as well, with an antialiased edge; nested masks
    // intersect. Hit tests use the rectangle. Costs a layer of the mask's size per paint.
    void with_content_mask(Bounds mask, Corners<float> radii, const std::function<void()>& fn);
    std::optional<Bounds> content_mask() const;
    void with_opacity(float opacity, const std::function<void()>& fn);
    float element_opacity() const;
    void paint_shadows(Bounds bounds, Corners<float> radii, std::span<const BoxShadow> shadows);
    void paint_quad(Bounds bounds, Corners<float> radii, const std::optional<Background>& background,
                    Edges<float> border = {}, Hsla border_color = {});
    void paint_path(const Path& path, Hsla color);
    void paint_stroke(const Path& path, const StrokeStyle& stroke, Hsla color);
    // A one-colour SVG from the asset source, rotated about its centre.
    void paint_svg(Bounds bounds, std::string_view asset_path, Hsla color, float rotation_radians = 0);
    void paint_image(Bounds bounds, const std::shared_ptr<const Image>& image, ObjectFit fit);
    // Device pixels per logical pixel of the surface being painted now.
    float paint_scale() const;

    // Pictures (picture.h). Inside `draw` the painting primitives paint into a new transparent
    // picture of `size` logical pixels (rounded up to whole device pixels) at `scale` device
    // pixels each, its top-left corner at (0, 0), without this frame's clip or opacity.
    Picture record_picture(Size size, float scale, const std::function<void()>& draw);
    // The picture at its logical size, its top-left corner at `origin`.
    void paint_picture(const Picture& picture, Point origin);
    // The picture under `transform` (picture to window coordinates), sampled smoothly: the
    // picture's own antialiased edges are the edges drawn.
    void paint_picture(const Picture& picture, const Transform& transform);
    // What `draw` paints over `bounds`, drawn into a picture kept under `id` while it is used
    // every frame at the same size and scale, and shown from there (see `cached`).
    void paint_kept_picture(const ElementId& id, Bounds bounds, const std::function<void()>& draw);

    // Entities read or changed while drawing; a notify of one of them redraws this window.
    void note_entity_access(EntityId id);
    bool shows_entity(EntityId id) const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    void set_active(bool active);
    // Renders, lays out and paints one frame into the scene of drawing operations it keeps.
    void draw_frame(Size size, float scale);
    // Draws a frame for `surface`, which then holds its scene; returns the rectangles to paint
    // again, apart from one another.
    std::vector<QRect> draw_changes(KeptSurface& surface, QSize size, double scale);
    // Hit-tests the pointer against this frame's hitboxes; whether the hovered set changed.
    bool update_hover();
    void begin_input_frame();
    void end_input_frame();
    // Held keys and text (held_input.cpp): what the frame just drawn lets go, in order.
    void release_held_input();
    // Without waiting behind held input.
    void dispatch_mouse_event_now(const MouseEvent& event);
    bool dispatch_keystroke_now(const Keystroke& keystroke, std::string_view text);
    // Into the focused input handler, if there is one; whether there was.
    bool insert_typed_text(std::string_view text);
    std::shared_ptr<EntityCellBase> keyed_state(GlobalElementId id);
    void keep_keyed_state(GlobalElementId id, std::shared_ptr<EntityCellBase> cell);

    App* app_;
    WindowId id_;
    std::unique_ptr<Impl> impl_;
    float rem_size_ = 16;
    WindowDecorations decorations_;
    bool active_ = false;
    std::uint64_t frame_count_ = 0;
    std::optional<Point> mouse_position_;
    std::optional<GlobalElementId> pressed_;
    ObserverList<Window&, App&> activation_observers_;
    Hsla background_;
    bool minimizable_ = true;
    std::unique_ptr<InputState> input_;
};

template <class T, class F>
Entity<T> Window::use_keyed_state(const ElementId& id, App& app, F&& init) {
    const GlobalElementId gid = global_id_for(id);
    if (auto cell = std::dynamic_pointer_cast<EntityCell<T>>(keyed_state(gid))) {
        keep_keyed_state(gid, cell);
        app.note_entity_access(cell->id());
        return Entity<T>(std::move(cell));
    }
    Entity<T> entity = app.template new_entity<T>(std::forward<F>(init));
    keep_keyed_state(gid, entity.cell());
    app.note_entity_access(entity.id());
    return entity;
}

}  // namespace kit
