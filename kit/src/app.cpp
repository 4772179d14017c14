// The application object: Qt start-up, the event loop, entity notifications and windows.
#include "kit/app.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTimer>

#include "decoded_ahead.h"
#include "dispatcher.h"
#include "kit/text_system.h"
#include "kit/view.h"
#include "kit/window.h"
#include "qt_start.h"
#include "window_impl.h"

namespace kit {
namespace {

int g_argc = 1;
char g_arg0[] = "kit";
char* g_argv[] = {g_arg0, nullptr};

}  // namespace

App::App(AssetSource assets)
    : assets_(std::move(assets)),
      dispatcher_(std::make_shared<ForegroundExecutor::Dispatcher>()),
      foreground_(dispatcher_),
      background_(std::make_unique<BackgroundExecutor>()),
      decoded_ahead_(std::make_unique<DecodedAhead>()) {
    if (!QGuiApplication::instance()) {
        // Without a reachable display Qt would abort in its constructor; it starts offscreen
        // instead, so that opening a window fails as a value.
        QtStart start = start_qt(g_argc, g_argv);
        qt_app_ = std::move(start.app);
        display_error_ = std::move(start.display_error);
    }
    dispatcher_->receiver = new QObject();
    dispatcher_->clock = [this] { return now(); };
    text_system_ = std::make_unique<TextSystem>();
}

App::~App() {
    decoded_ahead_.reset();
    windows_.clear();
    {
        std::lock_guard lock(dispatcher_->mutex);
        delete dispatcher_->receiver;
        dispatcher_->receiver = nullptr;
        dispatcher_->clock = nullptr;
    }
    background_.reset();
    text_system_.reset();
    qt_app_.reset();
}

int App::run(std::function<void(App&)> on_launch) {
    QTimer::singleShot(0, dispatcher_->receiver, [this, on_launch = std::move(on_launch)] {
        if (!quit_requested_) on_launch(*this);
    });
    if (quit_requested_) return 0;
    return QGuiApplication::exec();
}

void App::quit() {
    quit_requested_ = true;
    QCoreApplication::exit(0);
}

void App::activate() {
    for (auto& w : windows_) w->impl().request_activate();
}

Result<Window*> App::open_window(const WindowOptions& options, std::function<AnyView(Window&, App&)> build_root) {
    if (display_error_) return Error{*display_error_};
    auto window = std::make_unique<Window>(*this, ++last_window_id_, options);
    Window* w = window.get();
    windows_.push_back(std::move(window));
    AnyView root = build_root(*w, *this);
    w->set_root([root](Window& win, App& app) { return root.render(win, app); });
    w->impl().show(options);
    return w;
}

Window* App::window(WindowId id) const {
    for (const auto& w : windows_)
        if (w->id() == id) return w.get();
    return nullptr;
}

Subscription App::on_window_closed(std::function<bool(App&)> observer) { return window_closed_.add(std::move(observer)); }

void App::close_window(WindowId id) {
    auto it = std::find_if(windows_.begin(), windows_.end(), [id](const auto& w) { return w->id() == id; });
    if (it == windows_.end()) return;
    std::shared_ptr<Window> closing(std::move(*it));
    windows_.erase(it);
    closing->impl().hide();
    // The window may be closing from inside its own event handling: free it on the loop.
    foreground_.post([closing] {});
    window_closed_.notify(*this);
}

std::optional<std::span<const std::uint8_t>> App::asset(std::string_view path) const {
    if (!assets_) return std::nullopt;
    return assets_(path);
}

Result<void> App::register_fonts(std::span<const std::span<const std::uint8_t>> fonts) {
    return text_system_->register_fonts(fonts);
}

Task App::after(Duration delay, std::function<void(App&)> fn) {
    return foreground_.after(delay, [this, fn = std::move(fn)] { fn(*this); });
}

Task App::every(Duration interval, std::function<bool(App&)> fn) {
    return foreground_.every(interval, [this, fn = std::move(fn)] { return fn(*this); });
}

void App::note_entity_access(EntityId id) {
    if (drawing_window_) drawing_window_->note_entity_access(id);
}

void App::notify(EntityId id) {
    for (auto& w : windows_)
        if (w->shows_entity(id)) w->refresh();
    pending_notifications_.push_back(id);
    if (update_depth_ == 0) flush_effects();
}

Subscription App::observe_entity(EntityId id, std::function<bool(App&)> observer) {
    return entity_observers_[id].add(std::move(observer));
}

void App::end_update() {
    if (--update_depth_ == 0) flush_effects();
}

void App::flush_effects() {
    if (flushing_) return;
    flushing_ = true;
    while (!pending_notifications_.empty()) {
        const EntityId id = pending_notifications_.front();
        pending_notifications_.erase(pending_notifications_.begin());
        auto it = entity_observers_.find(id);
        if (it == entity_observers_.end()) continue;
        ObserverList<App&> observers = it->second;  // shares the list; safe if the map changes
        observers.notify(*this);
        if (observers.empty()) entity_observers_.erase(id);
    }
    flushing_ = false;
}

}  // namespace kit
