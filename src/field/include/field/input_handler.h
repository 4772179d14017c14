// What the window calls for the platform's text input while a field is focused: the field's
// text element registers one on every paint, with the rectangle it was painted in. Each call is
// one update of the field, and does nothing once the field is gone.
#pragma once

#include "field/field.h"
#include "kit/entity.h"
#include "kit/input_handler.h"

namespace vorn {

class FieldInputHandler final : public kit::InputHandler {
public:
    FieldInputHandler(kit::WeakEntity<Field> field, kit::Bounds element, bool masked)
        : field_(std::move(field)), element_(element), masked_(masked) {}

    std::optional<kit::Utf16Selection> selected_text_range(kit::Window&, kit::App& app) override;
    std::optional<Utf16Range> marked_text_range(kit::Window&, kit::App& app) override;
    std::optional<std::string> text_for_range(Utf16Range range, std::optional<Utf16Range>& adjusted,
                                              kit::Window&, kit::App& app) override;
    void replace_text_in_range(std::optional<Utf16Range> range, std::string_view text, kit::Window&,
                               kit::App& app) override;
    void replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                        std::optional<Utf16Range> selected, kit::Window&,
                                        kit::App& app) override;
    void unmark_text(kit::Window&, kit::App& app) override;
    std::optional<kit::Bounds> bounds_for_range(Utf16Range range, kit::Window&,
                                                kit::App& app) override;
    std::optional<std::size_t> character_index_for_point(kit::Point point, kit::Window&,
                                                         kit::App& app) override;
    // A masked input asks the input method not to learn or predict what is typed.
    bool hidden_text() const override { return masked_; }

private:
    // fn(Field&, Context&) inside an update; none once the field is gone.
    template <class F>
    auto with_field(kit::App& app, F&& fn);

    kit::WeakEntity<Field> field_;
    kit::Bounds element_;
    bool masked_;
};

}  // namespace vorn
