// The window: platform window, frame scheduling, activation, and the per-frame pipeline
// (render the root, lay out, prepaint, hit-test, paint, deferred overlays).
#include "kit/window.h"

#include <QEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QThreadPool>
#include <algorithm>

#include "input_state.h"
#include "kit/text_system.h"
#include "window_impl.h"
#include "x11_window.h"

namespace kit {

bool PlatformWindow::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::UpdateRequest:
            // An expose may already have drawn what this request was for.
            if (impl_.redraw_requested) impl_.draw_to_backing_store();
            return true;
        case QEvent::Close: {
            kit::Window* w = impl_.owner;
            e->ignore();
            w->remove_window();
            return true;
        }
        default:
            if (handle_platform_input(*impl_.owner, impl_.owner->input(), e)) return true;
            return QWindow::event(e);
    }
}

void PlatformWindow::exposeEvent(QExposeEvent*) {
    if (!isExposed()) return;
    // What the platform shows again may have lost its pixels: all of it is painted.
    impl_.on_screen.valid = false;
    impl_.draw_to_backing_store();
}

void PlatformWindow::resizeEvent(QResizeEvent*) {
    if (impl_.backing) impl_.backing->resize(size());
    impl_.owner->refresh();
}

void Window::Impl::show(const WindowOptions& options) {
    platform->setTitle(QString::fromStdString(options.title));
    if (!options.app_id.empty()) QGuiApplication::setDesktopFileName(QString::fromStdString(options.app_id));
    Qt::WindowFlags flags = Qt::Window;
    if (options.decorations == WindowDecorations::Client) flags |= Qt::FramelessWindowHint;
    platform->setFlags(flags);
    const QSize size(static_cast<int>(options.size.width), static_cast<int>(options.size.height));
    platform->resize(size);
    if (!options.resizable) {
        platform->setMinimumSize(size);
        platform->setMaximumSize(size);
    } else if (options.min_size) {
        platform->setMinimumSize(QSize(static_cast<int>(options.min_size->width), static_cast<int>(options.min_size->height)));
    }
    if (options.centered) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // QRect::center() rounds an even width down a pixel: centre by the free space.
            platform->setPosition(area.x() + (area.width() - size.width()) / 2,
                                  area.y() + (area.height() - size.height()) / 2);
        }
    }
    backing->resize(size);
    platform->create();
    x11_set_window_class(*platform, options.app_id);
    if (options.show) {
        platform->show();
        watch_map();
    }
    if (options.show && options.focus) platform->requestActivate();
}

void Window::Impl::watch_map() {
    // A window manager that is starting can drop the request to map a window, which then stays
    // unmapped for good (openbox does, beside a program started with the session). Until the
    // window is mapped or a window manager has taken it, the request goes again each second, a
    // few times: a window manager that leaves it unmapped after that does so on purpose.
    constexpr int requests_again = 5;
    map_watch =
        owner->app().every(std::chrono::seconds(1), [this, left = requests_again](App&) mutable {
            if (!platform->isVisible() || x11_map_state(*platform) != X11MapState::Lost)
                return false;
            x11_map_again(*platform);
            return --left > 0;
        });
}

void Window::Impl::hide() { platform->hide(); }

void Window::Impl::request_activate() {
    platform->raise();
    platform->requestActivate();
}

void Window::Impl::request_update() { platform->requestUpdate(); }

void Window::Impl::draw_to_backing_store() {
    if (!platform->isExposed()) return;
    const QSize size = platform->size();
    const qreal scale = platform->devicePixelRatio();
    if (backing->size() != size) {
        backing->resize(size);
        on_screen.valid = false;
    }
    const std::vector<QRect> rects = owner->draw_changes(on_screen, size, scale);
    if (rects.empty()) {
        owner->release_held_input();
        return;
    }
    QRegion damage;
    for (const QRect& r : rects) damage += r;
    backing->beginPaint(damage);
    paint_scene_on(*backing->paintDevice(), on_screen.scene, rects.front() == QRect(QPoint(), size) ? nullptr : &rects);
    backing->endPaint();
    backing->flush(damage);
    owner->release_held_input();
}

Window::Window(App& app, WindowId id, const WindowOptions& options)
    : app_(&app),
      id_(id),
      impl_(std::make_unique<Impl>()),
      decorations_(options.decorations),
      minimizable_(options.minimizable),
      input_(std::make_unique<InputState>()) {
    impl_->owner = this;
    impl_->platform = std::make_unique<PlatformWindow>(*impl_);
    impl_->platform->setSurfaceType(QSurface::RasterSurface);
    impl_->backing = std::make_unique<QBackingStore>(impl_->platform.get());
    QObject::connect(impl_->platform.get(), &QWindow::activeChanged, impl_->platform.get(),
                     [this] { set_active(impl_->platform->isActive()); });
    impl_->window_manager_watch = x11_watch_window_manager([this] { refresh(); });
    background_ = options.background;
}

Window::~Window() {
    impl_->backing.reset();
    impl_->platform.reset();
}

Size Window::viewport_size() const {
    const QSize s = impl_->platform->size();
    return {static_cast<float>(s.width()), static_cast<float>(s.height())};
}

float Window::scale_factor() const { return static_cast<float>(impl_->platform->devicePixelRatio()); }

void Window::set_root(std::function<AnyElement(Window&, App&)> render) { impl_->root = std::move(render); }

void Window::refresh() {
    Impl& f = *impl_;
    if (f.in_frame) {
        // Asked while drawing: the state changed under this frame, so draw again.
        f.next_frame_requested = true;
        return;
    }
    if (f.redraw_requested) return;
    f.redraw_requested = true;
    // Drawing faster than the display refreshes only burns the processor: a request that comes
    // sooner than one refresh after the last frame waits for it. Qt's own update request would
    // answer within a few milliseconds whatever the display's rate.
    const Instant now = app_->now();
    if (!f.last_frame || now >= *f.last_frame + frame_interval()) {
        f.request_update();
        return;
    }
    f.paced_frame = app_->after(*f.last_frame + frame_interval() - now, [this](App&) {
        if (impl_->redraw_requested) impl_->draw_to_backing_store();
    });
}

void Window::request_animation_frame() { impl_->next_frame_requested = true; }

void Window::request_paced_frame(Duration interval) {
    Impl& f = *impl_;
    const Instant at = f.last_frame.value_or(app_->now()) + interval;
    if (!f.repeat_frame_at || at < *f.repeat_frame_at) f.repeat_frame_at = at;
}

Duration Window::frame_interval() const {
    const QScreen* screen = impl_->platform->screen();
    const qreal hz = screen ? screen->refreshRate() : 0;
    // Some platforms report 0 or nonsense for a rate they do not know.
    const qreal rate = hz >= 20 && hz <= 1000 ? hz : 60;
    return Duration(static_cast<Duration::rep>(1e9 / rate));
}

bool Window::redraw_pending() const {
    return impl_->redraw_requested || impl_->next_frame_requested || impl_->repeat_frame.is_pending();
}

QImage Window::render_to_image(float scale) {
    const Size size = viewport_size();
    const qreal dpr = scale > 0 ? scale : impl_->platform->devicePixelRatio();
    QImage image(QSize(static_cast<int>(size.width * dpr), static_cast<int>(size.height * dpr)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    draw_frame(size, static_cast<float>(dpr));
    paint_scene_on(image, impl_->drawn);
    release_held_input();
    return image;
}

std::vector<QRect> Window::draw_changes(KeptSurface& surface, QSize size, double scale) {
    draw_frame({static_cast<float>(size.width()), static_cast<float>(size.height())}, static_cast<float>(scale));
    const QRect whole(QPoint(), size);
    std::vector<QRect> rects{whole};
    if (surface.valid && surface.size == size && surface.scale == scale)
        rects = repaint_rects(scene_damage(surface.scene, impl_->drawn), impl_->drawn, whole);
    surface.scene = std::move(impl_->drawn);
    surface.size = size;
    surface.scale = scale;
    surface.valid = true;
    return rects;
}

std::vector<Bounds> Window::render_changes_into(QImage& image, float scale) {
    Impl& f = *impl_;
    const Size size = viewport_size();
    const qreal dpr = scale > 0 ? scale : f.platform->devicePixelRatio();
    const QSize device(static_cast<int>(size.width * dpr), static_cast<int>(size.height * dpr));
    // Another image holds none of the last frame's pixels.
    if (image.cacheKey() != f.test_image.image_key) f.test_image.valid = false;
    // At another size or scale the image is made anew, as the platform makes the window's
    // surface anew, and draw_changes alone decides to paint it whole, as for the screen.
    if (image.size() != device || image.devicePixelRatio() != dpr) {
        image = QImage(device, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
    }
    const QSize logical(static_cast<int>(size.width), static_cast<int>(size.height));
    const std::vector<QRect> rects = draw_changes(f.test_image, logical, dpr);
    if (!rects.empty())
        paint_scene_on(image, f.test_image.scene, rects.front() == QRect(QPoint(), logical) ? nullptr : &rects);
    f.test_image.image_key = image.cacheKey();
    release_held_input();
    std::vector<Bounds> painted;
    for (const QRect& r : rects)
        painted.push_back({{float(r.x()), float(r.y())}, {float(r.width()), float(r.height())}});
    return painted;
}

Subscription Window::observe_activation(std::function<bool(Window&, App&)> observer) {
    return activation_observers_.add(std::move(observer));
}

void Window::set_active(bool active) {
    if (active == active_) return;
    active_ = active;
    app_->begin_update();
    activation_observers_.notify(*this, *app_);
    app_->end_update();
    refresh();
}

void Window::remove_window() { app_->close_window(id_); }

namespace {

// An overlay is prepainted and painted with the text style, opacity and id scope of the place
// that declared it.
void enter_deferred(Window::Impl& f, const Window::Impl::Deferred& d) {
    f.text_styles.push_back(d.text_style);
    f.opacities.push_back(d.opacity);
    f.id_stack.push_back(d.id_scope);
}

void leave_deferred(Window::Impl& f) {
    f.id_stack.pop_back();
    f.opacities.pop_back();
    f.text_styles.pop_back();
}

}  // namespace

void Window::draw_frame(Size size, float scale) {
    Impl& f = *impl_;
    f.redraw_requested = false;
    f.next_frame_requested = false;
    f.in_frame = true;
    f.last_frame = app_->now();
    // This frame runs the repeating animations again, and they ask anew.
    f.repeat_frame_at.reset();
    f.repeat_frame = Task();
    f.layout.clear();
    f.text_styles.assign(1, TextStyleRefinement{});
    f.id_stack.clear();
    f.offsets.assign(1, Point{});
    f.hitboxes.clear();
    f.hovered.clear();
    f.deferred.clear();
    f.element_bounds.clear();
    f.painted.clear();
    f.masks.assign(1, Bounds{{0, 0}, size});
    f.opacities.assign(1, 1.f);
    f.drawn.clear();
    f.scene = &f.drawn;
    f.painter = nullptr;
    f.scale = scale;
    f.base_masks = 1;
    f.painting = false;
    f.accessed.clear();
    begin_input_frame();
    app_->set_drawing_window(this);

    const QRectF whole(0, 0, size.width, size.height);
    const QColor background = to_qcolor(background_);
    f.add_op(
        {{0, 0}, size}, key_of(0xb9, whole.width(), whole.height(), background.rgba64().toArgb32()),
        [whole, background](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(whole, background);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        },
        false, {{0, 0}, size});

    if (f.root) {
        AnyElement root = f.root(*this, *app_);
        const LayoutId id = root.request_layout(*this, *app_);
        f.layout.compute(id, size, rem_size_);
        root.prepaint(*this, *app_);
        // Overlays may defer further overlays; they are drawn in order of priority.
        std::stable_sort(f.deferred.begin(), f.deferred.end(),
                         [](const Impl::Deferred& a, const Impl::Deferred& b) { return a.priority < b.priority; });
        for (std::size_t i = 0; i < f.deferred.size(); ++i) {
            Impl::Deferred d = f.deferred[i];
            f.offsets.push_back(d.offset);
            enter_deferred(f, d);
            d.element->prepaint(*this, *app_);
            leave_deferred(f);
            f.offsets.pop_back();
        }
        update_hover();
        f.painting = true;
        root.paint(*this, *app_);
        for (const Impl::Deferred& d : f.deferred) {
            enter_deferred(f, d);
            d.element->paint(*this, *app_);
            leave_deferred(f);
        }
        f.painting = false;
    }

    app_->set_drawing_window(nullptr);
    f.scene = nullptr;
    f.scale = 0;
    f.in_frame = false;
    f.accessed_last = std::move(f.accessed);
    f.accessed.clear();
    f.keyed_states.end_frame();
    f.animation_starts.end_frame();
    f.svgs.end_frame();
    f.svg_rasters.end_frame();
    f.quad_rasters.end_frame();
    f.scaled_images.end_frame();
    f.kept_pictures.end_frame();
    app_->text_system().end_frame();
    end_input_frame();
    ++frame_count_;
    // Qt cuts large image scaling and conversions into pieces for its global thread pool. That
    // pays for the first frame's one-off work (scaling pictures); after it the pool keeps one
    // thread, which paints every frame (paint_scene_on): the same thread each time, so what it
    // reads stays in its processor's caches. Idle threads stay in the pool until they end.
    if (frame_count_ == 1) {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(1);
        pool->waitForDone();
    }
    if (f.next_frame_requested) {
        f.next_frame_requested = false;
        refresh();
    } else if (f.repeat_frame_at) {
        const Instant now = app_->now();
        f.repeat_frame = app_->after(*f.repeat_frame_at > now ? *f.repeat_frame_at - now : Duration(0),
                                     [this](App&) { refresh(); });
    }
}

// ---- Frame state ----

LayoutId Window::request_layout(const LayoutStyle& style, std::span<const LayoutId> children) {
    return impl_->layout.add(style, children);
}

LayoutId Window::request_measured_layout(const LayoutStyle& style, MeasureFn measure) {
    return impl_->layout.add_measured(style, std::move(measure));
}

void Window::set_layout_unconstrained(LayoutId id) { impl_->layout.set_unconstrained(id); }

Bounds Window::layout_bounds(LayoutId id) const {
    Bounds b = impl_->layout.bounds(id);
    b.origin = b.origin + impl_->offsets.back();
    return b;
}

TextStyle Window::text_style() const {
    TextStyle t;
    impl_->text_styles.back().apply_to(t);
    return t;
}

void Window::push_text_style(const TextStyleRefinement& refinement) {
    TextStyleRefinement merged = impl_->text_styles.back();
    merged.refine(refinement);
    impl_->text_styles.push_back(std::move(merged));
}

void Window::pop_text_style() { impl_->text_styles.pop_back(); }

void Window::push_element_id(const ElementId& id) { impl_->id_stack.push_back(global_id_for(id)); }
void Window::push_view_id(EntityId view) {
    // A name no element id hashes to in practice, with the entity as its number.
    impl_->id_stack.push_back(global_id_for(ElementId("kit::view", view)));
}

void Window::pop_element_id() { impl_->id_stack.pop_back(); }

GlobalElementId Window::global_id() const { return impl_->id_stack.empty() ? 0 : impl_->id_stack.back(); }

GlobalElementId Window::global_id_for(const ElementId& id) const {
    const std::uint64_t parent = global_id();
    return (parent * 0x100000001b3ull) ^ (id.hash() + 0x9e3779b97f4a7c15ull + (parent << 6) + (parent >> 2));
}

namespace {
std::string bounds_key(const ElementId& id) {
    return id.index() ? id.name() + "#" + std::to_string(*id.index()) : id.name();
}
}  // namespace

void Window::record_element_bounds(const ElementId& id, Bounds bounds) {
    impl_->element_bounds.emplace(bounds_key(id), bounds);
}

std::optional<Bounds> Window::element_bounds(const ElementId& id) const {
    auto it = impl_->element_bounds.find(bounds_key(id));
    if (it == impl_->element_bounds.end()) return std::nullopt;
    return it->second;
}

void Window::record_painted(bool on) { impl_->record_painted = on; }

bool Window::note_painted(std::string_view content, Bounds bounds, Hsla color) {
    if (!impl_->record_painted) return true;
    color.a *= element_opacity();
    impl_->painted.push_back({std::string(content), bounds, color});
    return impl_->left_out != impl_->painted.size() - 1;
}

void Window::leave_out_painted(std::optional<std::size_t> index) { impl_->left_out = index; }

const std::vector<Window::Painted>& Window::painted() const { return impl_->painted; }

void Window::push_element_offset(Point offset) { impl_->offsets.push_back(impl_->offsets.back() + offset); }
void Window::pop_element_offset() { impl_->offsets.pop_back(); }
Point Window::element_offset() const { return impl_->offsets.back(); }

Hitbox Window::insert_hitbox(Bounds bounds, HitboxBehavior behavior, std::optional<GlobalElementId> element) {
    Hitbox h{++impl_->next_hitbox, bounds.intersect(impl_->masks.back()), behavior, element};
    impl_->hitboxes.push_back(h);
    return h;
}

const std::vector<Hitbox>& Window::hitboxes() const { return impl_->hitboxes; }
bool Window::is_hovered(HitboxId id) const { return impl_->hovered.contains(id); }

void Window::defer_draw(AnyElement& element, int priority) {
    impl_->deferred.push_back({&element, priority, element_offset(), impl_->text_styles.back(),
                               impl_->opacities.back(), global_id()});
}

Instant Window::animation_start(GlobalElementId id) {
    if (Instant* start = impl_->animation_starts.find(id)) return *start;
    const Instant now = app_->now();
    impl_->animation_starts.current[id] = now;
    return now;
}

std::shared_ptr<EntityCellBase> Window::keyed_state(GlobalElementId id) {
    if (auto* cell = impl_->keyed_states.find(id)) return *cell;
    return nullptr;
}

void Window::keep_keyed_state(GlobalElementId id, std::shared_ptr<EntityCellBase> cell) {
    impl_->keyed_states.current[id] = std::move(cell);
}

void Window::note_entity_access(EntityId id) {
    if (impl_->in_frame) impl_->accessed.insert(id);
}

bool Window::shows_entity(EntityId id) const {
    return impl_->accessed_last.contains(id) || (impl_->in_frame && impl_->accessed.contains(id));
}

}  // namespace kit
