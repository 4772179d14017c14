// Comparing two frames' drawing operations, and painting a frame's operations again.
#include "scene.h"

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
QRegion scene_damage(const Scene& before, const Scene& after) {
    const std::size_t n = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < n && same(before[head], after[head])) ++head;
    std::size_t tail = 0;
    while (tail < n - head && same(before[before.size() - 1 - tail], after[after.size() - 1 - tail]))
        ++tail;
    const std::size_t rows = before.size() - tail - head, cols = after.size() - tail - head;
    QRegion damage;
    // Past this, a frame is unlike the last one anyway.
    constexpr std::size_t kMaxCells = 1 << 20;
    if ((rows + 1) * (cols + 1) > kMaxCells) {
        for (std::size_t i = 0; i < rows; ++i) damage += before[head + i].area;
        for (std::size_t j = 0; j < cols; ++j) damage += after[head + j].area;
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
            damage += before[head + i++].area;
        } else {
            damage += after[head + j++].area;
        }
    }
    return damage;
}

void cover_whole_operations(QRegion& damage, const Scene& scene) {
    // Each round adds at least one operation's area, so it ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (const DrawOp& op : scene) {
            if (!op.whole || !damage.intersects(op.area) || (QRegion(op.area) - damage).isEmpty()) continue;
            damage += op.area;
            grew = true;
        }
    }
}

void paint_scene(QPainter& painter, const Scene& scene, const QRegion* region) {
    painter.setRenderHints(kit_render_hints);
    float opacity = -1;
    for (const DrawOp& op : scene) {
        if (region && !region->intersects(op.area)) continue;
        if (op.opacity != opacity) {
            painter.setOpacity(op.opacity);
            opacity = op.opacity;
        }
        // An operation inside the region needs no clip to it, and is painted as in a frame
        // painted whole.
        const bool cut = region && !(QRegion(op.area) - *region).isEmpty();
        if (!cut && !op.clip) {
            op.draw(painter);
            continue;
        }
        // Each clip is set inside a save and undone by the restore: once clipping has been
        // switched off, Qt ignores the same clip given again.
        painter.save();
        if (cut) painter.setClipRegion(*region);
        if (op.clip) painter.setClipRect(*op.clip, cut ? Qt::IntersectClip : Qt::ReplaceClip);
        op.draw(painter);
        painter.restore();
    }
    painter.setOpacity(1);
}

}  // namespace kit
