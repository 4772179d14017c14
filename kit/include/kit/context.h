// The context an entity's code runs in: the app plus the entity itself, for notifying,
// creating entities, observing and starting tasks that come back through a weak handle.
#pragma once

#include <type_traits>
#include <utility>

#include "kit/app.h"
#include "kit/entity.h"
#include "kit/window.h"

namespace kit {

template <class T>
class Context {
public:
    Context(App& app, Entity<T> entity) : app_(&app), entity_(std::move(entity)) {}

    App& app() const { return *app_; }
    operator App&() const { return *app_; }
    const Entity<T>& entity() const { return entity_; }
    WeakEntity<T> weak_entity() const { return entity_.downgrade(); }
    EntityId entity_id() const { return entity_.id(); }

    // A listener for on_click, on_mouse_down, on_action and their kin that runs
    // f(T&, const Event&, Window&, Context<T>&) on this entity through a weak handle, so it
    // keeps nothing alive and does nothing once the entity is gone:
    //   div().id("save").on_click(cx.listener(
    //       [](Form& f, const ClickEvent&, Window& w, Context<Form>& cx) { ... }))
    template <class F>
    auto listener(F f) const {
        return
            [weak = weak_entity(), f = std::move(f)](const auto& event, Window& window, App& app) {
                weak.update(app, [&](T& t, Context<T>& cx) { f(t, event, window, cx); });
            };
    }

    // Asks the windows showing this entity to redraw, and tells its observers.
    void notify() { app_->notify(entity_.id()); }

    FocusHandle focus_handle() const { return FocusHandle::create(); }

    template <class U, class F>
    Entity<U> new_entity(F&& build) { return app_->template new_entity<U>(std::forward<F>(build)); }

    // fn(T&, const Entity<U>&, Context<T>&) after each notify of `other`, while both exist.
    template <class U, class F>
    Subscription observe(const Entity<U>& other, F fn) {
        return app_->observe_entity(other.id(), [weak = weak_entity(), other_weak = other.downgrade(), fn](App& app) {
            auto o = other_weak.upgrade();
            if (!o) return false;
            return weak.update(app, [&](T& t, Context<T>& cx) { fn(t, *o, cx); });
        });
    }

    // job() on a background thread, then done(T&, R, Window&, Context<T>&) on the main thread,
    // only while the entity and the window exist and the task has not been dropped.
    template <class Job, class Done>
    Task spawn_pair(Window& window, Job job, Done done) {
        using R = std::invoke_result_t<Job&>;
        const WindowId wid = window.id();
        return app_->spawn_pair(std::move(job), [weak = weak_entity(), wid, done = std::move(done)](R result, App& app) mutable {
            Window* w = app.window(wid);
            if (!w) return;
            weak.update(app, [&](T& t, Context<T>& cx) { done(t, std::move(result), *w, cx); });
        });
    }

    // fn(T&, Window&, Context<T>&) every interval while the entity and the window exist.
    template <class F>
    Task every(Window& window, Duration interval, F fn) {
        const WindowId wid = window.id();
        return app_->every(interval, [weak = weak_entity(), wid, fn = std::move(fn)](App& app) mutable {
            Window* w = app.window(wid);
            if (!w) return false;
            return weak.update(app, [&](T& t, Context<T>& cx) { fn(t, *w, cx); });
        });
    }

    // fn(T&, Context<T>&) once after delay, while the entity exists.
    template <class F>
    Task after(Duration delay, F fn) {
        return app_->after(delay, [weak = weak_entity(), fn = std::move(fn)](App& app) mutable {
            weak.update(app, [&](T& t, Context<T>& cx) { fn(t, cx); });
        });
    }

    // fn(T&, Window&, Context<T>&) on every change of the window's active state; the observer
    // drops itself once the entity is gone.
    template <class F>
    Subscription observe_window_activation(Window& window, F fn) {
        return window.observe_activation([weak = weak_entity(), fn = std::move(fn)](Window& w, App& app) mutable {
            return weak.update(app, [&](T& t, Context<T>& cx) { fn(t, w, cx); });
        });
    }

private:
    App* app_;
    Entity<T> entity_;
};

template <class T>
const T& Entity<T>::read(App& app) const {
    app.note_entity_access(cell_->id());
    assert(cell_->value.has_value());
    return *cell_->value;
}

template <class T>
template <class F>
decltype(auto) Entity<T>::update(App& app, F&& fn) const {
    assert(!cell_->leased && "an entity is updated while it is already being updated");
    assert(cell_->value.has_value());
    app.note_entity_access(cell_->id());
    app.begin_update();
    cell_->leased = true;
    struct Release {
        EntityCellBase* cell;
        App* app;
        ~Release() {
            cell->leased = false;
            app->end_update();
        }
    } release{cell_.get(), &app};
    Context<T> cx(app, *this);
    return fn(*cell_->value, cx);
}

}  // namespace kit
