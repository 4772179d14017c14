// vorn-demo-drive PICTURES PLAYED_LOG GAME_FOLDER
//
// The demo's main job through the launcher's window on $DISPLAY, driven and read the way the
// journey test does it: sign in as the demo account, INSTALL, wait for READY, PLAY, and check
// that the stand-in game recorded its start in GAME_FOLDER with the device token (in
// PLAYED_LOG). Prints each step as it passes with its picture (saved in PICTURES); on the first
// step that fails, says what did not show and where its last picture is, and exits 1.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "driver.h"
#include "played.h"
#include "screen.h"

namespace {

using namespace vorn::journey;
namespace x = kit::x11_testing;
using namespace std::chrono_literals;

// The demo account's name and password, typed in that order with Tab between them and Return
// after, so the sign-in step relies on the form's first field holding the keyboard focus when the
// form shows.
constexpr const char* username = "demo";
constexpr const char* password = "vorn demo password";
// An install of the demo's few hundred MiB on a slow, busy machine.
constexpr std::chrono::milliseconds install_patience = 15min;

// Each predicate reads one shot. offered and ready differ only in whether the status line has a
// right-hand label, so INSTALL and READY are told apart while the main button is primary in both.
bool home(const QImage& w) {
    return classify(w) == Seen::Home;
}
bool offered(const QImage& w) {
    return home(w) && main_button_primary(w) && !status_has_right_label(w);
}
bool ready(const QImage& w) {
    return home(w) && main_button_primary(w) && status_has_right_label(w);
}
// A refused sign-in stays on the sign-in screen but puts red into the card. Step 3 waits for home
// or this, so a refused sign-in ends that wait at once instead of after the whole patience.
bool refused(const QImage& w) {
    return classify(w) == Seen::Door && red_pixels(w, card) > 30;
}

// Walks the launcher through its steps in a fixed order, each one waiting on the shared
// WindowDriver. The first failure returns 1 from run, and no later step runs.
class Demo {
public:
    // Scratch shots go to a hidden folder inside PICTURES, so only named pictures sit at its top.
    Demo(fs::path pictures, fs::path played, fs::path game)
        : window_(pictures, pictures / ".scratch"),
          played_(std::move(played)),
          game_(std::move(game)) {}

    int run() {
        step("the launcher's window");
        // find also records the window's id, which every later shot and click depends on, so it
        // must come first.
        if (!window_.find()) return failed("the launcher's window did not show");
        if (!window_.first_frame("1-start")) return failed("the window stayed empty", "1-start");
        // activate returns only once the background moves, so the keys typed next go to a launcher
        // that has taken in the focus.
        if (!window_.activate()) return failed("the launcher did not take the focus");
        passed("1-start");

        step("the sign-in form");
        if (!window_.await("2-sign-in", [](const QImage& w) { return classify(w) == Seen::Door; }))
            return failed("the sign-in form did not show", "2-sign-in");
        passed("2-sign-in");

        step(std::string("the home screen after signing in as ") + username);
        window_.type(username);
        window_.key("Tab");
        window_.type(password);
        window_.key("Return");
        const auto after =
            window_.await("3-signed-in", [](const QImage& w) { return home(w) || refused(w); });
        if (!after) return failed("the home screen did not show", "3-signed-in");
        // A refused sign-in also ends the wait, so after holds a shot either way; the check here
        // gives the refused case its own message.
        if (!home(*after))
            return failed("the sign-in was refused (its message is in the picture)", "3-signed-in");
        passed("3-signed-in");

        step("the update check to offer INSTALL");
        if (!window_.await("4-install", offered))
            return failed("INSTALL was not offered", "4-install");
        passed("4-install");

        step("the download started by INSTALL to end in READY", install_patience);
        window_.click(main_button.center().x(), main_button.center().y());
        // progress makes the callback save and report 5-installing only once, on the first shot
        // whose button is no longer primary and whose progress fill is at least 10. If the
        // download ends before such a shot, step 5 is never reported, yet READY still passes.
        bool progress = false;
        const auto done = window_.await("6-ready", ready, install_patience, [&](const QImage& w) {
            if (!progress && !main_button_primary(w) && progress_fill(w) >= 10) {
                progress = true;
                window_.save(w, "5-installing");
                passed("5-installing");
            }
        });
        if (!done) return failed("READY did not show", "6-ready");
        passed("6-ready");

        step("PLAY to end the launcher and start the game");
        // The number of runs logged before the click, so an earlier start in the same log is not
        // taken for this one: with 2 records logged, the check waits for a third.
        const std::size_t before = read_played(played_).size();
        window_.click(main_button.center().x(), main_button.center().y());
        // PLAY must end the launcher, so its window has to disappear before the game's record is
        // looked for.
        if (!x::eventually([] { return x::find_window("^Vorn$").empty(); }))
            return failed("the launcher's window stayed after PLAY");
        Played game;
        // Waits for a new last record with a non-empty device token; game keeps that record for
        // the checks below.
        const bool recorded = x::eventually([&] {
            const auto runs = read_played(played_);
            if (runs.size() <= before || runs.back().device_token.empty()) return false;
            game = runs.back();
            return true;
        });
        if (!recorded) return failed("the game recorded no start in " + played_.string());
        // The comparison is of paths, not of the folders on disk, so GAME_FOLDER must name the
        // folder in the same form the game records it.
        if (fs::path(game.folder) != game_)
            return failed("the game ran in " + game.folder + ", not in " + game_.string());
        // Any recorded value other than set fails here, including another non-empty one.
        if (game.device_token != "set")
            return failed("the game was started without the device token");
        // The result is ignored: the whole-screen picture is taken whether or not the game's
        // window has shown within the wait.
        x::eventually([] { return !x::find_window("^Vorn \\(demo game\\)$").empty(); });
        const fs::path shot = window_.picture("7-game");
        x::run({VORN_X11_SCREENSHOT, shot.string()});
        ::kill(game.pid, SIGTERM);
        // Only the success path prints to stdout with these details; failures go to stderr through
        // failed.
        std::printf(
            "demo:   passed: the game %s ran in %s with the device token, as %s says\n"
            "demo:   picture: %s\n",
            game.version.c_str(), game.folder.c_str(), played_.c_str(), shot.c_str());
        std::fflush(stdout);
        return 0;
    }

private:
    // Announces a wait before it starts, with its limit in whole seconds: install_patience of 15
    // min prints 900 s.
    static void step(const std::string& what, std::chrono::milliseconds timeout = patience) {
        std::printf("demo: waiting for %s (up to %lld s)...\n", what.c_str(),
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
        std::fflush(stdout);
    }
    // Prints only where the named picture is. await saved it already under the same name, or the
    // install callback did.
    void passed(const std::string& picture) {
        std::printf("demo:   passed; picture: %s\n", window_.picture(picture).c_str());
        std::fflush(stdout);
    }
    // The -not-seen name is the one await keeps when its time runs out. Failures given no name,
    // such as the window never found, print no picture. Returns 1 so run can return it as the exit
    // status.
    int failed(const std::string& what, const std::string& picture = {}) {
        std::fprintf(stderr, "demo: FAILED: %s.\n", what.c_str());
        if (!picture.empty())
            std::fprintf(stderr, "demo: the last picture of the window: %s\n",
                         window_.picture(picture + "-not-seen").c_str());
        return 1;
    }

    WindowDriver window_;
    fs::path played_, game_;
};

}  // namespace

// Exits 2 for a wrong argument count, else with run's 0 or 1.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vorn-demo-drive PICTURES PLAYED_LOG GAME_FOLDER\n");
        return 2;
    }
    return Demo(argv[1], argv[2], argv[3]).run();
}
