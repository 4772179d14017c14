// The account form as a person sees it, in each of its three modes: which items rise in which
// order, their texts read back from the frame by the room they take, the error row under the
// password, the busy button, and the links, keys and buttons that drive the form.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/key_bindings.h"
#include "frame_fixture.h"
#include "ink.h"
#include "theme/typography.h"
#include "views/animations.h"
#include "views_app.h"

namespace vorn::views {
namespace {

using namespace std::chrono_literals;
using launcher::AccountMode;
using testing::FrameRig;
using testing::InkLine;
namespace screen = launcher::screen;

constexpr auto kDisplay = theme::family_condensed;
constexpr auto kBody = theme::family_regular;

// How far item `index` of the card still has to rise `at` after its entrance began.
float rise_offset(std::uint64_t index, std::chrono::nanoseconds at) {
    const kit::Animation rise = animations::rise(index);
    return 12 * (1 - rise.easing(rise.progress(at).first));
}

// The item an element belongs to, told by how far it still has to rise 200 ms into the
// entrance (later items have risen for less of their time): none when no index fits.
std::optional<std::uint64_t> rise_index(float offset) {
    for (std::uint64_t i = 0; i < 8; ++i)
        if (std::abs(offset - rise_offset(i, 200ms)) < 0.05f) return i;
    return std::nullopt;
}

struct DoorRig : FrameRig {
    explicit DoorRig(screen::Door door) : FrameRig(door) {
        app().bind_keys(app::field_key_bindings());
        app().bind_keys(app::door_key_bindings());
    }
    const Field& field(kit::Entity<Field> launcher::Launcher::*which) {
        return (launcher().*which).read(app());
    }
    // Where a field's text box was painted in the last frame.
    kit::Bounds field_box(kit::Entity<Field> launcher::Launcher::*which) {
        return field(which).last_bounds.value_or(kit::Bounds{});
    }
    bool focused(kit::Entity<Field> launcher::Launcher::*which) {
        return field(which).focus_handle.is_focused(window());
    }
    const screen::Door& door() { return std::get<screen::Door>(launcher().screen); }
    // The first frame starts the entrance; the next one shows every item at rest.
    void settle() {
        render();
        advance(2s);
        render();
    }
};

// One text line of the card as the frame shows it: the text, its style and colour.
struct Text {
    std::string text;
    std::string_view family;
    int weight;
    float size;
    int brightest_min, brightest_max;  // white, text_secondary or text_muted over the card
};
Text title(std::string t) {
    return {std::move(t), kDisplay, 700, 30, 250, 255};
}
Text subtitle(std::string t) {
    return {std::move(t), kBody, 500, 16, 176, 205};
}
Text label(std::string t) {
    return {std::move(t), kDisplay, 600, 14, 105, 135};
}

// Reads `texts` back, in order, from the ink lines: each takes as many lines as it wraps to,
// starts at the column's left edge and is as wide as its laid-out text.
void expect_texts(kit::App& app, const std::vector<InkLine>& lines,
                  const std::vector<Text>& texts) {
    std::size_t at = 0;
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text);
        const testing::TextSize want =
            testing::text_size(app, t.text, t.family, t.weight, t.size, std::ceil(t.size * 1.4f));
        ASSERT_LE(at + want.lines, lines.size()) << "too few lines of text";
        InkLine got = lines[at];
        for (std::size_t i = 1; i < want.lines; ++i) {
            got.right = std::max(got.right, lines[at + i].right);
            got.brightest = std::max(got.brightest, lines[at + i].brightest);
        }
        at += want.lines;
        EXPECT_NEAR(got.left, testing::kColumnLeft, 3);
        // Ink stops short of the advance by the side bearings and the faint antialiased edge.
        EXPECT_LE(got.width(), want.width + 1);
        EXPECT_GE(got.width(), want.width - 7);
        EXPECT_GE(got.brightest, t.brightest_min);
        EXPECT_LE(got.brightest, t.brightest_max);
    }
    EXPECT_EQ(at, lines.size()) << "more text than expected";
}

struct ModeCase {
    AccountMode mode;
    const char* name;
    std::vector<Text> texts;  // title, subtitle and labels, top to bottom
    const char* submit;
    const char* busy;
    // Rise index of each named element; none: not shown.
    std::optional<std::uint64_t> back, username, recovery, password, submit_index, links;
    std::size_t items;
};

std::vector<ModeCase> mode_cases() {
    return {
        {AccountMode::SignIn,
         "sign-in",
         {title("SIGN IN"), subtitle("Use your Vorn account."), label("USERNAME"),
          label("PASSWORD")},
         "SIGN IN",
         "SIGNING IN",
         std::nullopt,
         2,
         std::nullopt,
         3,
         4,
         5,
         6},
        {AccountMode::CreateAccount,
         "create-account",
         {title("CREATE ACCOUNT"), subtitle("A username and a password of 15 characters or more."),
          label("USERNAME"), label("PASSWORD")},
         "CREATE ACCOUNT",
         "CREATING",
         0,
         2,
         std::nullopt,
         3,
         4,
         std::nullopt,
         5},
        {AccountMode::Recover,
         "forgot-password",
         {title("FORGOT PASSWORD"),
          subtitle("Use the recovery code you got when you made your account."), label("USERNAME"),
          label("RECOVERY CODE"), label("NEW PASSWORD")},
         "SET PASSWORD",
         "SETTING",
         0,
         2,
         3,
         4,
         5,
         std::nullopt,
         6},
    };
}

// The ink width of a button's label: dark on the white button, light on the busy one.
int label_ink_width(const QImage& frame, kit::Bounds button, bool dark) {
    int left = int(button.right()), right = int(button.left());
    for (int y = int(button.top()) + 4; y < int(button.bottom()) - 4; ++y) {
        for (int x = int(button.left()) + 8; x < int(button.right()) - 8; ++x) {
            const QRgb p = frame.pixel(x, y);
            const bool ink = dark ? qRed(p) < 150 : testing::is_ink(p);
            if (ink) left = std::min(left, x), right = std::max(right, x + 1);
        }
    }
    return right - left;
}

TEST(AccountForm, EachModeShowsItsItemsInOrderWithItsTexts) {
    for (const ModeCase& c : mode_cases()) {
        SCOPED_TRACE(c.name);
        DoorRig rig(screen::Door{std::nullopt, false, c.mode});
        rig.render();  // the entrance starts
        rig.advance(200ms);
        rig.render();
        using L = launcher::Launcher;
        // Where each named element lies 200 ms into the entrance and at rest.
        struct Probe {
            std::optional<kit::Bounds> early, rest;
        };
        Probe username, recovery, password, back, submit, create, forgot;
        const auto capture = [&](std::optional<kit::Bounds> Probe::*when) {
            username.*when = rig.field(&L::username).last_bounds;
            if (c.recovery) recovery.*when = rig.field(&L::recovery_code).last_bounds;
            password.*when = rig.field(&L::password).last_bounds;
            back.*when = rig.harness().bounds("back");
            submit.*when = rig.harness().bounds("door-act");
            create.*when = rig.harness().bounds("create");
            forgot.*when = rig.harness().bounds("forgot");
        };
        capture(&Probe::early);
        rig.advance(2s);
        const QImage frame = rig.render(std::string("account-") + c.name).copy();
        capture(&Probe::rest);

        const auto index_of = [](const Probe& p) -> std::optional<std::uint64_t> {
            if (!p.early || !p.rest) return std::nullopt;
            return rise_index(p.early->top() - p.rest->top());
        };
        EXPECT_EQ(index_of(back), c.back) << "the back link";
        EXPECT_EQ(index_of(username), c.username) << "USERNAME";
        EXPECT_EQ(index_of(recovery), c.recovery) << "RECOVERY CODE";
        EXPECT_EQ(index_of(password), c.password) << "the password group";
        EXPECT_EQ(index_of(submit), c.submit_index) << "the submit button";
        EXPECT_EQ(index_of(create), c.links) << "Create account";
        EXPECT_EQ(index_of(forgot), c.links) << "Forgot password?";
        ASSERT_TRUE(submit.rest && password.rest && username.rest);
        // The last item known, and nothing below it before the footer.
        const float last_bottom = c.links ? create.rest->bottom() : submit.rest->bottom();
        EXPECT_TRUE(testing::ink_lines(frame, int(last_bottom) + 1, 550).empty())
            << "an item after the last";
        EXPECT_EQ((c.links ? *c.links : *c.submit_index) + 1, c.items);

        // The first item: the wordmark, 200 px wide from the card's top padding, or the link.
        std::vector<kit::Bounds> skip;
        if (c.back) {
            EXPECT_FLOAT_EQ(back.rest->top(), 52);
            EXPECT_FLOAT_EQ(back.rest->left(), 48);
            skip.push_back(*back.rest);
        } else {
            const kit::Bounds wordmark{{48, 52}, {200, 360 * 200 / 1128.f}};
            const std::vector<InkLine> ink =
                testing::ink_lines(frame, 52, int(wordmark.bottom()) + 1);
            ASSERT_FALSE(ink.empty()) << "no wordmark";
            EXPECT_LE(ink.front().right, 248);
            EXPECT_GE(ink.front().right, 238);
            skip.push_back(wordmark);
        }
        // Skip the field boxes (48 px, the text box centred in them) and the buttons.
        for (const Probe* f : {&username, &recovery, &password})
            if (f->rest) skip.push_back({{48, f->rest->center().y - 24}, {308, 48}});
        skip.push_back(*submit.rest);
        if (create.rest) skip.push_back(*create.rest), skip.push_back(*forgot.rest);
        expect_texts(rig.app(), testing::ink_lines(frame, 52, int(submit.rest->top()), skip),
                     c.texts);

        // The submit button fills the column's width and says what the mode does.
        EXPECT_EQ(submit.rest->left(), 48);
        EXPECT_EQ(submit.rest->size.width, 308);
        EXPECT_EQ(submit.rest->size.height, 52);
        EXPECT_EQ(rig.harness().pixel({submit.rest->left() + 4, submit.rest->top() + 4}),
                  (kit::Pixel{255, 255, 255, 255}));
        EXPECT_NEAR(label_ink_width(frame, *submit.rest, true),
                    testing::text_size(rig.app(), c.submit, kDisplay, 700, 22, 26).width, 5);
        if (create.rest) {
            // The two links at the row's two ends.
            EXPECT_EQ(create.rest->left(), 48);
            EXPECT_EQ(forgot.rest->right(), 356);
            EXPECT_EQ(create.rest->top(), forgot.rest->top());
            EXPECT_NEAR(create.rest->size.width,
                        testing::text_size(rig.app(), "Create account", kBody, 500, 15, 21).width,
                        1);
            EXPECT_NEAR(forgot.rest->size.width,
                        testing::text_size(rig.app(), "Forgot password?", kBody, 500, 15, 21).width,
                        1);
        }

        // Busy: the same place, dimmed, with the spinner before the mode's busy label, centred.
        rig.change([](launcher::Launcher& l) { std::get<screen::Door>(l.screen).busy = true; });
        const QImage busy = rig.render(std::string("account-") + c.name + "-busy").copy();
        EXPECT_FALSE(rig.harness().bounds("door-act")) << "the busy button has no id";
        const kit::Bounds button = *submit.rest;
        EXPECT_LT(testing::brightness(rig.harness().pixel({button.left() + 4, button.top() + 4})),
                  60);
        const float label = testing::text_size(rig.app(), c.busy, kDisplay, 700, 22, 26).width;
        EXPECT_NEAR(label_ink_width(busy, button, false), 20 + 10 + label, 6);
        const std::vector<InkLine> inside =
            testing::ink_lines(busy, int(button.top()), int(button.bottom()));
        ASSERT_EQ(inside.size(), 1u);
        EXPECT_NEAR((inside[0].left + inside[0].right) / 2.f, button.center().x, 3);
        EXPECT_LE(inside[0].brightest, 140) << "text_muted";
        // Clicking it does nothing; the rise does not replay for the busy flag.
        rig.harness().click(button.center());
        EXPECT_TRUE(rig.door().busy);
        rig.render();
        EXPECT_EQ(rig.field_box(&launcher::Launcher::username), *username.rest);
    }
}

TEST(AccountForm, TheErrorRowRisesWithThePasswordAndWrapsInsideTheCardToThreeLines) {
    const std::string long_message =
        "The server could not take this request because something about the account is not "
        "as it should be; try again in a little while or ask the studio's support desk.";
    for (const std::string& message : {std::string("Wrong username or password."), long_message}) {
        SCOPED_TRACE(message);
        DoorRig rig(screen::Door{message, false, AccountMode::SignIn});
        rig.render();
        rig.advance(200ms);
        rig.render();
        const float password_early = rig.field_box(&launcher::Launcher::password).top();
        const auto red_rows = [&](const QImage& frame) {
            std::vector<int> rows;
            int right = 0;
            for (int y = 0; y < 600; ++y) {
                bool red = false;
                for (int x = 0; x < 404; ++x) {  // the card
                    const QRgb p = frame.pixel(x, y);
                    if (qRed(p) > 150 && qRed(p) - qGreen(p) > 90)
                        red = true, right = std::max(right, x + 1);
                }
                if (red) rows.push_back(y);
            }
            return std::pair(rows, right);
        };
        const auto [early_rows, early_right] = red_rows(rig.render().copy());
        rig.advance(2s);
        const QImage frame =
            rig.render(message == long_message ? "account-error-long" : "account-error").copy();
        const auto [rows, right] = red_rows(frame);
        const kit::Bounds password = rig.field_box(&launcher::Launcher::password);
        const kit::Bounds submit = *rig.harness().bounds("door-act");
        ASSERT_FALSE(rows.empty()) << "no error row";
        ASSERT_FALSE(early_rows.empty());
        // Below the password box (its text box is centred in 48 px), 14 px down, the glyph 2 px
        // lower still; the button 14 px below the row, or a little less where the card gives
        // way for a long message.
        const auto alert = rig.harness().find_painted("glyphs/alert.svg");
        ASSERT_TRUE(alert);
        EXPECT_NEAR(alert->bounds.top(), password.center().y + 24 + 14 + 2, 0.01);
        // The red starts with the glyph's round top, faint in its first row or two.
        EXPECT_NEAR(rows.front(), alert->bounds.top(), 3);
        if (message == long_message) {
            EXPECT_GE(submit.top(), rows.back() + 1 + 6);
            EXPECT_LT(submit.top(), rows.back() + 1 + 14);
        } else {
            EXPECT_NEAR(submit.top(), rows.back() + 1 + 14, 4);
        }
        EXPECT_LE(right, testing::kColumnRight) << "the message stays inside the card";
        // The row is part of the password group: it rises with the password field.
        EXPECT_NEAR(early_rows.front() - rows.front(), password_early - password.top(), 1);
        // The 16 px alert glyph at the column's left, then 8 px of gap, then the message.
        const auto red_in = [&](int x0, int x1) {
            int n = 0;
            for (int y = rows.front(); y < rows.front() + 16; ++y)
                for (int x = x0; x < x1; ++x) n += qRed(frame.pixel(x, y)) > 150;
            return n;
        };
        EXPECT_GT(red_in(48, 64), 60);
        EXPECT_EQ(red_in(40, 47) + red_in(65, 71), 0);
        EXPECT_GT(red_in(72, 90), 20);
        // 15 px lines of 21 px: one for the short message; the long one wraps to three and
        // ends there in an ellipsis.
        if (message == long_message) {
            EXPECT_GT(rows.back() - rows.front() + 1, 2 * 21);
            EXPECT_LE(rows.back() - rows.front() + 1, 3 * 21);
            std::string shown;
            for (const kit::Window::Painted& p : rig.harness().window().painted())
                if (p.content.starts_with("The server")) shown = p.content;
            const std::string ellipsis = "\u2026";
            ASSERT_TRUE(shown.ends_with(ellipsis)) << shown;
            EXPECT_TRUE(message.starts_with(shown.substr(0, shown.size() - ellipsis.size())));
        } else {
            EXPECT_LE(rows.back() - rows.front() + 1, 21);
        }
    }
}

TEST(AccountForm, LinksTabAndEnterDriveTheForm) {
    DoorRig rig(screen::Door{});
    using L = launcher::Launcher;
    rig.settle();
    const std::uint64_t start = rig.launcher().generation;

    // Enter with nothing typed: the form's own sentence in the error row.
    rig.harness().click(rig.field_box(&L::username).center());
    rig.render();
    ASSERT_TRUE(rig.focused(&L::username));
    rig.harness().key(Qt::Key_Return);
    EXPECT_EQ(rig.door().error, "Enter your username and password.");
    rig.render("account-incomplete");

    rig.harness().type("ada");
    rig.harness().key(Qt::Key_Tab);
    rig.render();
    EXPECT_TRUE(rig.focused(&L::password));
    rig.harness().key(Qt::Key_Tab);
    rig.render();
    EXPECT_TRUE(rig.focused(&L::username)) << "tab wraps to the first field";

    // The links change the mode; the focus goes to the mode's second field, the username kept.
    rig.harness().click(rig.harness().bounds("forgot")->center());
    EXPECT_EQ(rig.door().mode, AccountMode::Recover);
    EXPECT_EQ(rig.launcher().generation, start + 1);
    rig.render();
    EXPECT_TRUE(rig.focused(&L::recovery_code));
    for (auto next : {&L::password, &L::username, &L::recovery_code}) {
        rig.harness().key(Qt::Key_Tab);
        rig.render();
        EXPECT_TRUE(rig.focused(next));
    }
    rig.advance(1s);
    rig.render();
    rig.harness().click(rig.harness().bounds("back")->center());
    EXPECT_EQ(rig.door().mode, AccountMode::SignIn);
    rig.advance(1s);
    rig.render();
    // While busy, a link still switches, and the new mode shows its idle button.
    rig.change([](L& l) { std::get<screen::Door>(l.screen).busy = true; });
    rig.render();
    ASSERT_TRUE(rig.focused(&L::password));
    rig.harness().key(Qt::Key_Return);
    EXPECT_TRUE(rig.door().busy) << "enter while busy is refused";
    EXPECT_FALSE(rig.door().error);
    rig.harness().click(rig.harness().bounds("create")->center());
    EXPECT_EQ(rig.door().mode, AccountMode::CreateAccount);
    EXPECT_FALSE(rig.door().busy);
    rig.advance(1s);
    rig.render();
    EXPECT_TRUE(rig.harness().bounds("door-act"));

    // The submit button submits: incomplete here, so the sentence shows.
    rig.harness().click(rig.harness().bounds("door-act")->center());
    EXPECT_EQ(rig.door().error, "Enter your username and password.");
}

TEST(AccountForm, TheEntranceReplaysOnlyForANewGeneration) {
    DoorRig rig(screen::Door{});
    using L = launcher::Launcher;
    rig.settle();
    const kit::Bounds rest = rig.field_box(&L::username);
    rig.change([](L& l) { l.screen = screen::Door{"Wrong username or password.", false, {}}; });
    rig.render();
    EXPECT_EQ(rig.field_box(&L::username), rest) << "a message does not replay it";
    rig.change([](L& l) { l.screen = screen::Door{std::nullopt, true, {}}; });
    rig.render();
    EXPECT_EQ(rig.field_box(&L::username), rest) << "busy does not replay it";
    rig.change([](L& l) { ++l.generation; });
    rig.render();
    EXPECT_FLOAT_EQ(rig.field_box(&L::username).top() - rest.top(), 12) << "a new generation does";
}

}  // namespace
}  // namespace vorn::views
