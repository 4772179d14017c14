// The progress block. Numbers are written with to_chars: the C library's printf would follow
// the locale Qt sets, and turn "5.0" into "5,0".
#include "views/progress_block.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "theme/palette.h"
#include "theme/typography.h"
#include "views/animations.h"

namespace vorn::views {

using namespace theme;

namespace {

constexpr float mebibyte = 1048576.f;

std::string fixed(float value, int decimals) {
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, end.ptr);
}

// A non-negative float as a whole number, saturating (NaN counts as 0).
std::uint64_t saturate(float value) {
    if (!(value > 0)) return 0;
    if (value >= 18446744073709551616.f) return UINT64_MAX;
    return static_cast<std::uint64_t>(value);
}

std::string time_left(std::uint64_t secs) {
    if (secs <= 59) return std::to_string(secs) + " s left";
    return "about " + std::to_string(secs / 60 + (secs % 60 != 0)) + " min left";
}

}  // namespace

ProgressTexts progress_texts(std::uint64_t done, std::uint64_t total, float elapsed) {
    total = std::max<std::uint64_t>(total, 1);
    const float done_f = static_cast<float>(done);
    const float total_f = static_cast<float>(total);
    ProgressTexts t;
    t.fraction = std::min(done_f / total_f, 1.f);
    const float speed = elapsed > 1 ? done_f / elapsed : 0;

    t.percent = std::to_string(static_cast<int>(std::floor(100 * t.fraction))) + "%";
    t.megabytes = fixed(static_cast<float>(std::min(done, total)) / mebibyte, 0) + " of " +
                  fixed(total_f / mebibyte, 0) + " MB";
    if (t.fraction >= 1) {
        t.status = "Checking files";
    } else if (speed > 0) {
        const float per_second = static_cast<float>(saturate(speed)) / mebibyte;
        const float remaining = std::max(total_f - done_f, 0.f);
        t.status = fixed(per_second, 1) + " MB/s \u00b7 " +
                   time_left(saturate(std::ceil(remaining / speed)));
    } else {
        t.status = "Starting";
    }
    return t;
}

float elapsed_seconds(kit::Instant started, kit::Instant now) {
    if (now < started) return 0;
    const auto since = now - started;
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole);
    return static_cast<float>(whole.count()) + static_cast<float>(nanos.count()) / 1e9f;
}

kit::Div render_progress_block(const launcher::game_state::Busy& busy, kit::Instant now) {
    const std::uint64_t done = busy.progress ? busy.progress->load() : 0;
    ProgressTexts t = progress_texts(done, busy.total, elapsed_seconds(busy.started, now));

    // The highlight sweeps across the panel; the fill's clip shows it only over the done part.
    auto highlight = kit::div()
                         .absolute()
                         .top(kit::px(0))
                         .height(kit::percent(100))
                         .width(kit::px(60))
                         .bg(kit::linear_gradient(90, {with_alpha8(palette::accent_blue, 0), 0},
                                                  {with_alpha8(palette::accent_blue, 140), 1}));
    auto fill = kit::div()
                    .relative()
                    .height(kit::percent(100))
                    .width(kit::percent(t.fraction * 100))
                    .rounded(kit::px(9999))
                    .bg(palette::white)
                    .overflow_hidden()
                    .child(with_sheen(std::move(highlight)));
    auto track = kit::div()
                     .height(kit::px(6))
                     .rounded(kit::px(9999))
                     .bg(palette::hairline)
                     .overflow_hidden()
                     .child(std::move(fill));
    return kit::div()
        .flex_col()
        .gap(kit::px(7))
        .child(kit::div()
                   .flex_row()
                   .justify_between()
                   .child(display_text(busy.label, 18).text_color(palette::text_secondary))
                   .child(display_text(std::move(t.percent), 18).font_weight(700)))
        .child(std::move(track))
        .child(kit::div()
                   .flex_row()
                   .justify_between()
                   .text_size(14)
                   .text_color(palette::text_muted)
                   .child(std::move(t.megabytes))
                   .child(std::move(t.status)));
}

}  // namespace vorn::views
