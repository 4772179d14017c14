// Talks to an X11 server and window manager directly: the window's class, its window menu as
// GTK's client-side decorations ask for it, whether the window manager offers that menu (kept
// until it changes), and whether a request to map the window was lost.
#include "x11_window.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#ifdef KIT_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace kit {

#ifdef KIT_HAVE_XCB
namespace {

xcb_connection_t* x11_connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return atom;
}

xcb_window_t root_of(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const xcb_window_t root = g ? g->root : xcb_window_t{XCB_WINDOW_NONE};
    std::free(g);
    return root;
}

// Whether the window manager lists `wanted` among its _NET_SUPPORTED hints.
bool supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t net_supported, xcb_atom_t wanted) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, net_supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (r && r->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        const int n = xcb_get_property_value_length(r) / 4;
        for (int i = 0; i < n && !found; ++i) found = atoms[i] == wanted;
    }
    std::free(r);
    return found;
}

// What the window manager offers, asked once per connection and again only after the root
// window's hints change: asking takes round trips to the X server, and a frame asks every
// time it is drawn. Main thread only.
struct WindowManager final : QAbstractNativeEventFilter {
    const QCoreApplication* app = nullptr;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t net_supported = XCB_ATOM_NONE, wm_check = XCB_ATOM_NONE, menu = XCB_ATOM_NONE;
    std::optional<bool> menu_supported;
    ObserverList<> changed;

    // Learns the root window and the atoms once for `c`, and has the X server report the
    // root's property changes to this client.
    bool attach(xcb_connection_t* c, const QWindow& window) {
        if (c == connection && qGuiApp == app) return root != XCB_WINDOW_NONE;
        app = qGuiApp;
        connection = c;
        menu_supported.reset();
        root = root_of(c, static_cast<xcb_window_t>(window.winId()));
        if (root == XCB_WINDOW_NONE) return false;
        net_supported = intern(c, "_NET_SUPPORTED");
        wm_check = intern(c, "_NET_SUPPORTING_WM_CHECK");
        menu = intern(c, "_GTK_SHOW_WINDOW_MENU");
        // Event masks are per client: add to what this connection already listens to.
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
        const std::uint32_t mask = (a ? a->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(a);
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        qGuiApp->installNativeEventFilter(this);
        return true;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* p = static_cast<const xcb_property_notify_event_t*>(message);
        if (p->window != root || (p->atom != net_supported && p->atom != wm_check)) return false;
        menu_supported.reset();
        changed.notify();
        return false;
    }
};

WindowManager& window_manager() {
    static WindowManager wm;
    return wm;
}

}  // namespace

bool x11_window_menu_supported(const QWindow& window) {
    xcb_connection_t* c = x11_connection();
    if (!c || !window.handle()) return false;
    WindowManager& wm = window_manager();
    if (!wm.attach(c, window)) return false;
    if (!wm.menu_supported) wm.menu_supported = supported(c, wm.root, wm.net_supported, wm.menu);
    return *wm.menu_supported;
}

Subscription x11_watch_window_manager(std::function<void()> changed) {
    return window_manager().changed.add([changed = std::move(changed)] {
        changed();
        return true;
    });
}

void x11_show_window_menu(QWindow& window, Point position) {
    xcb_connection_t* c = x11_connection();
    if (!c || !window.handle()) return;
    if (!x11_window_menu_supported(window)) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const WindowManager& wm = window_manager();
    const QPoint at =
        window.mapToGlobal(QPointF(position.x, position.y)).toPoint() * window.devicePixelRatio();
    // The window manager grabs the pointer for its menu: let go of the press's implicit grab.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = id;
    e.type = wm.menu;
    e.data.data32[0] = 2;  // the X server's virtual core pointer
    e.data.data32[1] = static_cast<std::uint32_t>(at.x());
    e.data.data32[2] = static_cast<std::uint32_t>(at.y());
    xcb_send_event(c, 0, wm.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

X11MapState x11_map_state(const QWindow& window) {
    xcb_connection_t* c = x11_connection();
    if (!c || !window.handle()) return X11MapState::NotX11;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t wm_state = intern(c, "WM_STATE");
    const xcb_get_window_attributes_cookie_t attributes = xcb_get_window_attributes(c, id);
    const xcb_get_property_cookie_t state = xcb_get_property(c, 0, id, wm_state, wm_state, 0, 2);
    const xcb_query_tree_cookie_t tree = xcb_query_tree(c, id);
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, attributes, nullptr);
    xcb_get_property_reply_t* s = xcb_get_property_reply(c, state, nullptr);
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, tree, nullptr);
    // No answer (the window is gone) leaves nothing to ask again.
    const bool lost = a && s && t && a->map_state == XCB_MAP_STATE_UNMAPPED &&
                      s->type == XCB_ATOM_NONE && t->parent == t->root;
    std::free(a);
    std::free(s);
    std::free(t);
    return lost ? X11MapState::Lost : X11MapState::Taken;
}

void x11_map_again(QWindow& window) {
    xcb_connection_t* c = x11_connection();
    if (!c || !window.handle()) return;
    xcb_map_window(c, static_cast<xcb_window_t>(window.winId()));
    xcb_flush(c);
}

void x11_set_window_class(QWindow& window, std::string_view app_id) {
    xcb_connection_t* c = x11_connection();
    if (!c || !window.handle() || app_id.empty()) return;
    // Two strings, each ending in a zero byte.
    std::string value;
    value.append(app_id).push_back('\0');
    value.append(app_id).push_back('\0');
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(value.size()), value.data());
    xcb_flush(c);
}

#else

bool x11_window_menu_supported(const QWindow&) {
    return false;
}
Subscription x11_watch_window_manager(std::function<void()>) { return {}; }
void x11_show_window_menu(QWindow&, Point) {}
X11MapState x11_map_state(const QWindow&) {
    return X11MapState::NotX11;
}
void x11_map_again(QWindow&) {}
void x11_set_window_class(QWindow&, std::string_view) {}

#endif

}  // namespace kit
