// Probes of the launcher's window. Thresholds leave room for anti-aliasing, the hover colours
// (cream for a hovered primary button) and whatever the backdrop and sprites put behind
// translucent surfaces.
#include "screen.h"

#include <algorithm>
#include <iterator>

namespace vorn::journey {

namespace {

bool bright(QRgb p, int floor = 225) {
    return std::min({qRed(p), qGreen(p), qBlue(p)}) >= floor;
}

bool bright_at(const QImage& w, int x, int y) {
    return w.valid(x, y) && bright(w.pixel(x, y));
}

int bright_pixels(const QImage& w, const QRect& area, int floor = 225) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (w.valid(x, y) && bright(w.pixel(x, y), floor)) ++n;
    return n;
}

// The longest run of rows in the card for which `row` holds, when it is a button's height.
template <class Row>
Rows longest_run(Row row) {
    constexpr int button_min = 36;
    Rows best, run;
    for (int y = card.top(); y <= card.bottom() + 1; ++y) {
        if (y <= card.bottom() && row(y)) {
            if (run.empty()) run.top = y;
            run.bottom = y + 1;
            continue;
        }
        if (run.bottom - run.top > best.bottom - best.top) best = run;
        run = {};
    }
    return best.bottom - best.top >= button_min ? best : Rows{};
}

}  // namespace

Rows card_submit(const QImage& w) {
    return longest_run([&](int y) { return bright_at(w, 52, y) && bright_at(w, 352, y); });
}

Rows card_continue(const QImage& w) {
    return longest_run([&](int y) {
        return bright_at(w, 352, y) && bright_at(w, 212, y) && !bright_at(w, 60, y);
    });
}

bool main_button_primary(const QImage& w) {
    const QRect& b = main_button;
    return bright_at(w, b.left() + 12, b.top() + 12) &&
           bright_at(w, b.left() + 12, b.bottom() - 12) &&
           bright_at(w, b.right() - 12, b.top() + 12) &&
           bright_at(w, b.right() - 12, b.bottom() - 12);
}

bool status_has_right_label(const QImage& w) {
    return bright_pixels(w, QRect(872, status_area.top() + 40, 56, 56), 200) >= 10;
}

int red_pixels(const QImage& w, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!w.valid(x, y)) continue;
            const QRgb p = w.pixel(x, y);
            if (qRed(p) >= 190 && qGreen(p) >= 50 && qGreen(p) <= 130 && qBlue(p) >= 40 &&
                qBlue(p) <= 120)
                ++n;
        }
    return n;
}

int progress_fill(const QImage& w) {
    // The fill is white, bluish where the sheen passes over it.
    const auto filled = [&](int x, int y) {
        const QRgb p = w.pixel(x, y);
        return qBlue(p) >= 220 && qGreen(p) >= 170;
    };
    int best = 0;
    for (int y = status_area.top(); y <= status_area.bottom(); ++y) {
        int x = status_area.left() + 1;
        while (x <= status_area.right() && filled(x, y)) ++x;
        best = std::max(best, x - status_area.left() - 1);
    }
    return best;
}

bool menu_at(const QImage& w, int x, int y) {
    for (int dx = -20; dx <= 20; dx += 10) {
        if (!w.valid(x + dx, y)) return false;
        const QRgb p = w.pixel(x + dx, y);
        if (std::max({qRed(p), qGreen(p), qBlue(p)}) >= 50) return false;
    }
    return true;
}

bool background_moved(const QImage& before, const QImage& after) {
    if (before.size() != after.size()) return false;
    // The splash's wordmark, bar and line; the card, with its caret and spinner; the panel, with
    // its pulse, sheen and spinner.
    const QRect animated[] = {{320, 180, 320, 220}, card, {580, 390, 380, 210}};
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) == after.pixel(x, y)) continue;
            if (std::none_of(std::begin(animated), std::end(animated),
                             [&](const QRect& r) { return r.contains(x, y); }))
                return true;
        }
    return false;
}

// The splash's wordmark in the middle and, below it, the 180 px track of its sweeping bar.
bool splash(const QImage& w) {
    if (bright_pixels(w, QRect(339, 190, 282, 120)) < 1000) return false;
    for (int x = 395; x <= 565; x += 10) {
        bool track = false;
        for (int y = 328; y <= 334 && !track; ++y)
            track =
                std::min({qRed(w.pixel(x, y)), qGreen(w.pixel(x, y)), qBlue(w.pixel(x, y))}) >= 35;
        if (!track) return false;
    }
    return true;
}

Seen classify(const QImage& w) {
    if (splash(w)) return Seen::Splash;
    if (!card_submit(w).empty()) return Seen::Door;
    if (!card_continue(w).empty()) return Seen::RecoveryCode;
    const QPoint menu_glyph = menu_button.center(), user_glyph = account_button.center();
    // The menu button is dimmed to half while it has no entries.
    if (bright_pixels(w, QRect(menu_glyph - QPoint(11, 11), QSize(22, 22)), 110) >= 12 &&
        bright_pixels(w, QRect(user_glyph - QPoint(10, 10), QSize(20, 20)), 180) >= 12)
        return Seen::Home;
    return Seen::Other;
}

const char* name(Seen seen) {
    switch (seen) {
        case Seen::Splash:
            return "the splash";
        case Seen::Door:
            return "the account form";
        case Seen::RecoveryCode:
            return "the recovery code";
        case Seen::Home:
            return "the home screen";
        case Seen::Other:
            break;
    }
    return "another screen";
}

}  // namespace vorn::journey
