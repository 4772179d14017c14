// Comparing two frames' drawing operations, and painting a frame's operations again.
#include "scene.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace kit {
namespace {

bool same(const DrawOp& a, const DrawOp& b) { return a.key == b.key && a.area == b.area; }

}  // namespace

// A pixel's colour follows from the operations that touch it, in order. Operations that both
// lists hold in the same order (a common subsequence) touch every pixel outside the areas of
// the others alike, so those areas are all that changed. The lists are matched from both ends
// first, and what lies between by its longest common subsequence: an operation added or
// removed in the middle (a hover background) costs only its own area, whatever moves beside it.
std::vector<QRect> scene_damage(const Scene& before, const Scene& after) {
    const std::size_t n = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < n && same(before[head], after[head])) ++head;
    std::size_t tail = 0;
    while (tail < n - head && same(before[before.size() - 1 - tail], after[after.size() - 1 - tail]))
        ++tail;
    const std::size_t rows = before.size() - tail - head, cols = after.size() - tail - head;
    std::vector<QRect> damage;
    // Past this, a frame is unlike the last one anyway.
    constexpr std::size_t kMaxCells = 1 << 20;
    if ((rows + 1) * (cols + 1) > kMaxCells) {
        for (std::size_t i = 0; i < rows; ++i) damage.push_back(before[head + i].area);
        for (std::size_t j = 0; j < cols; ++j) damage.push_back(after[head + j].area);
        return damage;
    }
    // common[i][j]: the longest common subsequence of before[head + i..] and after[head + j..].
    std::vector<std::uint32_t> common((rows + 1) * (cols + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return common[i * (cols + 1) + j]; };
    for (std::size_t i = rows; i-- > 0;)
        for (std::size_t j = cols; j-- > 0;)
            at(i, j) = same(before[head + i], after[head + j]) ? at(i + 1, j + 1) + 1
                                                               : std::max(at(i + 1, j), at(i, j + 1));
    std::size_t i = 0, j = 0;
    while (i < rows || j < cols) {
        if (i < rows && j < cols && same(before[head + i], after[head + j])) {
            ++i, ++j;
        } else if (j == cols || (i < rows && at(i + 1, j) >= at(i, j + 1))) {
            damage.push_back(before[head + i++].area);
        } else {
            damage.push_back(after[head + j++].area);
        }
    }
    return damage;
}

namespace {

// Adds `r` to rectangles apart from one another, merging it with every one it meets into their
// bounding rectangle.
void add_apart(std::vector<QRect>& rects, QRect r) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (!rects[i].intersects(r)) continue;
            r |= rects[i];
            rects[i] = rects.back();
            rects.pop_back();
            merged = true;
            break;
        }
    }
    rects.push_back(r);
}

}  // namespace

std::vector<QRect> repaint_rects(const std::vector<QRect>& damage, const Scene& scene, QRect bounds) {
    std::vector<QRect> rects;
    for (const QRect& d : damage)
        if (const QRect r = d & bounds; !r.isEmpty()) add_apart(rects, r);
    // Each round merges at least two rectangles or grows one to an operation's area, so it ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (const DrawOp& op : scene) {
            if (!op.whole) continue;
            const QRect area = op.area & bounds;
            const bool touched = std::any_of(rects.begin(), rects.end(), [&](const QRect& r) { return r.intersects(area); });
            const bool held = std::any_of(rects.begin(), rects.end(), [&](const QRect& r) { return r.contains(area); });
            if (!touched || held) continue;
            add_apart(rects, area);
            grew = true;
        }
    }
    return rects;
}

namespace {

// One operation, clipped to `to` where it reaches past it (an operation to be painted whole
// lies inside it), and to its own clip.
void paint_op(QPainter& painter, const DrawOp& op, const QRect* to) {
    const bool cut = to && !to->contains(op.area);
    if (!cut && !op.clip) {
        op.draw(painter);
        return;
    }
    // Each clip is set inside a save and undone by the restore: once clipping has been
    // switched off, Qt ignores the same clip given again.
    painter.save();
    if (cut) painter.setClipRect(*to);
    if (op.clip) painter.setClipRect(*op.clip, cut ? Qt::IntersectClip : Qt::ReplaceClip);
    op.draw(painter);
    painter.restore();
}

}  // namespace

void paint_scene(QPainter& painter, const Scene& scene, const std::vector<QRect>* rects) {
    painter.setRenderHints(kit_render_hints);
    float opacity = -1;
    const auto paint = [&](const DrawOp& op, const QRect* to) {
        if (op.opacity != opacity) {
            painter.setOpacity(op.opacity);
            opacity = op.opacity;
        }
        paint_op(painter, op, to);
    };
    if (!rects) {
        for (const DrawOp& op : scene) paint(op, nullptr);
    } else {
        for (const QRect& r : *rects) {
            // What an opaque operation covers needs nothing from before it.
            std::size_t first = 0;
            for (std::size_t i = scene.size(); i-- > 0;) {
                if (scene[i].covers.contains(r)) {
                    first = i;
                    break;
                }
            }
            for (std::size_t i = first; i < scene.size(); ++i)
                if (scene[i].area.intersects(r)) paint(scene[i], &r);
        }
    }
    painter.setOpacity(1);
}

void paint_scene_on(QPaintDevice& device, const Scene& scene, const std::vector<QRect>* rects) {
    const auto paint = [&] {
        QPainter painter(&device);
        paint_scene(painter, scene, rects);
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    // Only an image may be painted from another thread.
    if (device.devType() != QInternal::Image || pool->contains(QThread::currentThread())) return paint();
    QSemaphore done;
    pool->start([&] {
        paint();
        done.release();
    });
    done.acquire();
}

}  // namespace kit
