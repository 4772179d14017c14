// The recovery-code screen as a person sees it: the wordmark, the heading, the code in its
// box, COPY and CONTINUE side by side; COPY writes the code verbatim, and enter and tab do
// nothing here.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "app/key_bindings.h"
#include "frame_fixture.h"
#include "ink.h"
#include "theme/typography.h"

namespace vorn::views {
namespace {

using namespace std::chrono_literals;
using testing::FrameRig;
using testing::InkLine;
namespace screen = launcher::screen;

// a over b, 8-bit channels, alpha in 255ths.
kit::Pixel over(kit::Pixel b, kit::Pixel a, int alpha) {
    const auto mix = [&](int under, int top) {
        return std::uint8_t(std::lround((under * (255 - alpha) + top * alpha) / 255.f));
    };
    return {mix(b.r, a.r), mix(b.g, a.g), mix(b.b, a.b), 255};
}

constexpr char kCode[] = "K7QX-2M9D-RT4W-8HZP";

struct RecoveryRig : FrameRig {
    RecoveryRig()
        : FrameRig(
              screen::RecoveryCode{kCode, std::make_shared<const launcher::Session>(
                                              launcher::Session{"ada", "session", "device"})}) {
        app().bind_keys(app::field_key_bindings());
        app().bind_keys(app::door_key_bindings());
        render();
        advance(2s);
    }
};

TEST(RecoveryCodeScreen, ShowsTheCodeOnceWithCopyAndContinue) {
    RecoveryRig rig;
    const QImage frame = rig.render("recovery-code").copy();
    const kit::Bounds copy = *rig.harness().bounds("copy");
    const kit::Bounds next = *rig.harness().bounds("continue");

    // The two buttons share the column's width, 8 px apart, COPY first.
    EXPECT_EQ(copy.left(), 48);
    EXPECT_EQ(next.right(), 356);
    EXPECT_EQ(copy.size.width, 150);
    EXPECT_EQ(next.size.width, 150);
    EXPECT_EQ(next.left() - copy.right(), 8);
    EXPECT_EQ(copy.top(), next.top());
    EXPECT_EQ(copy.size.height, 52);

    // Above them: the wordmark (from the card's top), the heading and the code, 14 px apart.
    const float wordmark_bottom = 52 + 360 * 200 / 1128.f + 18;
    const std::vector<InkLine> lines =
        testing::ink_lines(frame, int(std::ceil(wordmark_bottom)), int(copy.top()));
    const testing::TextSize title =
        testing::text_size(rig.app(), "YOUR RECOVERY CODE", theme::family_condensed, 700, 30, 36);
    const testing::TextSize body = testing::text_size(
        rig.app(),
        "Keep it somewhere safe: it is the only way back in if you forget your password, and "
        "it is shown only this once.",
        theme::family_regular, 500, 16, 23);
    const testing::TextSize code =
        testing::text_size(rig.app(), kCode, theme::family_condensed, 700, 26, 32);
    ASSERT_EQ(lines.size(), 1 + body.lines + 1);
    EXPECT_NEAR(lines[0].width(), title.width - 3, 4);
    EXPECT_GE(lines[0].brightest, 250);
    int body_right = 0;
    for (std::size_t i = 1; i <= body.lines; ++i) {
        body_right = std::max(body_right, lines[i].right);
        EXPECT_LE(lines[i].brightest, 205) << "text_secondary";
    }
    EXPECT_NEAR(body_right - 48, body.width - 3, 4);
    // The code, centred in its 64 px box right above the buttons, white and as laid out.
    const InkLine& shown = lines.back();
    EXPECT_NEAR(shown.width(), code.width - 3, 4);
    EXPECT_NEAR((shown.left + shown.right) / 2.f, 48 + 154, 2);
    EXPECT_NEAR((shown.top + shown.bottom) / 2.f, copy.top() - 14 - 32, 4);
    EXPECT_GE(shown.brightest, 250);

    // COPY is the translucent secondary colour over the card, lighter under the pointer;
    // CONTINUE is white.
    const kit::Point inside{copy.left() + 3, copy.top() + 3};
    const kit::Pixel card = rig.harness().pixel({copy.left() - 8, copy.top() + 3});
    EXPECT_TRUE(kit::near(rig.harness().pixel(inside), over(card, {70, 74, 86, 255}, 97), 4));
    EXPECT_EQ(rig.harness().pixel({next.left() + 3, next.top() + 3}),
              (kit::Pixel{255, 255, 255, 255}));
    rig.harness().mouse_move(copy.center());
    rig.render("recovery-code-copy-hovered");
    EXPECT_TRUE(kit::near(rig.harness().pixel(inside), over(card, {110, 114, 126, 255}, 117), 4));
}

TEST(RecoveryCodeScreen, CopyWritesTheCodeAndKeysDoNothing) {
    RecoveryRig rig;
    rig.render();
    rig.app().write_to_clipboard(kit::ClipboardItem::from_text("before"));
    for (int i = 0; i < 2; ++i) {
        rig.harness().click(rig.harness().bounds("copy")->center());
        const std::optional<kit::ClipboardItem> copied = rig.app().read_from_clipboard();
        ASSERT_TRUE(copied);
        EXPECT_EQ(copied->text(), kCode) << "press " << i + 1;
        rig.render();
    }

    // Enter and tab are bound in the form's context only: with no field focused and none on
    // this screen, nothing changes, and no field takes the focus.
    const std::uint64_t generation = rig.launcher().generation;
    rig.window().focus(rig.launcher().focus_handle);
    rig.render();
    for (int key : {Qt::Key_Return, Qt::Key_Tab}) {
        rig.harness().key(key);
        rig.render();
        ASSERT_TRUE(std::holds_alternative<screen::RecoveryCode>(rig.launcher().screen));
        EXPECT_EQ(rig.launcher().generation, generation);
        EXPECT_TRUE(rig.launcher().focus_handle.is_focused(rig.window()));
    }
}

}  // namespace
}  // namespace vorn::views
