// The input handler's calls, each handed to the field's own operation.
#include "field/input_handler.h"

#include <type_traits>

#include "kit/context.h"

namespace vorn {

template <class F>
auto FieldInputHandler::with_field(kit::App& app, F&& fn) {
    using R = std::invoke_result_t<F&, Field&, kit::Context<Field>&>;
    if constexpr (std::is_void_v<R>) {
        field_.update(app, fn);
    } else {
        std::optional<R> result;
        field_.update(app, [&](Field& f, kit::Context<Field>& cx) { result.emplace(fn(f, cx)); });
        return result;
    }
}

std::optional<kit::Utf16Selection> FieldInputHandler::selected_text_range(kit::Window&,
                                                                          kit::App& app) {
    return with_field(app, [](Field& f, kit::Context<Field>&) { return f.selection_utf16(); });
}

std::optional<Utf16Range> FieldInputHandler::marked_text_range(kit::Window&, kit::App& app) {
    return with_field(app, [](Field& f, kit::Context<Field>&) { return f.composition_utf16(); })
        .value_or(std::nullopt);
}

std::optional<std::string> FieldInputHandler::text_for_range(Utf16Range range,
                                                             std::optional<Utf16Range>& adjusted,
                                                             kit::Window&, kit::App& app) {
    return with_field(app, [&](Field& f, kit::Context<Field>&) {
        return f.text_in_utf16_range(range, adjusted);
    });
}

void FieldInputHandler::replace_text_in_range(std::optional<Utf16Range> range,
                                              std::string_view text, kit::Window&, kit::App& app) {
    with_field(app, [&](Field& f, kit::Context<Field>& cx) { f.replace_text(range, text, cx); });
}

void FieldInputHandler::replace_and_mark_text_in_range(std::optional<Utf16Range> range,
                                                       std::string_view text,
                                                       std::optional<Utf16Range> selected,
                                                       kit::Window&, kit::App& app) {
    with_field(
        app, [&](Field& f, kit::Context<Field>& cx) { f.compose_text(range, text, selected, cx); });
}

void FieldInputHandler::unmark_text(kit::Window&, kit::App& app) {
    with_field(app, [](Field& f, kit::Context<Field>&) { f.end_composition(); });
}

std::optional<kit::Bounds> FieldInputHandler::bounds_for_range(Utf16Range range, kit::Window&,
                                                               kit::App& app) {
    return with_field(app,
                      [&](Field& f, kit::Context<Field>&) {
                          return f.bounds_of_utf16_range(range, element_);
                      })
        .value_or(std::nullopt);
}

std::optional<std::size_t> FieldInputHandler::character_index_for_point(kit::Point point,
                                                                        kit::Window&,
                                                                        kit::App& app) {
    return with_field(app,
                      [&](Field& f, kit::Context<Field>&) { return f.utf16_index_at_point(point); })
        .value_or(std::nullopt);
}

}  // namespace vorn
