// The application: owns the Qt application and event loop, the entities, the windows, the
// asset source, the text system, the executors and the clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kit/action.h"
#include "kit/clipboard.h"
#include "kit/entity.h"
#include "kit/executor.h"
#include "kit/focus.h"
#include "kit/image.h"
#include "kit/keymap.h"
#include "kit/result.h"
#include "kit/subscription.h"

class QGuiApplication;

namespace kit {

class AnyView;
class DecodedAhead;
class TextSystem;
class Window;
struct WindowOptions;
using WindowId = std::uint64_t;

// Bytes of a named asset, or nothing. The bytes must stay valid while the app runs.
using AssetSource = std::function<std::optional<std::span<const std::uint8_t>>(std::string_view path)>;

class App {
public:
    explicit App(AssetSource assets = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs the event loop; on_launch is called once the loop runs. Returns when asked to quit.
    int run(std::function<void(App&)> on_launch);
    // The one request that ends the event loop.
    void quit();
    bool quit_requested() const { return quit_requested_; }
    // Brings the app's windows to the front (the platform may ignore it).
    void activate();

    // Entities. build(Context<T>&) returns the new state; the entity exists (and has its handles)
    // while build runs.
    template <class T, class F>
    Entity<T> new_entity(F&& build);

    // Windows. build_root makes the root view once the platform window exists, before the first
    // frame.
    Result<Window*> open_window(const WindowOptions& options, std::function<AnyView(Window&, App&)> build_root);
    Window* window(WindowId id) const;
    const std::vector<std::unique_ptr<Window>>& windows() const { return windows_; }
    // Called after a window has closed.
    Subscription on_window_closed(std::function<bool(App&)> observer);

    // Assets and text.
    std::optional<std::span<const std::uint8_t>> asset(std::string_view path) const;
    TextSystem& text_system() { return *text_system_; }
    // Registers fonts from memory in one call, all or none. The bytes are used in place and
    // must outlive the app (built-in data).
    Result<void> register_fonts(std::span<const std::span<const std::uint8_t>> fonts);

    // Images decoded ahead (decoded_ahead.cpp). Starts decoding `image` as a window on the
    // primary display draws it in a box of `box` logical pixels, on a thread of its own, so
    // that the frame that first draws it so takes the result (waiting for it if need be)
    // instead of decoding it then. Main thread only.
    void decode_ahead(std::shared_ptr<const Image> image, Size box, ObjectFit fit);
    // That result for exactly `source` at `size`, once; any other one for `image` is dropped.
    std::optional<QImage> take_decoded_ahead(const Image& image, QRect source, QSize size);
    // How many results were taken so: what started ahead and was drawn.
    int decoded_ahead_taken() const { return decoded_ahead_taken_; }

    // Actions and keys (action.cpp). Bindings added later win over earlier ones of equal rank.
    void bind_keys(std::vector<KeyBinding> bindings) { keymap_.add(std::move(bindings)); }
    const Keymap& keymap() const { return keymap_; }
    // A registered action by name, built from any JSON value; none for an unknown name.
    std::optional<AnyAction> build_action(std::string_view name, const nlohmann::json& value) const;
    // An app-wide listener for every dispatch of an action type, in both phases.
    void on_action(std::type_index type, GlobalActionListener listener);
    // f(const A&, App&) after the elements on the focus path had their turn (bubble phase).
    template <ActionType A, class F>
    void on_action(F f);
    const std::vector<GlobalActionListener>* action_listeners(std::type_index type) const;
    // During a dispatch: stop it here, or let it go on.
    void stop_propagation() { propagate_ = false; }
    void propagate() { propagate_ = true; }
    bool propagating() const { return propagate_; }

    FocusHandle focus_handle() const { return FocusHandle::create(); }

    // Clipboard (clipboard.cpp): its text entries, none when it holds no text; a write
    // replaces it with one plain text entry.
    std::optional<ClipboardItem> read_from_clipboard() const;
    void write_to_clipboard(const ClipboardItem& item);

    // Executors.
    BackgroundExecutor& background_executor() { return *background_; }
    const ForegroundExecutor& foreground_executor() const { return foreground_; }
    // Runs job on a background thread, then done(result, App&) on the main thread; done is
    // skipped once the task is dropped.
    template <class Job, class Done>
    Task spawn_pair(Job job, Done done);
    Task after(Duration delay, std::function<void(App&)> fn);
    Task every(Duration interval, std::function<bool(App&)> fn);

    // The clock animations, frames and timers read; tests replace it.
    Instant now() const { return clock_ ? clock_() : Clock::now(); }
    void set_clock(std::function<Instant()> clock) { clock_ = std::move(clock); }

    // Plumbing used by entities and windows.
    EntityId next_entity_id() { return ++last_entity_id_; }
    void note_entity_access(EntityId id);
    void notify(EntityId id);
    Subscription observe_entity(EntityId id, std::function<bool(App&)> observer);
    void begin_update() { ++update_depth_; }
    void end_update();
    void set_drawing_window(Window* w) { drawing_window_ = w; }
    void close_window(WindowId id);

private:
    void flush_effects();

    std::unique_ptr<QGuiApplication> qt_app_;
    AssetSource assets_;
    std::unique_ptr<TextSystem> text_system_;
    std::shared_ptr<ForegroundExecutor::Dispatcher> dispatcher_;
    ForegroundExecutor foreground_;
    std::unique_ptr<BackgroundExecutor> background_;
    std::unique_ptr<DecodedAhead> decoded_ahead_;
    int decoded_ahead_taken_ = 0;
    std::function<Instant()> clock_;
    std::vector<std::unique_ptr<Window>> windows_;
    ObserverList<App&> window_closed_;
    std::unordered_map<EntityId, ObserverList<App&>> entity_observers_;
    std::vector<EntityId> pending_notifications_;
    EntityId last_entity_id_ = 0;
    WindowId last_window_id_ = 0;
    int update_depth_ = 0;
    bool flushing_ = false;
    bool quit_requested_ = false;
    // Why no window can open: no display was reachable when Qt started.
    std::optional<std::string> display_error_;
    Window* drawing_window_ = nullptr;
    Keymap keymap_;
    std::unordered_map<std::type_index, std::vector<GlobalActionListener>> action_listeners_;
    bool propagate_ = true;
};

template <ActionType A, class F>
void App::on_action(F f) {
    on_action(typeid(A), [f = std::move(f)](const Action& a, DispatchPhase phase, App& app) {
        if (phase != DispatchPhase::Bubble) return;
        app.stop_propagation();
        f(static_cast<const A&>(a), app);
    });
}

template <class T, class F>
Entity<T> App::new_entity(F&& build) {
    auto cell = std::make_shared<EntityCell<T>>(next_entity_id(), *this);
    Entity<T> entity(cell);
    begin_update();
    cell->leased = true;
    {
        Context<T> cx(*this, entity);
        cell->value.emplace(build(cx));
    }
    cell->leased = false;
    end_update();
    return entity;
}

template <class Job, class Done>
Task App::spawn_pair(Job job, Done done) {
    using R = std::invoke_result_t<Job&>;
    auto state = std::make_shared<TaskState>();
    auto fg = foreground_;
    background_->post([state, fg, job = std::move(job), done = std::move(done), this]() mutable {
        if (state->cancelled) return;
        auto result = std::make_shared<R>(job());
        fg.post([state, result, done, this]() mutable {
            if (state->cancelled) return;
            done(std::move(*result), *this);
        });
    });
    return Task(state);
}

}  // namespace kit
