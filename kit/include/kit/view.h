// Views: entities that render a fresh element tree every frame, and the element that shows one.
#pragma once

#include <memory>

#include "kit/context.h"
#include "kit/element.h"

namespace kit {

// Any entity with `AnyElement render(Window&, Context<V>&)`.
class AnyView {
public:
    template <class V>
    AnyView(const Entity<V>& entity) : cell_(entity.cell()), render_(&render_entity<V>) {}

    AnyElement render(Window& window, App& app) const { return render_(cell_, window, app); }
    EntityId id() const { return cell_->id(); }

private:
    template <class V>
    static AnyElement render_entity(const std::shared_ptr<EntityCellBase>& cell, Window& window, App& app) {
        Entity<V> entity(std::static_pointer_cast<EntityCell<V>>(cell));
        return entity.update(app, [&](V& v, Context<V>& cx) -> AnyElement { return v.render(window, cx); });
    }

    std::shared_ptr<EntityCellBase> cell_;
    AnyElement (*render_)(const std::shared_ptr<EntityCellBase>&, Window&, App&);
};

class ViewElement final : public Element {
public:
    explicit ViewElement(AnyView view) : view_(std::move(view)) {}
    // The view's ids live in a scope of its own in all three steps.
    LayoutId request_layout(Window& window, App& app) override {
        window.push_view_id(view_.id());
        child_ = view_.render(window, app);
        const LayoutId id = child_.request_layout(window, app);
        window.pop_element_id();
        return id;
    }
    void prepaint(Bounds, Window& window, App& app) override {
        window.push_view_id(view_.id());
        child_.prepaint(window, app);
        window.pop_element_id();
    }
    void paint(Bounds, Window& window, App& app) override {
        window.push_view_id(view_.id());
        child_.paint(window, app);
        window.pop_element_id();
    }

private:
    AnyView view_;
    AnyElement child_;
};

template <class V>
AnyElement::AnyElement(const Entity<V>& view) : AnyElement(std::unique_ptr<Element>(new ViewElement(AnyView(view)))) {}

}  // namespace kit
