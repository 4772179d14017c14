// The progress block's numbers: percentage, megabytes, speed and time left, in single
// precision, bounded when the counter passes the total.
#include "views/progress_block.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vorn::views {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t MiB = 1 << 20;

TEST(ProgressTexts, FollowTheCounterAndTheClock) {
    struct Case {
        const char* what;
        std::uint64_t done, total;
        float elapsed;
        float fraction;
        const char *percent, *megabytes, *status;
    } cases[] = {
        {"the first second", 0, 200 * MiB, 0.4f, 0, "0%", "0 of 200 MB", "Starting"},
        {"bytes within the first second", 10 * MiB, 200 * MiB, 1, 0.05f, "5%", "10 of 200 MB",
         "Starting"},
        {"nothing downloaded yet", 0, 200 * MiB, 30, 0, "0%", "0 of 200 MB", "Starting"},
        {"a quarter after 10 s", 50 * MiB, 200 * MiB, 10, 0.25f, "25%", "50 of 200 MB",
         "5.0 MB/s \u00b7 30 s left"},
        {"1 MiB left at 0.5 MiB/s", 9 * MiB, 10 * MiB, 18, 0.9f, "90%", "9 of 10 MB",
         "0.5 MB/s \u00b7 2 s left"},
        {"59 s left", 10 * MiB, 69 * MiB, 10, 10.f / 69, "14%", "10 of 69 MB",
         "1.0 MB/s \u00b7 59 s left"},
        {"60 s left is about 1 min", 10 * MiB, 70 * MiB, 10, 1.f / 7, "14%", "10 of 70 MB",
         "1.0 MB/s \u00b7 about 1 min left"},
        {"61 s left is about 2 min", 10 * MiB, 71 * MiB, 10, 10.f / 71, "14%", "10 of 71 MB",
         "1.0 MB/s \u00b7 about 2 min left"},
        {"90 s left is about 2 min", 10 * MiB, 100 * MiB, 10, 0.1f, "10%", "10 of 100 MB",
         "1.0 MB/s \u00b7 about 2 min left"},
        {"the percentage is floored", 199 * MiB + 3 * MiB / 4, 200 * MiB, 100, 0.99875f, "99%",
         "200 of 200 MB", "2.0 MB/s \u00b7 1 s left"},
        {"all of it", 200 * MiB, 200 * MiB, 10, 1, "100%", "200 of 200 MB", "Checking files"},
        {"the counter past the total", 250 * MiB, 200 * MiB, 10, 1, "100%", "200 of 200 MB",
         "Checking files"},
        {"a total of nothing counts as one byte", 0, 0, 5, 0, "0%", "0 of 0 MB", "Starting"},
        {"a remaining time past any count saturates", 1, UINT64_MAX, 2, 0x1p-64f, "0%",
         "0 of 17592186044416 MB", "0.0 MB/s \u00b7 about 307445734561825861 min left"},
    };
    for (const Case& c : cases) {
        const ProgressTexts t = progress_texts(c.done, c.total, c.elapsed);
        EXPECT_FLOAT_EQ(t.fraction, c.fraction) << c.what;
        EXPECT_EQ(t.percent, c.percent) << c.what;
        EXPECT_EQ(t.megabytes, c.megabytes) << c.what;
        EXPECT_EQ(t.status, c.status) << c.what;
    }
}

TEST(ProgressTexts, ElapsedTimeIsSecondsOnTheMonotonicClockAndNeverNegative) {
    const kit::Instant start = kit::Clock::now();
    EXPECT_FLOAT_EQ(elapsed_seconds(start, start + 10s + 500ms), 10.5f);
    EXPECT_FLOAT_EQ(elapsed_seconds(start, start + 1ns), 1e-9f);
    EXPECT_EQ(elapsed_seconds(start, start), 0);
    EXPECT_EQ(elapsed_seconds(start, start - 3s), 0);
}

}  // namespace
}  // namespace vorn::views
