// The builders drawn headless and probed: sizes, colours at rest, under the pointer and
// pressed, and the status line's alignment. Frames go to the build folder for a look.
#include <gtest/gtest.h>

#include "theme/palette.h"
#include "views/buttons.h"
#include "views/links.h"
#include "views/menu_rows.h"
#include "views/status_block.h"
#include "views/wordmark.h"
#include "views_app.h"

namespace vorn::views {
namespace {

using testing::best_pixel;
using testing::brightness;

// A black page with the element at (20, 20), in a column `width` px wide; white regular text
// by default, as the window sets it.
kit::Div page(kit::AnyElement element, float width = 400) {
    return kit::div()
        .size_full()
        .bg(kit::black())
        .text_color(theme::palette::white)
        .font_family("Barlow")
        .padding(kit::px(20))
        .child(kit::div().flex_col().items_start().width(kit::px(width)).child(std::move(element)));
}

TEST(Builders, WordmarkKeepsThePicturesRatio) {
    testing::ViewsApp app;
    struct Case {
        float width, height;
    };
    for (const Case c : {Case{282, 90}, Case{200, 63.829788f}, Case{226, 72.127663f}}) {
        kit::Harness harness(app, [&](kit::Window&, kit::App&) -> kit::AnyElement {
            return page(kit::div().id("wordmark").child(wordmark_image(c.width)));
        });
        harness.render("wordmark-" + std::to_string(int(c.width)));
        const auto bounds = harness.bounds("wordmark");
        ASSERT_TRUE(bounds);
        EXPECT_FLOAT_EQ(bounds->size.width, c.width);
        EXPECT_FLOAT_EQ(bounds->size.height, c.height);
    }
}

TEST(Builders, LinkTurnsWhiteUnderThePointerButItsIconStaysSecondary) {
    testing::ViewsApp app;
    kit::Harness harness(app, [&](kit::Window&, kit::App&) -> kit::AnyElement {
        return page(kit::div()
                        .flex_col()
                        .gap(kit::px(20))
                        .child(text_link("back", "BACK TO SIGN IN", "glyphs/back.svg"))
                        .child(text_link("create", "Create an account")));
    });
    harness.render();
    const kit::Bounds back = *harness.bounds("back");
    const kit::Bounds create = *harness.bounds("create");
    const kit::Bounds icon{back.origin, {14, back.size.height}};
    const kit::Bounds label{{back.left() + 20, back.top()},
                            {back.size.width - 20, back.size.height}};
    // White text at alpha 179 over black peaks at 179 per channel.
    const kit::Pixel secondary{179, 179, 179, 255};
    const auto brightest = [&](const QImage& frame, kit::Bounds area) {
        return best_pixel(frame, area, brightness);
    };
    QImage frame = harness.render("link-at-rest").copy();
    EXPECT_TRUE(kit::near(brightest(frame, icon), secondary, 3));
    EXPECT_TRUE(kit::near(brightest(frame, label), secondary, 3));
    EXPECT_TRUE(kit::near(brightest(frame, create), secondary, 3));

    harness.mouse_move(back.center());
    frame = harness.render("link-hovered").copy();
    EXPECT_TRUE(kit::near(brightest(frame, icon), secondary, 3));
    EXPECT_TRUE(kit::near(brightest(frame, label), {255, 255, 255, 255}, 3));
    EXPECT_TRUE(kit::near(brightest(frame, create), secondary, 3));

    harness.mouse_move(create.center());
    frame = harness.render().copy();
    EXPECT_TRUE(kit::near(brightest(frame, create), {255, 255, 255, 255}, 3));
    EXPECT_TRUE(kit::near(brightest(frame, label), secondary, 3));
}

TEST(Builders, PrimaryButtonIsCreamUnderThePointerAndFadesWhilePressed) {
    testing::ViewsApp app;
    kit::Harness harness(app, [&](kit::Window&, kit::App&) -> kit::AnyElement {
        return page(primary_button("door-act").width(kit::px(200)).child("SIGN IN"));
    });
    harness.render();
    const kit::Bounds button = *harness.bounds("door-act");
    EXPECT_FLOAT_EQ(button.size.height, 52);
    // Left of the centred label, inside the rounded corners.
    const kit::Point plain{button.left() + 10, button.center().y};
    harness.render("primary-at-rest");
    EXPECT_TRUE(kit::near(harness.pixel(plain), {255, 255, 255, 255}, 1));

    harness.mouse_move(button.center());
    harness.render("primary-hovered");
    EXPECT_TRUE(kit::near(harness.pixel(plain), {242, 239, 232, 255}, 1));

    harness.mouse_down(button.center());
    harness.render("primary-pressed");
    // Cream at 88 % over black.
    EXPECT_TRUE(kit::near(harness.pixel(plain), {213, 210, 204, 255}, 2));

    // Released outside: full opacity, and white again since the pointer has left.
    const kit::Point outside{button.right() + 40, button.center().y};
    harness.mouse_move(outside, Qt::LeftButton);
    harness.mouse_up(outside);
    harness.render("primary-released-outside");
    EXPECT_TRUE(kit::near(harness.pixel(plain), {255, 255, 255, 255}, 1));
}

TEST(Builders, StatusBlockKeepsItsRightLabelWhiteAtTheLastLineOfARedMessage) {
    testing::ViewsApp app;
    kit::Harness harness(app, [&](kit::Window&, kit::App&) -> kit::AnyElement {
        return page(
            kit::div()
                .id("status")
                .width(kit::px(300))
                .child(status_block(
                    "The download stopped before it was complete, so nothing was installed.",
                    "READY", true)));
    });
    const QImage frame = harness.render("status-error-with-label").copy();
    const kit::Bounds status = *harness.bounds("status");
    // The message wraps: three lines of 22.4 px.
    EXPECT_GT(status.size.height, 2 * 22.4f);
    const auto is_red = [](kit::Pixel p) { return p.r > 100 && p.r > 2 * p.g; };
    const auto is_white = [](kit::Pixel p) {
        return p.r > 100 && std::abs(p.r - p.g) < 8 && std::abs(p.g - p.b) < 8;
    };
    int red_bottom = -1, white_top = 1 << 20, white_bottom = -1, white_left = 1 << 20,
        red_right = -1;
    for (int y = int(status.top()); y < int(status.bottom()); ++y) {
        for (int x = int(status.left()); x < int(status.right()); ++x) {
            const kit::Pixel p = testing::pixel_of(frame, x, y);
            if (is_red(p)) red_bottom = std::max(red_bottom, y), red_right = std::max(red_right, x);
            if (is_white(p)) {
                white_top = std::min(white_top, y), white_bottom = std::max(white_bottom, y);
                white_left = std::min(white_left, x);
            }
        }
    }
    ASSERT_GE(red_bottom, 0);
    ASSERT_GE(white_bottom, 0);
    EXPECT_TRUE(kit::near(best_pixel(frame, status, [](kit::Pixel p) { return p.r - p.g; }),
                          {239, 93, 79, 255}, 3));
    EXPECT_TRUE(
        kit::near(best_pixel(frame, {{float(white_left), status.top()}, {60, status.size.height}},
                             brightness),
                  {255, 255, 255, 255}, 2));
    // The label sits at the right, beside the message's last line and not above it.
    EXPECT_GT(white_left, red_right - 60);
    EXPECT_GT(white_top, int(status.bottom() - 26));
    EXPECT_NEAR(white_bottom, red_bottom, 6);
}

TEST(Builders, MenuRowsInDangerAreRedAndShareTheHoverWash) {
    testing::ViewsApp app;
    kit::Harness harness(app, [&](kit::Window&, kit::App&) -> kit::AnyElement {
        return page(
            kit::div()
                .flex_col()
                .width(kit::px(220))
                .child(menu_row("sign-out", "glyphs/exit.svg", "SIGN OUT", true))
                .child(menu_row("check", "glyphs/refresh.svg", "CHECK FOR UPDATES", false)));
    });
    harness.render();
    const kit::Bounds danger = *harness.bounds("sign-out");
    const kit::Bounds plain = *harness.bounds("check");
    EXPECT_FLOAT_EQ(danger.size.height, 40);
    const auto icon = [](kit::Bounds row) {
        return kit::Bounds{{row.left() + 12, row.top()}, {18, row.size.height}};
    };
    const auto label = [](kit::Bounds row) {
        return kit::Bounds{{row.left() + 40, row.top()}, {row.size.width - 52, row.size.height}};
    };
    const auto reddest = [](kit::Pixel p) { return p.r - p.g; };
    QImage frame = harness.render("menu-rows").copy();
    EXPECT_TRUE(kit::near(best_pixel(frame, icon(danger), reddest), {239, 93, 79, 255}, 3));
    EXPECT_TRUE(kit::near(best_pixel(frame, label(danger), reddest), {239, 93, 79, 255}, 3));
    EXPECT_TRUE(kit::near(best_pixel(frame, icon(plain), brightness), {255, 255, 255, 255}, 2));
    EXPECT_TRUE(kit::near(best_pixel(frame, label(plain), brightness), {255, 255, 255, 255}, 2));

    // White at alpha 20 over black, whichever the row.
    const kit::Pixel wash{20, 20, 20, 255};
    for (const kit::Bounds row : {danger, plain}) {
        const kit::Point empty{row.right() - 4, row.center().y};
        harness.mouse_move(row.center());
        harness.render("menu-row-hovered");
        EXPECT_TRUE(kit::near(harness.pixel(empty), wash, 1));
    }
    EXPECT_TRUE(
        kit::near(harness.pixel({danger.right() - 4, danger.center().y}), {0, 0, 0, 255}, 0));
}

}  // namespace
}  // namespace vorn::views
