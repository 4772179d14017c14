// A window shown while the window manager is still starting, as a program started with the
// desktop session meets it: openbox and the kit's probe start together on a fresh Xvfb, round
// after round, and the probe's window must show every time. A starting openbox can drop the
// request to map the window; the kit then asks again, a few times, and never once a window
// manager has taken the window: a stand-in window manager answers the requests as each case
// asks, and counts them.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "x_session.h"

namespace {

using namespace kit::x11_testing;

// Xvfb on a display it picks itself; empty when it cannot start.
struct Xvfb {
    pid_t pid = -1;
    std::string display;

    Xvfb() {
        int line[2];
        if (pipe2(line, O_CLOEXEC) != 0) return;
        // -noreset: a client that comes and goes first (xdotool) would otherwise reset the server
        // under the probe's connection.
        pid = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                    line[1]);
        close(line[1]);
        // Until the display's number is written, or Xvfb has ended without writing it.
        char c;
        while (read(line[0], &c, 1) == 1 && c != '\n') display += c;
        close(line[0]);
    }
    ~Xvfb() { stop(pid); }
};

// What a failure needs explained: is the probe alive, does its window exist, mapped or not, and
// did a window manager take it.
std::string where_is_the_window(pid_t probe) {
    if (waitpid(probe, nullptr, WNOHANG) == probe) return "the probe has ended";
    const std::string id = trim(run({"xdotool", "search", "--name", "^kit-probe$"}).out);
    if (id.empty()) return "the probe runs, without its window";
    return trim(run({"sh", "-c", "xwininfo -id \"$0\" | grep 'Map State'; xprop -id \"$0\" WM_STATE", id}).out);
}

TEST(X11MapRace, AWindowShownWhileTheWindowManagerStartsIsShown) {
    if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(installed("openbox")) << "openbox is not installed";
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    for (int round = 1; round <= 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Xvfb x;
        ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", (":" + x.display).c_str(), 1);
        const pid_t wm = spawn({"openbox", "--sm-disable"});
        const pid_t probe = spawn({KIT_X11_PROBE});
        const bool shown = eventually([] { return !find_window("^kit-probe$").empty(); });
        const std::string state = shown ? "" : where_is_the_window(probe);
        stop(probe);
        stop(wm);
        ASSERT_TRUE(shown) << "the window did not show: " << state;
    }
}

// The test as the window manager, on a display with no other: the X server hands it every
// request of the probe (`pid`) to map its window, and it answers each as told.
class StandIn {
public:
    enum class Answer {
        Drop,             // nothing, as a window manager that is starting may do
        Map,              // shows the window
        MapThenMinimise,  // shows it, and once it shows, minimises it
        OtherDesktop,     // takes it to a desktop not shown: WM_STATE, no map
        Frame,            // puts it in a frame of its own, not shown yet
    };

    explicit StandIn(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(c_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const std::uint32_t mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* e = xcb_request_check(
            c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &mask));
        ok_ = e == nullptr;
        std::free(e);
        wm_state_ = intern("WM_STATE");
        pid_atom_ = intern("_NET_WM_PID");
    }
    ~StandIn() { xcb_disconnect(c_); }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool ok() const { return ok_; }
    // From now on the probe `pid`'s first `dropped` requests go unanswered, the next as `then`.
    void expect(pid_t pid, int dropped, Answer then) {
        pid_ = pid;
        dropped_ = dropped;
        answer_ = then;
        requests_ = 0;
        minimise_ = false;
    }
    // Handles what the X server has sent so far.
    void pump() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            handle(*e);
            std::free(e);
        }
        xcb_flush(c_);
    }
    int requests() const { return requests_; }

private:
    static constexpr std::uint32_t normal = 1, iconic = 3;

    xcb_atom_t intern(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return atom;
    }
    pid_t pid_of(xcb_window_t w) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, pid_atom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (r && r->format == 32 && xcb_get_property_value_length(r) == 4)
            pid = pid_t(*static_cast<const std::uint32_t*>(xcb_get_property_value(r)));
        std::free(r);
        return pid;
    }
    void set_state(xcb_window_t w, std::uint32_t state) {
        const std::uint32_t value[2] = {state, XCB_WINDOW_NONE};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, wm_state_, wm_state_, 32, 2, value);
    }
    void handle(const xcb_generic_event_t& e) {
        switch (e.response_type & 0x7f) {
            case XCB_MAP_REQUEST: {
                const auto& r = reinterpret_cast<const xcb_map_request_event_t&>(e);
                if (pid_of(r.window) != pid_) return;
                if (++requests_ <= dropped_) return;
                answer(r.window);
                return;
            }
            case XCB_MAP_NOTIFY: {
                const auto& n = reinterpret_cast<const xcb_map_notify_event_t&>(e);
                if (!minimise_ || pid_of(n.window) != pid_) return;
                minimise_ = false;
                // The state first: at no moment is the window unmapped without it.
                set_state(n.window, iconic);
                xcb_unmap_window(c_, n.window);
                return;
            }
            default:
                return;
        }
    }
    void answer(xcb_window_t w) {
        switch (answer_) {
            case Answer::Drop:
                return;
            case Answer::Map:
            case Answer::MapThenMinimise:
                set_state(w, normal);
                xcb_map_window(c_, w);
                minimise_ = answer_ == Answer::MapThenMinimise;
                return;
            case Answer::OtherDesktop:
                set_state(w, normal);
                return;
            case Answer::Frame: {
                // Its requests to map the window come here too.
                const xcb_window_t frame = xcb_generate_id(c_);
                const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
                xcb_create_window(c_, XCB_COPY_FROM_PARENT, frame, root_, 0, 0, 400, 300, 0,
                                  XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                  XCB_CW_EVENT_MASK, &mask);
                xcb_reparent_window(c_, w, frame, 0, 0);
                return;
            }
        }
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t wm_state_ = XCB_ATOM_NONE, pid_atom_ = XCB_ATOM_NONE;
    bool ok_ = false;
    pid_t pid_ = -1;
    int dropped_ = 0;
    Answer answer_ = Answer::Drop;
    int requests_ = 0;
    bool minimise_ = false;
};

TEST(X11MapWatch, AskedAgainAFewTimesAndNeverOnceAWindowManagerTookTheWindow) {
    if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + x.display).c_str(), 1);
    StandIn wm(":" + x.display);
    ASSERT_TRUE(wm.ok()) << "another window manager runs";

    using Answer = StandIn::Answer;
    struct Case {
        const char* what;
        int dropped;
        Answer then;
        int requests;  // the first one included
        // The probe's seconds to watch for: the kit looks each second, before the probe's tick,
        // so a request too many has come by then.
        int ticks;
    };
    const Case cases[] = {
        {"every request dropped", INT_MAX, Answer::Drop, 1 + 5, 8},
        {"taken at the third request", 2, Answer::Map, 3, 6},
        {"minimised as soon as it showed", 0, Answer::MapThenMinimise, 1, 3},
        {"taken to another desktop", 0, Answer::OtherDesktop, 1, 3},
        {"put in a frame, not shown yet", 0, Answer::Frame, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        const pid_t probe = spawn({KIT_X11_PROBE, "--ticks"}, out[1]);
        close(out[1]);
        ASSERT_GT(probe, 0);
        Lines lines(out[0]);
        wm.expect(probe, c.dropped, c.then);
        int ticks = 0;
        const bool watched = eventually([&] {
            wm.pump();
            while (lines.saw("tick")) ++ticks;
            return ticks >= c.ticks;
        });
        wm.pump();
        const int requests = wm.requests();
        stop(probe);
        ASSERT_TRUE(watched) << "the probe did not tick: " << lines.text();
        EXPECT_EQ(requests, c.requests);
    }
}

}  // namespace
