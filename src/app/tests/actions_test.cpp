// The sixteen actions: their names, their registration before main, equality by type, and
// building from any JSON value.
#include "app/actions.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string_view>
#include <typeindex>
#include <vector>

#include "field/actions.h"
#include "kit/app.h"
#include "launcher/actions.h"

namespace vorn::app {
namespace {

// Pairs each action with its expected full name and that name's length in characters, so
// "app::Quit" carries 9.
struct Named {
    kit::AnyAction action;
    std::string_view name;
    std::size_t length;
};

// Built once, on the first call; its sixteen entries are the thirteen field actions, the two
// launcher actions and Quit, the same ones key_bindings.cpp binds.
const std::vector<Named>& all_actions() {
    static const std::vector<Named> table = {
        {field::Backspace{}, "field::Backspace", 16},
        {field::Delete{}, "field::Delete", 13},
        {field::Left{}, "field::Left", 11},
        {field::Right{}, "field::Right", 12},
        {field::SelectLeft{}, "field::SelectLeft", 17},
        {field::SelectRight{}, "field::SelectRight", 18},
        {field::Home{}, "field::Home", 11},
        {field::End{}, "field::End", 10},
        {field::SelectAll{}, "field::SelectAll", 16},
        {field::Paste{}, "field::Paste", 12},
        {field::Copy{}, "field::Copy", 11},
        {field::Cut{}, "field::Cut", 10},
        {field::ShowCharacterPalette{}, "field::ShowCharacterPalette", 27},
        {launcher::Submit{}, "launcher::Submit", 16},
        {launcher::NextField{}, "launcher::NextField", 19},
        {Quit{}, "app::Quit", 9},
    };
    return table;
}

TEST(Actions, EachNamesItselfAndIsRegisteredWithoutInput) {
    for (const Named& a : all_actions()) {
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.action.name(), a.name);
        EXPECT_EQ(a.action.name().size(), a.length);
        // Looks the action up by its name alone; the entry must carry the same type and no schema,
        // deprecated names, deprecation message or documentation.
        const kit::ActionRegistration* r = kit::find_registered_action(a.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->type, a.action.type());
        EXPECT_EQ(r->json_schema, nullptr);
        EXPECT_TRUE(r->deprecated_names.empty());
        EXPECT_FALSE(r->deprecation_message);
        EXPECT_FALSE(r->documentation);
    }
}

TEST(Actions, AreEqualExactlyWhenOfOneType) {
    EXPECT_EQ(kit::AnyAction(Quit{}), kit::AnyAction(Quit{}));
    EXPECT_FALSE(kit::AnyAction(launcher::Submit{}) == kit::AnyAction(launcher::NextField{}));
    // All 256 ordered pairs are compared: only the 16 where both names match may be equal, and
    // every other pair must differ.
    for (const Named& a : all_actions())
        for (const Named& b : all_actions())
            EXPECT_EQ(a.action == b.action, a.name == b.name) << a.name << " and " << b.name;
    // A boxed clone must still equal a freshly made Quit.
    const auto copy = Quit{}.boxed_clone();
    EXPECT_TRUE(copy->equals(Quit{}));
}

TEST(Actions, BuildFromAnyJsonValue) {
    kit::App app;
    const std::vector<nlohmann::json> values = {
        nullptr, 7, -2.5, "text", nlohmann::json::array(), nlohmann::json::object(), {{"key", 1}}};
    // Sixteen actions times seven values gives 112 builds, from null, two numbers, a string, empty
    // containers and an object with a key; each must succeed and give the action's own type.
    for (const Named& a : all_actions()) {
        for (const nlohmann::json& value : values) {
            const auto built = app.build_action(a.name, value);
            ASSERT_TRUE(built) << a.name << " from " << value.dump();
            EXPECT_EQ(built->type(), a.action.type()) << a.name << " from " << value.dump();
        }
    }
}

}  // namespace
}  // namespace vorn::app
