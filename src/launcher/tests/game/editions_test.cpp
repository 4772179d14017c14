// Reading the editions answer and choosing an edition.
#include "core/editions.h"

#include <gtest/gtest.h>

namespace vorn::launcher {
namespace {

// read_offers accepts a top-level object whose "editions" array is read, or a one-element array
// holding the list. Each entry is either an object with name, title and available, or a
// three-element array in that order. Both forms may be mixed in one list, and unknown members at
// any level are ignored.
TEST(ReadOffers, AcceptsBothFormsAndSkipsUnknownMembers) {
    const std::vector<Listed> two = {{"main", "Vorn", true}, {"beta", "Vorn Beta", false}};
    struct Case {
        const char* text;
        std::vector<Listed> expected;
    } cases[] = {
        {R"({"editions":[{"name":"main","title":"Vorn","available":true},
                         {"name":"beta","title":"Vorn Beta","available":false}]})",
         two},
        {R"( [[["main","Vorn",true],["beta","Vorn Beta",false]]] )", two},
        {R"({"motd":{"editions":[1,{"x":null}]},"editions":[{"available":true,"extra":[{}],
             "title":"Vorn","name":"main"},["beta","Vorn Beta",false]],"editions2":7})",
         two},
        {R"({"editions":[]})", {}},
    };
    for (const auto& c : cases) {
        auto read = read_offers(c.text);
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text;
    }
}

// Every shape here is refused: empty or null input, a repeated key, an "editions" member that is
// not an array, a null entry, a missing title, an available that is a string or number instead of
// true or false, a name that is not a string, an array entry of the wrong length or with a nested
// title, and extra text after the value.
TEST(ReadOffers, RefusesEveryOtherShape) {
    const char* bad[] = {
        "",
        "null",
        "[]",
        R"({})",
        R"([[], []])",
        R"({"editions":[],"editions":[]})",
        R"({"editions":{}})",
        R"({"editions":[null]})",
        R"({"editions":[{"name":"main","available":true}]})",
        R"({"editions":[{"name":"main","title":"Vorn","available":"true"}]})",
        R"({"editions":[{"name":"main","title":"Vorn","available":1}]})",
        R"({"editions":[{"name":"main","name":"x","title":"Vorn","available":true}]})",
        R"({"editions":[{"name":7,"title":"Vorn","available":true}]})",
        R"({"editions":[["main","Vorn"]]})",
        R"({"editions":[["main","Vorn",true,true]]})",
        R"({"editions":[["main",["Vorn"],true]]})",
        R"({"editions":[]} {})",
    };
    for (const char* text : bad) EXPECT_FALSE(read_offers(text)) << text;
    // The explicit length of 16 keeps the trailing NUL after the 15 characters of valid JSON, and
    // that NUL must be refused. A plain C string would stop before it.
    EXPECT_FALSE(read_offers(std::string_view("{\"editions\":[]}\0", 16)));
}

// Names follow the same folder rules as the remembered edition. Availability plays no part, so the
// unavailable "ok-1" is kept, and the kept entries stay in their listed order.
TEST(KeepValidNames, DropsWhatCannotBeAFolderName) {
    std::vector<Listed> list = {
        {"Main", "", true},  {"-x", "", true}, {std::string(33, 'a'), "", true},
        {"ok-1", "", false}, {"", "", true},   {std::string(32, 'b'), "", true}};
    auto kept = keep_valid_names(list);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, "ok-1");
    EXPECT_EQ(kept[1].name, std::string(32, 'b'));
}

// choose_edition returns a pointer into the list, or null. It picks the saved name if that edition
// is listed and available, else the first available edition. If none is available, it picks the
// saved name if listed, else the first entry. An edition named "staff" is never chosen, not even
// when saved and available.
TEST(ChooseEdition, FollowsTheOrderOfPreference) {
    struct Case {
        const char* what;
        std::vector<Listed> list;
        std::optional<std::string> saved;
        std::optional<std::string> chosen;
    } cases[] = {
        {"saved and available", {{"a", "", true}, {"b", "", true}}, "b", "b"},
        {"saved but unavailable", {{"b", "", false}, {"c", "", true}}, "b", "c"},
        {"saved not listed", {{"a", "", false}, {"c", "", true}}, "zz", "c"},
        {"nothing saved", {{"a", "", false}, {"c", "", true}}, std::nullopt, "c"},
        {"none available, saved listed", {{"a", "", false}, {"b", "", false}}, "b", "b"},
        {"none available, nothing saved", {{"a", "", false}, {"b", "", false}}, std::nullopt, "a"},
        {"staff only", {{"staff", "", true}}, "staff", std::nullopt},
        {"staff passed over", {{"staff", "", true}, {"other", "", false}}, "staff", "other"},
        {"empty", {}, "a", std::nullopt},
    };
    for (const auto& c : cases) {
        const Listed* chosen = choose_edition(c.list, c.saved);
        // The pointer is turned into an optional name so it can be compared with the expected
        // choice.
        EXPECT_EQ(chosen ? std::optional(chosen->name) : std::nullopt, c.chosen) << c.what;
    }
}

}  // namespace
}  // namespace vorn::launcher
