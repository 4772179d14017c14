// Window operations handed to the platform: move, minimise, the window menu, the character
// palette.
#include <QGuiApplication>
#include <QWindow>

#include "window_impl.h"
#include "x11_window.h"

namespace kit {

QWindow* Window::native_window() const { return impl_->platform.get(); }

WindowControls Window::window_controls() const {
    return {.minimize = minimizable_, .window_menu = x11_window_menu_supported(*impl_->platform)};
}

void Window::start_window_move() { impl_->platform->startSystemMove(); }

void Window::show_window_menu(Point position) { x11_show_window_menu(*impl_->platform, position); }

void Window::minimize_window() { impl_->platform->showMinimized(); }

void Window::show_character_palette() {}

}  // namespace kit
