// What the window manager offers is asked of the X server once, not at every frame, and asked
// again when the window manager changes its hints on the root window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "x_session.h"

namespace {

using namespace kit::x11_testing;

// Sets the root window's _NET_SUPPORTED, as a window manager does, to these hints.
void set_supported(const std::vector<const char*>& names) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const auto intern = [c](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return atom;
    };
    std::vector<xcb_atom_t> atoms;
    for (const char* name : names) atoms.push_back(intern(name));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                        intern("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()), atoms.data());
    // A round trip: the change is made before the connection closes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

TEST(RealXWindowManager, OfferIsKeptUntilTheWindowManagerChangesIt) {
    if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
    XSession x;
    const std::string why = x.start();
    ASSERT_TRUE(why.empty()) << why;
    // A window manager that does not offer the window menu.
    set_supported({"_NET_WM_NAME", "_NET_ACTIVE_WINDOW"});

    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const pid_t probe = spawn({KIT_X11_WM_PROBE}, out[1]);
    close(out[1]);
    ASSERT_GT(probe, 0);
    Lines lines(out[0]);
    EXPECT_TRUE(eventually([&] { return lines.saw("menu 0"); })) << lines.text();
    EXPECT_TRUE(eventually([&] { return lines.saw("requests 0"); }))
        << "asking for the window controls talks to the X server: " << lines.text();

    set_supported({"_NET_WM_NAME", "_GTK_SHOW_WINDOW_MENU", "_NET_ACTIVE_WINDOW"});
    EXPECT_TRUE(eventually([&] { return lines.saw("menu 1"); })) << lines.text();
    set_supported({"_NET_WM_NAME"});
    EXPECT_TRUE(eventually([&] { return lines.saw("menu 0"); })) << lines.text();
    stop(probe);
}

}  // namespace
