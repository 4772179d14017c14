// Whether a frame keeps everything a person needs inside the 960 × 600 window: what takes the
// pointer (buttons, links, fields, menus and their rows, the title bar), and every text and
// icon painted; and where a text's own pixels land. Read from the frame the kit last drew.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "field/field.h"
#include "kit/harness.h"
#include "kit/kit.h"
#include "launcher/launcher.h"

namespace vorn::views::testing {

struct Piece {
    std::string what;
    kit::Bounds box;
};

inline std::string str(const kit::Bounds& b) {
    std::ostringstream os;
    os << "(" << b.left() << ", " << b.top() << ") to (" << b.right() << ", " << b.bottom() << ")";
    return os.str();
}

// With a hundredth of a pixel of slack for sums of fractions.
inline bool contains(kit::Bounds outer, kit::Bounds inner) {
    constexpr float e = 0.01f;
    return inner.left() >= outer.left() - e && inner.top() >= outer.top() - e &&
           inner.right() <= outer.right() + e && inner.bottom() <= outer.bottom() + e;
}

inline bool overlap(kit::Bounds a, kit::Bounds b) {
    constexpr float e = 0.01f;
    return a.left() < b.right() - e && b.left() < a.right() - e && a.top() < b.bottom() - e &&
           b.top() < a.bottom() - e;
}

// Every element of the launcher's screens that takes the pointer, by its id.
inline const std::vector<std::string>& target_ids() {
    static const std::vector<std::string> ids{
        "move-strip", "minimize", "close",   "back",          "door-act",     "create",
        "forgot",     "reveal",   "copy",    "continue",      "account",      "account-menu",
        "sign-out",   "act",      "game-menu-key", "game-menu", "repair",     "check",
        "folder"};
    return ids;
}

// The pop-up menus: drawn over the content by design, so texts beneath them may be covered.
inline bool is_popup(const std::string& id) {
    return id == "account-menu" || id == "game-menu";
}

// What takes the pointer in the last frame: the elements above by id, and each field shown
// (the 48 px box around its text, found among the frame's hitboxes).
inline std::vector<Piece> targets(kit::Harness& harness, const launcher::Launcher& launcher,
                                  kit::App& app) {
    std::vector<Piece> out;
    for (const std::string& id : target_ids())
        if (auto b = harness.bounds(kit::ElementId(id))) out.push_back({id, *b});
    const std::pair<const char*, kit::Entity<Field> launcher::Launcher::*> fields[] = {
        {"username field", &launcher::Launcher::username},
        {"password field", &launcher::Launcher::password},
        {"recovery-code field", &launcher::Launcher::recovery_code}};
    for (const auto& [what, field] : fields) {
        const std::optional<kit::Bounds> text = (launcher.*field).read(app).last_bounds;
        if (!text) continue;
        for (const kit::Hitbox& h : harness.window().hitboxes()) {
            if (h.bounds.size.height == 48 && contains(h.bounds, *text)) {
                out.push_back({what, h.bounds});
                break;
            }
        }
    }
    return out;
}

// The checks, for the frame last drawn:
// - every target lies fully inside the window, and no two overlap unless one holds the other
//   (a menu and its rows, a field and its reveal toggle);
// - every text and icon lies inside the window, and outside the pop-ups none overlaps another
//   or a target that does not hold it.
inline void expect_fits(kit::Harness& harness, const std::vector<Piece>& targets) {
    const kit::Bounds window{{0, 0}, {960, 600}};
    for (const Piece& t : targets)
        EXPECT_TRUE(contains(window, t.box)) << t.what << " at " << str(t.box) << " leaves the window";
    for (std::size_t i = 0; i < targets.size(); ++i) {
        for (std::size_t j = i + 1; j < targets.size(); ++j) {
            const Piece &a = targets[i], &b = targets[j];
            if (overlap(a.box, b.box) && !contains(a.box, b.box) && !contains(b.box, a.box))
                ADD_FAILURE() << a.what << " at " << str(a.box) << " overlaps " << b.what << " at "
                              << str(b.box);
        }
    }
    const auto under_popup = [&](kit::Bounds box) {
        for (const Piece& t : targets)
            if (is_popup(t.what) && overlap(t.box, box)) return true;
        return false;
    };
    std::vector<kit::Window::Painted> painted;
    for (const kit::Window::Painted& p : harness.window().painted()) {
        if (p.color.a <= 0) continue;
        EXPECT_TRUE(contains(window, p.bounds))
            << "\"" << p.content.substr(0, 60) << "\" at " << str(p.bounds) << " leaves the window";
        if (!under_popup(p.bounds)) painted.push_back(p);
    }
    for (std::size_t i = 0; i < painted.size(); ++i) {
        const kit::Window::Painted& p = painted[i];
        for (const Piece& t : targets) {
            if (!is_popup(t.what) && overlap(p.bounds, t.box) && !contains(t.box, p.bounds))
                ADD_FAILURE() << "\"" << p.content.substr(0, 60) << "\" at " << str(p.bounds)
                              << " runs into " << t.what << " at " << str(t.box);
        }
        for (std::size_t j = i + 1; j < painted.size(); ++j) {
            const kit::Window::Painted& q = painted[j];
            if (overlap(p.bounds, q.bounds))
                ADD_FAILURE() << "\"" << p.content.substr(0, 60) << "\" at " << str(p.bounds)
                              << " overlaps \"" << q.content.substr(0, 60) << "\" at "
                              << str(q.bounds);
        }
    }
}

// The pixels that the text or icon at `index` of the last frame's painted() changes: the frame
// painted whole at `scale`, with it and without it, compared. Each must lie inside `allowed`
// (logical pixels, grown to whole device pixels). Returns how many it changes.
inline int expect_ink_inside(kit::Harness& harness, std::size_t index, kit::Bounds allowed,
                             float scale) {
    const std::string what = harness.window().painted().at(index).content.substr(0, 60);
    const QImage with = harness.render_whole(scale), without = harness.render_without(index, scale);
    // As on screen, a frame is painted again only where it changed: taking the text away and
    // bringing it back gives the frames painted whole, so what it is drawn with covers all it
    // paints.
    harness.window().leave_out_painted(index);
    EXPECT_TRUE(harness.render({}, scale) == without) << "\"" << what << "\" stays when taken away";
    harness.window().leave_out_painted(std::nullopt);
    EXPECT_TRUE(harness.render({}, scale) == with) << "\"" << what << "\" comes back otherwise";
    const int left = static_cast<int>(std::floor(allowed.left() * scale));
    const int top = static_cast<int>(std::floor(allowed.top() * scale));
    const int right = static_cast<int>(std::ceil(allowed.right() * scale));
    const int bottom = static_cast<int>(std::ceil(allowed.bottom() * scale));
    int changed = 0, outside = 0;
    QRect stray;
    for (int y = 0; y < with.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(without.constScanLine(y));
        if (std::memcmp(a, b, static_cast<std::size_t>(with.width()) * sizeof(QRgb)) == 0) continue;
        for (int x = 0; x < with.width(); ++x) {
            if (a[x] == b[x]) continue;
            ++changed;
            if (x >= left && x < right && y >= top && y < bottom) continue;
            ++outside;
            stray |= QRect(x, y, 1, 1);
        }
    }
    EXPECT_EQ(outside, 0) << "\"" << what << "\" paints outside " << str(allowed) << " at " << scale
                          << "x, in device pixels (" << stray.left() << ", " << stray.top()
                          << ") to (" << stray.right() + 1 << ", " << stray.bottom() + 1 << ")";
    return changed;
}

}  // namespace vorn::views::testing
