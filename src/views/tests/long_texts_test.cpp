// Every screen drawn whole with its texts at ordinary length, at their longest realistic length
// and at the longest a server or the system could make them: whatever the text, every button,
// link, field and menu stays inside the window and clear of the others, the card's footer stays
// in sight, and a text too long for its place ends in an ellipsis after a few lines.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fit_probe.h"
#include "frame_fixture.h"

namespace vorn::views {
namespace {

using namespace std::chrono_literals;
using launcher::AccountMode;
using testing::FrameRig;
namespace screen = launcher::screen;
namespace gs = launcher::game_state;

// Sentences over and over, up to about `bytes`.
std::string paragraph(std::size_t bytes) {
    std::string out;
    while (out.size() < bytes)
        out += "The server could not take this request because something about the account is "
               "not as it should be; try again in a little while or ask the studio. ";
    return out;
}

// One word with no place to break, like a path or a token.
std::string unbroken(std::size_t bytes) {
    std::string out = "/home/ada/.local/share/vorn/game/";
    while (out.size() < bytes) out += "beta-data-";
    return out;
}

std::string many_lines(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i) out += "Line " + std::to_string(i) + " of the answer.\n";
    return out;
}

const std::string kTwoLineAnswer =
    "This account is locked after too many tries. Try again in an hour.";
const std::string kFourLineAnswer =
    "Your session has ended because this account signed in on another computer. Sign out and "
    "sign in again to keep playing, or ask the studio if this was not you.";

// A text the frame must show: whole, or cut to at most `max_lines` lines ending in an ellipsis.
struct Shown {
    std::string text;
    std::size_t max_lines;
    float line_height;
    bool cut;
};

// What was painted for `shown`: the text itself, or a cut of it (its start up to an ellipsis;
// hard line breaks come back as line separators).
std::optional<kit::Window::Painted> find_shown(kit::Harness& harness, const Shown& shown) {
    const std::string ellipsis = "\u2026", separator = "\u2028";
    for (const kit::Window::Painted& p : harness.window().painted()) {
        if (!shown.cut) {
            if (p.content == shown.text) return p;
            continue;
        }
        if (p.content.size() < ellipsis.size() || !p.content.ends_with(ellipsis)) continue;
        std::string start = p.content.substr(0, p.content.size() - ellipsis.size());
        for (std::size_t at; (at = start.find(separator)) != std::string::npos;)
            start.replace(at, separator.size(), "\n");
        if (!start.empty() && shown.text.starts_with(start)) return p;
    }
    return std::nullopt;
}

struct FitCase {
    std::string name;
    std::function<launcher::Screen()> screen;
    std::function<void(launcher::Launcher&)> setup;
    std::vector<Shown> shown;
    // Anything more to probe on the frame.
    std::function<void(FrameRig&)> check = {};
};

// Draws the case at rest (past every entrance), saves the picture and probes it.
void expect_case_fits(const FitCase& c) {
    SCOPED_TRACE(c.name);
    FrameRig rig(c.screen());
    if (c.setup) rig.change(c.setup);
    rig.render();
    rig.advance(2s);
    rig.render("fit-" + c.name);
    testing::expect_fits(rig.harness(), testing::targets(rig.harness(), rig.launcher(), rig.app()));
    for (const Shown& s : c.shown) {
        SCOPED_TRACE(s.text.substr(0, 60));
        const auto painted = find_shown(rig.harness(), s);
        ASSERT_TRUE(painted) << (s.cut ? "no cut of the text is shown" : "the text is not shown");
        EXPECT_LE(painted->bounds.size.height, s.max_lines * s.line_height + 0.01f);
    }
    if (c.check) c.check(rig);
}

// The form's error row: 15 px text on 21 px lines, three at most.
Shown error(std::string text, bool cut = false) {
    return {std::move(text), 3, 21, cut};
}

const char* mode_name(AccountMode mode) {
    switch (mode) {
        case AccountMode::SignIn:
            return "sign-in";
        case AccountMode::CreateAccount:
            return "create-account";
        case AccountMode::Recover:
            return "forgot-password";
    }
    return "";
}

TEST(LongTexts, TheAccountFormKeepsItsButtonLinksAndFooterInTheWindow) {
    for (AccountMode mode :
         {AccountMode::SignIn, AccountMode::CreateAccount, AccountMode::Recover}) {
        const std::string incomplete = mode == AccountMode::Recover
                                           ? "Enter your username, recovery code and a new password."
                                           : "Enter your username and password.";
        struct Message {
            const char* what;
            std::optional<std::string> text;
            bool cut;
        };
        const std::vector<Message> messages{
            {"no-error", std::nullopt, false},
            {"unreachable", "Can't reach the Vorn server.", false},
            {"incomplete", incomplete, false},
            {"two-lines", kTwoLineAnswer, false},
            {"four-lines", kFourLineAnswer, true},
            {"paragraph", paragraph(6000), true},
            {"unbroken", unbroken(3000), true},
            {"many-lines", many_lines(40), true},
        };
        for (const Message& m : messages) {
            std::vector<Shown> shown{{"LAUNCHER 0.3.4", 1, 23, false}};
            if (m.text) shown.push_back(error(*m.text, m.cut));
            expect_case_fits({std::string("door-") + mode_name(mode) + "-" + m.what,
                              [&] { return launcher::Screen(screen::Door{m.text, false, mode}); },
                              {},
                              shown});
        }
    }
}

TEST(LongTexts, TheRecoveryCodeWrapsInItsBoxAndCopiesWhole) {
    const std::string longest = unbroken(4000);
    struct Code {
        const char* what;
        std::string code;
        bool cut;
    };
    const std::vector<Code> codes{
        {"ordinary", "K7QX-2M9D-RT4W-8HZP", false},
        {"long", "K7QX-2M9D-RT4W-8HZP-V3NB-6YCF-QW8T-J2KD", false},
        {"longest", longest, true},
    };
    for (const Code& c : codes) {
        const Shown code{c.code, 4, 26 * 1.618034f, c.cut};
        // The code stays in its box: 10 px or more above its foot, which is 14 px above COPY.
        const auto in_its_box = [&](FrameRig& rig) {
            const auto shown = find_shown(rig.harness(), code);
            const auto copy = rig.harness().bounds("copy");
            ASSERT_TRUE(shown && copy);
            EXPECT_LE(shown->bounds.bottom(), copy->top() - 14 - 10 + 0.01f);
        };
        expect_case_fits({std::string("recovery-code-") + c.what,
                          [&] {
                              return launcher::Screen(screen::RecoveryCode{
                                  c.code, std::make_shared<const launcher::Session>()});
                          },
                          {},
                          {code, {"LAUNCHER 0.3.4", 1, 23, false}},
                          in_its_box});
    }

    // However much of it is shown, COPY writes all of it.
    FrameRig rig(screen::RecoveryCode{longest, std::make_shared<const launcher::Session>()});
    rig.render();
    rig.advance(2s);
    rig.render();
    rig.harness().click(rig.harness().bounds("copy")->center());
    const std::optional<kit::ClipboardItem> copied = rig.app().read_from_clipboard();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text(), longest);
}

update::Manifest manifest(std::string version) {
    update::Manifest m;
    m.version = std::move(version);
    return m;
}

launcher::Screen home(launcher::GameState state, std::string username = "ada") {
    return screen::Home{std::make_shared<const launcher::Session>(
                            launcher::Session{std::move(username), "session", "device"}),
                        std::move(state)};
}

// Installed at `version`, the edition titled `title` chosen.
std::function<void(launcher::Launcher&)> installed(std::string version,
                                                   std::string title = "Vorn Survival") {
    return [version, title](launcher::Launcher& l) {
        l.installed = manifest(version);
        l.editions = {{"main", title, true}};
        l.edition = "main";
    };
}

// The panel's status: 16 px text on 22.4 px lines, six at most.
Shown status(std::string text, bool cut = false) {
    return {std::move(text), 6, 22.4f, cut};
}

TEST(LongTexts, TheHomeScreenKeepsThePanelAndTheMenusInTheWindow) {
    const std::string long_version = "2025.3.14-beta.2+build.88412";
    const std::string huge = paragraph(6000);
    const std::string path = unbroken(3000);
    const auto offer = [](std::string version) {
        return gs::UpdateAvailable{std::make_shared<const update::Manifest>(manifest(version))};
    };
    const auto with_menu = [](std::function<void(launcher::Launcher&)> setup) {
        return [setup](launcher::Launcher& l) {
            if (setup) setup(l);
            l.game_menu_open = true;
        };
    };
    const auto with_account_menu = [](launcher::Launcher& l) { l.account_menu_open = true; };
    const std::string name = "straße_of_the_far_northern_marches";
    const std::string huge_name(3000, 'w');
    const std::vector<FitCase> cases{
        {"checking", [] { return home(gs::Checking{}); }, {}, {}},
        {"checking-installed",
         [] { return home(gs::Checking{std::string("1.2")}); },
         with_menu(installed("1.2")),
         {}},
        {"not-out-yet", [] { return home(gs::NotOutYet{}); }, with_menu({}), {}},
        {"ready",
         [] { return home(gs::Ready{}); },
         with_menu(installed("1.2")),
         {{"VERSION 1.2", 1, 30, false}, {"SURVIVAL", 1, 64, false}}},
        {"ready-long-version-and-title",
         [] { return home(gs::Ready{}); },
         installed(long_version, "Vorn Survival: Community Edition"),
         {{"VERSION " + long_version, 1, 30, false},
          {"SURVIVAL: COMMUNITY EDITION", 1, 64, false},
          status("Version " + long_version)}},
        {"ready-longest-version-and-title",
         [] { return home(gs::Ready{}); },
         installed(path, "Vorn " + std::string(3000, 'X')),
         {{"VERSION " + path, 1, 30, true},
          {std::string(3000, 'X'), 1, 64, true},
          status("Version " + path, true)}},
        {"update",
         [&] { return home(offer("1.3")); },
         with_menu(installed("1.2")),
         {status("Version 1.3 is out")}},
        {"install-longest-version",
         [&] { return home(offer(huge)); },
         with_menu({}),
         {status("Version " + huge + " is ready to install", true)}},
        {"busy",
         [] {
             return home(gs::Busy{"INSTALLING", 200u << 20,
                                  std::make_shared<std::atomic<std::uint64_t>>(50u << 20),
                                  kit::Clock::now()});
         },
         with_menu(installed("1.2")),
         {}},
        {"failed-one-line",
         [] { return home(gs::Failed{"Can't reach the Vorn server."}); },
         with_menu({}),
         {status("Can't reach the Vorn server.")}},
        {"failed-two-lines",
         [] {
             return home(
                 gs::Failed{"This download is not signed by Ruvex, so nothing was installed."});
         },
         with_menu(installed("1.2")),
         {status("This download is not signed by Ruvex, so nothing was installed.")}},
        {"failed-four-lines",
         [] { return home(gs::Failed{kFourLineAnswer}); },
         with_menu(installed("1.2")),
         {status(kFourLineAnswer)}},
        {"failed-longest",
         [&] { return home(gs::Failed{huge}); },
         with_menu(installed("1.2")),
         {status(huge, true)}},
        {"failed-unbroken",
         [&] { return home(gs::Failed{"Vorn could not be written to this computer: " + path}); },
         {},
         {status("Vorn could not be written to this computer: " + path, true)}},
        {"failed-many-lines",
         [] { return home(gs::Failed{many_lines(40)}); },
         {},
         {status(many_lines(40), true)}},
        {"account-menu",
         [&] { return home(gs::Ready{}, name); },
         [&](launcher::Launcher& l) {
             installed("1.2")(l);
             with_account_menu(l);
         },
         {{"STRASSE_OF_THE_FAR_NORTHERN_MARCHES", 1, 28, false}}},
        {"account-menu-longest-name",
         [&] { return home(gs::Failed{huge}, huge_name); },
         with_account_menu,
         {{std::string(3000, 'W'), 1, 28, true}}},
    };
    for (const FitCase& c : cases) expect_case_fits(c);
}

}  // namespace
}  // namespace vorn::views
