// Every screen drawn whole with its texts at ordinary length, at their longest realistic length
// and at the longest a server or the system could make them, in any script: whatever the text,
// every button, link, field and menu stays inside the window and clear of the others, the
// card's footer stays in sight, and a text too long for its place ends in an ellipsis after a
// few lines, its own pixels inside its box.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "field/grapheme.h"
#include "fit_probe.h"
#include "frame_fixture.h"
#include "views/home_texts.h"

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

// Where a text sits: what its box, and so its pixels, must stay inside.
enum class Within {
    Window,
    // The account card, the window's left 404 px.
    Card,
    // The game panel: above the main button, from its left to the menu key's right.
    Panel,
    // The edition's title and version, 120 px to 928 px across.
    TextBlock,
    AccountMenu,
};

// Barlow Condensed's glyphs are 1.2 em tall: on the title's 64 px lines they reach 6.4 px past
// a line's top and bottom.
constexpr float kTitleOverhang = (64 * 1.2f - 64) / 2;

// A text the frame must show: whole, or cut to at most `max_lines` lines ending in an ellipsis.
struct Shown {
    std::string text;
    std::size_t max_lines;
    float line_height;
    bool cut;
    Within within = Within::Window;
    // How far its glyphs may reach past the top and the bottom of its box.
    float overhang = 0;
};

const std::string kEllipsis = "\u2026";

// Blank lines before a text's first visible character take no line: the text from there.
std::string after_blank_lines(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return text;
    const std::size_t line = text.rfind('\n', first);
    return line == std::string::npos ? text : text.substr(line + 1);
}

// A cut as painted, back in the text's terms: its start before the ellipsis, hard line breaks
// (line separators) as newlines.
std::string start_of_cut(const std::string& painted) {
    std::string start = painted.substr(0, painted.size() - kEllipsis.size());
    for (std::size_t at; (at = start.find("\u2028")) != std::string::npos;)
        start.replace(at, 3, "\n");
    return start;
}

// Where in the frame's painted() `shown` is: the text itself, or a cut of it.
std::optional<std::size_t> find_shown(kit::Harness& harness, const Shown& shown) {
    const std::vector<kit::Window::Painted>& painted = harness.window().painted();
    for (std::size_t i = 0; i < painted.size(); ++i) {
        const std::string& content = painted[i].content;
        if (!shown.cut) {
            if (content == shown.text) return i;
            continue;
        }
        if (!content.ends_with(kEllipsis)) continue;
        if (after_blank_lines(shown.text).starts_with(start_of_cut(content))) return i;
    }
    return std::nullopt;
}

kit::Bounds bounds_of(FrameRig& rig, Within within) {
    kit::Harness& h = rig.harness();
    switch (within) {
        case Within::Window:
            break;
        case Within::Card:
            return {{0, 0}, {404, 600}};
        case Within::Panel:
            if (h.bounds("act") && h.bounds("game-menu-key")) {
                const kit::Bounds act = *h.bounds("act"), key = *h.bounds("game-menu-key");
                return {{act.left(), 0}, {key.right() - act.left(), act.top()}};
            }
            break;
        case Within::TextBlock:
            return {{120, 0}, {808, 600}};
        case Within::AccountMenu:
            if (auto menu = h.bounds("account-menu")) return *menu;
            break;
    }
    return {{0, 0}, {960, 600}};
}

bool has_visible(const std::string& text) {
    return text.find_first_not_of(" \t\n") != std::string::npos;
}

// `shown` in the last frame: no more lines than its limit; a cut between grapheme clusters that
// shows something before its ellipsis; its box inside its place; and, with `pixels`, its own
// pixels (the frame with and without it, compared) inside its box, a pixel wider for the
// antialiasing, and the window.
void expect_shown(FrameRig& rig, const Shown& s, float scale, bool pixels) {
    SCOPED_TRACE(s.text.substr(0, 60));
    const auto index = find_shown(rig.harness(), s);
    ASSERT_TRUE(index) << (s.cut ? "no cut of the text is shown" : "the text is not shown");
    const kit::Window::Painted painted = rig.harness().window().painted()[*index];
    EXPECT_LE(painted.bounds.size.height, s.max_lines * s.line_height + 0.01f);
    if (s.cut) {
        const std::string start = start_of_cut(painted.content);
        EXPECT_TRUE(has_visible(start)) << "only the ellipsis shows";
        const std::string text = after_blank_lines(s.text);
        const std::size_t end = start.size();
        EXPECT_EQ(next_grapheme_boundary(text, previous_grapheme_boundary(text, end)), end)
            << "the cut splits a cluster";
    }
    const kit::Bounds place = bounds_of(rig, s.within);
    EXPECT_TRUE(testing::contains(place, painted.bounds))
        << testing::str(painted.bounds) << " leaves " << testing::str(place);
    if (!pixels) return;
    const kit::Bounds box = painted.bounds;
    const kit::Bounds lines{{box.left() - 1, box.top() - s.overhang},
                            {box.size.width + 2, box.size.height + 2 * s.overhang}};
    const int ink = testing::expect_ink_inside(rig.harness(), *index,
                                               lines.intersect({{0, 0}, {960, 600}}), scale);
    if (has_visible(s.text)) {
        EXPECT_GT(ink, 0) << "the text shows nothing";
    }
}

struct FitCase {
    std::string name;
    std::function<launcher::Screen()> screen;
    std::function<void(launcher::Launcher&)> setup;
    std::vector<Shown> shown;
    // Anything more to probe on the frame.
    std::function<void(FrameRig&)> check = {};
    float scale = 1;
};

// Draws the case at rest (past every entrance), saves the picture and probes it: the texts cut
// (and with `every_text`, all of them) down to their pixels.
void expect_case_fits(const FitCase& c, bool every_text = false) {
    SCOPED_TRACE(c.name);
    FrameRig rig(c.screen());
    if (c.setup) rig.change(c.setup);
    rig.render();
    rig.advance(2s);
    rig.harness().render("fit-" + c.name, c.scale);
    testing::expect_fits(rig.harness(), testing::targets(rig.harness(), rig.launcher(), rig.app()));
    for (const Shown& s : c.shown) expect_shown(rig, s, c.scale, s.cut || every_text);
    if (c.check) c.check(rig);
}

// The form's error row: 15 px text on 21 px lines, three at most.
Shown error(std::string text, bool cut = false) {
    return {std::move(text), 3, 21, cut, Within::Card};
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
            std::vector<Shown> shown{{"LAUNCHER 0.3.4", 1, 23, false, Within::Card}};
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
        const Shown code{c.code, 4, 26 * 1.618034f, c.cut, Within::Card};
        // The code stays in its box: 10 px or more above its foot, which is 14 px above COPY.
        const auto in_its_box = [&](FrameRig& rig) {
            const auto shown = find_shown(rig.harness(), code);
            const auto copy = rig.harness().bounds("copy");
            ASSERT_TRUE(shown && copy);
            EXPECT_LE(rig.harness().window().painted()[*shown].bounds.bottom(),
                      copy->top() - 14 - 10 + 0.01f);
        };
        expect_case_fits({std::string("recovery-code-") + c.what,
                          [&] {
                              return launcher::Screen(screen::RecoveryCode{
                                  c.code, std::make_shared<const launcher::Session>()});
                          },
                          {},
                          {code, {"LAUNCHER 0.3.4", 1, 23, false, Within::Card}},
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
    return {std::move(text), 6, 22.4f, cut, Within::Panel};
}

// The version line (18 px on 30 px lines) and the edition's title (64 px on 64 px lines): one
// line each.
Shown version(std::string text, bool cut = false) {
    return {std::move(text), 1, 30, cut, Within::TextBlock};
}
Shown title(std::string text, bool cut = false) {
    return {std::move(text), 1, 64, cut, Within::TextBlock, kTitleOverhang};
}

// The name in the account menu: 17 px on 28 px lines, one.
Shown account_name(std::string text, bool cut = false) {
    return {std::move(text), 1, 28, cut, Within::AccountMenu};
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
         {version("VERSION 1.2"), title("SURVIVAL")}},
        {"ready-long-version-and-title",
         [] { return home(gs::Ready{}); },
         installed(long_version, "Vorn Survival: Community Edition"),
         {version("VERSION " + long_version), title("SURVIVAL: COMMUNITY EDITION"),
          status("Version " + long_version)}},
        {"ready-longest-version-and-title",
         [] { return home(gs::Ready{}); },
         installed(path, "Vorn " + std::string(3000, 'X')),
         {version("VERSION " + path, true), title(std::string(3000, 'X'), true),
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
         {account_name("STRASSE_OF_THE_FAR_NORTHERN_MARCHES")}},
        {"account-menu-longest-name",
         [&] { return home(gs::Failed{huge}, huge_name); },
         with_account_menu,
         {account_name(std::string(3000, 'W'), true)}},
    };
    for (const FitCase& c : cases) expect_case_fits(c);
}

std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// A letter with 16 accents stacked above it and 16 below.
std::string stacked(const std::string& letter) {
    return letter + repeated("\u0301", 16) + repeated("\u0316", 16);
}

struct Script {
    const char* name;
    std::string text;
};

// Texts a server, a release or a person could send, in every script and shape, each too long
// for any place but the last.
const std::vector<Script>& scripts() {
    static const std::vector<Script> all{
        {"arabic",
         repeated("تعذر على الخادم قبول هذا الطلب لأن شيئًا ما في الحساب ليس كما ينبغي؛ حاول مرة "
                  "أخرى بعد قليل أو اسأل الاستوديو. ",
                  6)},
        {"hebrew",
         repeated("השרת לא יכול לקבל את הבקשה הזאת כי משהו בחשבון אינו כשורה; נסו שוב בעוד זמן מה "
                  "או פנו לאולפן. ",
                  6)},
        {"rtl-ltr-mix",
         repeated("השרת החזיר שגיאה 503 (Service Unavailable) עבור vorn-core 1.2.3, الخادم مشغول; ",
                  8)},
        {"joined-emoji",
         repeated(
             "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466\U0001F469\U0001F3FD\u200D"
             "\U0001F4BB\U0001F9D1\U0001F3FF\u200D\U0001F680\U0001F3F3\uFE0F\u200D\U0001F308",
             60)},
        {"flags",
         repeated("\U0001F1EF\U0001F1F5\U0001F1E9\U0001F1EA\U0001F1E7\U0001F1F7\U0001F1FA\U0001F1E6"
                  "\U0001F1EE\U0001F1F3\U0001F1EC\U0001F1ED",
                  40)},
        {"stacked-marks", repeated(stacked("Z") + stacked("a") + stacked("l") + " ", 100)},
        {"cjk",
         repeated("服务器暂时无法处理此请求，请稍后再试。サーバーは現在この要求を処理できません。"
                  "서버가 요청을 처리할 수 없습니다. ",
                  10)},
        {"thai", repeated("เซิร์ฟเวอร์ไม่สามารถดำเนินการตามคำขอนี้ได้ในขณะนี้โปรดลองอีกครั้งในภายหลัง", 10)},
        {"long-word", repeated("Donaudampfschifffahrtsgesellschaftskapitänsmützenabzeichen", 30)},
        {"tabs", repeated("Code:\t503\tService\tUnavailable\t\t", 40)},
        {"newlines",
         "The update could not be checked.\n\nThe server said:\n"
         "  line A: the editions list is being rebuilt\n  line B: try again later\n"
         "\tline C after a tab\nline D\nline E\nline F\nline G\nline H\nline I"},
        {"leading-blank-lines",
         "\n\n\n\n\n\n\n" +
             repeated("The server is down for maintenance until 18:00 UTC; your game is safe. ",
                      8)},
        {"only-spaces", std::string(3000, ' ')},
    };
    return all;
}

// A place that cuts a text to a number of lines: the screen and state that show `text` there,
// and what it shows of it (none when nothing).
struct CutPlace {
    std::string name;
    std::function<launcher::Screen(const std::string&)> screen;
    std::function<void(launcher::Launcher&, const std::string&)> setup;
    std::function<std::optional<Shown>(const std::string&, bool cut)> shown;
};

std::ostream& operator<<(std::ostream& os, const CutPlace& p) {
    return os << p.name;
}

std::vector<CutPlace> cut_places() {
    const auto door = [](AccountMode mode) {
        return [mode](const std::string& text) {
            return launcher::Screen(screen::Door{text, false, mode});
        };
    };
    const auto ready = [](const std::string&) { return home(gs::Ready{}); };
    const auto error_row = [](const std::string& text, bool cut) {
        return std::optional(error(text, cut));
    };
    return {
        {"sign-in", door(AccountMode::SignIn), {}, error_row},
        {"create-account", door(AccountMode::CreateAccount), {}, error_row},
        {"forgot-password", door(AccountMode::Recover), {}, error_row},
        {"failed",
         [](const std::string& text) { return home(gs::Failed{text}); },
         {},
         [](const std::string& text, bool cut) { return std::optional(status(text, cut)); }},
        {"recovery-code",
         [](const std::string& text) {
             return launcher::Screen(
                 screen::RecoveryCode{text, std::make_shared<const launcher::Session>()});
         },
         {},
         [](const std::string& text, bool cut) {
             return std::optional(Shown{text, 4, 26 * 1.618034f, cut, Within::Card});
         }},
        {"edition-title", ready,
         [](launcher::Launcher& l, const std::string& text) { installed("1.2", text)(l); },
         [](const std::string& text, bool cut) -> std::optional<Shown> {
             const auto heading = edition_heading({{"main", text, true}}, std::string("main"));
             if (!heading) return std::nullopt;
             return title(*heading, cut);
         }},
        {"version-line", ready,
         [](launcher::Launcher& l, const std::string& text) { installed(text)(l); },
         [](const std::string& text, bool cut) {
             return std::optional(version("VERSION " + text, cut));
         }},
        {"account-menu", [](const std::string& text) { return home(gs::Ready{}, text); },
         [](launcher::Launcher& l, const std::string&) {
             installed("1.2")(l);
             l.account_menu_open = true;
         },
         [](const std::string& text, bool cut) {
             return std::optional(account_name(upper_case(text), cut));
         }},
    };
}

class CutTexts : public ::testing::TestWithParam<CutPlace> {};

// Every script cut wherever a text is cut, at 1x and 2x: inside the window and clear of the
// rest, at most the place's lines, cut between grapheme clusters after something visible, and
// every pixel it paints inside its box. Only blank space shows nothing and is not cut.
TEST_P(CutTexts, StayInsideTheirBoxesInEveryScript) {
    const CutPlace& place = GetParam();
    for (const Script& script : scripts()) {
        for (const float scale : {1.f, 2.f}) {
            const std::string& text = script.text;
            std::vector<Shown> shown;
            if (auto s = place.shown(text, has_visible(text))) shown.push_back(*s);
            expect_case_fits(
                {"cut-" + place.name + "-" + script.name + "-" + std::to_string(int(scale)) + "x",
                 [&] { return place.screen(text); },
                 [&](launcher::Launcher& l) {
                     if (place.setup) place.setup(l, text);
                 },
                 shown,
                 {},
                 scale},
                true);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, CutTexts, ::testing::ValuesIn(cut_places()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace vorn::views
