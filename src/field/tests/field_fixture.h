// A field entity in a fresh app, with its state set directly and its redraw requests counted.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "field/display.h"
#include "field/field.h"
#include "kit/kit.h"
#include "theme/fonts.h"

namespace vorn {

// The program's own fonts, Barlow among them.
inline bool register_builtin_fonts(kit::App& app) {
    std::vector<std::span<const std::uint8_t>> fonts;
    for (const theme::BuiltinFont& f : theme::builtin_fonts()) fonts.push_back(f.bytes);
    return static_cast<bool>(app.register_fonts(fonts));
}

class FieldTest : public testing::Test {
protected:
    kit::Entity<Field> make_field(std::string_view placeholder, bool masked) {
        return app.new_entity<Field>(
            [&](kit::Context<Field>& cx) { return Field::make(placeholder, masked, cx); });
    }

    // fn(Field&, kit::Context<Field>&) inside an update, as every caller of the field runs.
    template <class F>
    decltype(auto) edit(F&& fn) {
        return field.update(app, std::forward<F>(fn));
    }
    const Field& get() { return field.read(app); }

    void set_state(std::string_view content, ByteRange selection, bool reversed = false,
                   std::optional<ByteRange> marked = std::nullopt) {
        edit([&](Field& f, kit::Context<Field>&) {
            f.content = std::make_shared<const std::string>(content);
            f.selected_range = selection;
            f.selection_reversed = reversed;
            f.marked_range = marked;
        });
        notifications = 0;
    }

    kit::App app;
    kit::Entity<Field> field = make_field("Username", false);
    int notifications = 0;
    kit::Subscription counting = app.observe_entity(field.id(), [this](kit::App&) {
        ++notifications;
        return true;
    });
};

// A field with fonts, and the layout and bounds a paint would leave in it, without a window.
class DrawnLineTest : public FieldTest {
protected:
    void SetUp() override { ASSERT_TRUE(register_builtin_fonts(app)); }

    // What a paint at `bounds` would leave in the field for its current text.
    void paint_at(kit::Bounds bounds) {
        edit([&](Field& f, kit::Context<Field>&) {
            const std::string shown = f.masked ? bullets_for(*f.content) : *f.content;
            const kit::TextRun run{shown.size(), {"Barlow", 500}, kit::white(), {}};
            f.last_layout = app.text_system().shape_line(shown, 17, {&run, 1});
            f.last_bounds = bounds;
        });
    }
    const kit::ShapedLine& line() { return *get().last_layout; }

    // Where a field's text element lands in a 48 px row at y 39: the 26 px line centred.
    const kit::Bounds element{{100, 50}, {300, 26}};
};

}  // namespace vorn
