// The private state of a window: the platform window and backing store, the per-frame state
// of the element pipeline, and what is kept across frames under element ids.
#pragma once

#include <QBackingStore>
#include <QPainter>
#include <QWindow>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kit/executor.h"
#include "kit/window.h"
#include "scene.h"

class QSvgRenderer;

namespace kit {

class PlatformWindow;

// A surface that keeps its pixels from frame to frame (the window's backing store, or an image
// of a test) and the scene last painted into it.
struct KeptSurface {
    Scene scene;
    QSize size;
    qreal scale = 0;
    // The image drawn into, by QImage::cacheKey after drawing; 0 for the backing store.
    qint64 image_key = 0;
    bool valid = false;
};

// Two generations of state: what this frame used, and what the last one did. What no frame
// uses for a whole frame is dropped.
template <class V>
struct FrameKept {
    std::unordered_map<std::uint64_t, V> current, previous;

    V* find(std::uint64_t key) {
        if (auto it = current.find(key); it != current.end()) return &it->second;
        if (auto it = previous.find(key); it != previous.end()) {
            auto& v = current[key] = std::move(it->second);
            previous.erase(it);
            return &v;
        }
        return nullptr;
    }
    void end_frame() {
        previous = std::move(current);
        current.clear();
    }
};

struct Window::Impl {
    Window* owner = nullptr;
    std::unique_ptr<PlatformWindow> platform;
    std::unique_ptr<QBackingStore> backing;
    std::function<AnyElement(Window&, App&)> root;
    bool redraw_requested = false;
    bool next_frame_requested = false;
    bool in_frame = false;
    bool painting = false;
    // Pictures being recorded (picture.cpp): what they hold is kept as they are.
    int recording = 0;
    // When the last frame started, and the timer holding the next one back until a refresh
    // interval has passed since.
    std::optional<Instant> last_frame;
    Task paced_frame;
    // The frame that repeating animations ask for, and the timer that draws it.
    std::optional<Instant> repeat_frame_at;
    Task repeat_frame;
    KeptSurface on_screen;
    KeptSurface test_image;
    // Redraws when the window manager's offer changes (window_controls).
    Subscription window_manager_watch;

    // Per frame.
    LayoutEngine layout;
    std::vector<TextStyleRefinement> text_styles;  // merged refinements, one per push
    std::vector<GlobalElementId> id_stack;
    std::vector<Point> offsets;
    std::vector<Hitbox> hitboxes;
    std::unordered_set<HitboxId> hovered;
    // An overlay with what it inherits from where it was declared.
    struct Deferred {
        AnyElement* element;
        int priority;
        Point offset;
        TextStyleRefinement text_style;
        float opacity;
        GlobalElementId id_scope;
    };
    std::vector<Deferred> deferred;
    std::unordered_map<std::string, Bounds> element_bounds;
    bool record_painted = false;
    std::vector<Painted> painted;
    std::optional<std::size_t> left_out;
    std::vector<Bounds> masks;
    std::vector<float> opacities;
    // What the last frame painted.
    Scene drawn;
    // Where drawing goes: this frame's scene, or, with none, straight onto `painter` (pictures).
    Scene* scene = nullptr;
    QPainter* painter = nullptr;
    // Device pixels per logical pixel of what is painted now; 0 outside painting.
    float scale = 0;
    // Masks below this depth are the bounds of the surface itself, which need no clip.
    std::size_t base_masks = 1;
    HitboxId next_hitbox = 0;

    // Across frames.
    FrameKept<std::shared_ptr<EntityCellBase>> keyed_states;
    FrameKept<Instant> animation_starts;
    std::unordered_set<EntityId> accessed, accessed_last;
    FrameKept<std::shared_ptr<QSvgRenderer>> svgs;
    FrameKept<QImage> svg_rasters;
    // By shape, one raster for each fraction of a pixel (in eighths) the shape was drawn at.
    using QuadRasters = std::unordered_map<std::uint32_t, QImage>;
    FrameKept<QuadRasters> quad_rasters;
    struct ScaledImage {
        std::shared_ptr<const Image> source;
        QImage image;
    };
    FrameKept<ScaledImage> scaled_images;
    struct KeptPicture {
        Bounds bounds;
        float scale;
        std::shared_ptr<const QImage> image;
    };
    FrameKept<KeptPicture> kept_pictures;
    // Asks again to show a window whose first request was lost, until it is shown.
    Task map_watch;

    void show(const WindowOptions& options);
    void watch_map();
    void hide();
    void request_activate();
    void request_update();
    void draw_to_backing_store();
    // A drawing operation over `area` (logical pixels, before the mask), under the current mask
    // and opacity: kept in the scene, or painted at once when there is none. `whole`: see
    // DrawOp; `opaque`: where it paints every pixel opaque at full opacity.
    void add_op(Bounds area, std::uint64_t key, std::function<void(QPainter&)> draw, bool whole = false,
                Bounds opaque = {});
    // Whether a picture drawn at `at` lands on whole device pixels (and is copied, not sampled).
    bool on_device_pixels(QPointF at) const {
        const auto whole = [this](qreal v) { return std::abs(v * scale - std::round(v * scale)) < 1e-3; };
        return whole(at.x()) && whole(at.y());
    }
};

class PlatformWindow final : public QWindow {
public:
    explicit PlatformWindow(Window::Impl& impl) : impl_(impl) {}

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    Window::Impl& impl_;
};

QColor to_qcolor(Hsla c);

}  // namespace kit
