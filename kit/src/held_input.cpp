// Input held back after a focus change: kept in order within its budget, and let go once a
// frame has shown whether the new focus takes text, each key only to the element it was for.
#include "held_input.h"

#include <utility>

#include "input_state.h"

namespace kit {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

std::size_t cost(const HeldInput& item) {
    const std::size_t texts = std::visit(
        Overloaded{[](const HeldKeystroke& k) { return k.keystroke.key.size() + k.text.size(); },
                   [](const HeldText& t) { return t.text.size(); },
                   [](const CompositionEdit& e) { return e.commit.size() + e.preedit.size(); },
                   [](const HeldPointer&) { return std::size_t{0}; }},
        item.input);
    return sizeof(HeldInput) + texts;
}

}  // namespace

void HeldQueue::push(HeldInput item) {
    const std::size_t size = cost(item);
    if (bytes_ + size > byte_limit) return;
    bytes_ += size;
    items_.push_back(std::move(item));
}

HeldInput HeldQueue::pop() {
    HeldInput item = std::move(items_.front());
    items_.pop_front();
    bytes_ -= cost(item);
    return item;
}

void HeldQueue::append(HeldQueue&& later) {
    for (HeldInput& item : later.items_) items_.push_back(std::move(item));
    bytes_ += later.bytes_;
    later.items_.clear();
    later.bytes_ = 0;
}

void HeldQueue::follow(std::optional<FocusId> from, std::optional<FocusId> to) {
    for (HeldInput& item : items_)
        if (item.target == from) item.target = to;
}

void Window::release_held_input() {
    InputState& in = *input_;
    while (!in.held.empty() && !in.text_target_unknown()) {
        HeldInput next = in.held.pop();
        // What the item holds as it is let go (its text, when its binding moved the focus first)
        // goes ahead of what came after it.
        HeldQueue later = std::exchange(in.held, {});
        const std::optional<FocusId> before = in.focused;
        // Keys and text go only to the element they were typed for: when it has lost the focus,
        // they go nowhere.
        const bool reaches = in.focused == next.target;
        std::visit(Overloaded{[&](const HeldKeystroke& k) {
                                  if (reaches) dispatch_keystroke_now(k.keystroke, k.text);
                              },
                              [&](const HeldText& t) {
                                  if (reaches) insert_typed_text(t.text);
                              },
                              [&](const CompositionEdit& e) {
                                  if (reaches) apply_composition_edit(*this, e);
                              },
                              [&](const HeldPointer& p) {
                                  if (p.event) dispatch_mouse_event_now(*p.event);
                                  else pointer_left_now(*this);
                              }},
                   next.input);
        // A key or click for the focus of its time that moved the focus takes along what was
        // typed behind it for the same element.
        if (in.focused != before && next.target == before) later.follow(before, in.focused);
        in.held.append(std::move(later));
    }
}

}  // namespace kit
