// The home screen's data texts: the edition heading from the editions list, and upper case.
#include "views/home_texts.h"

#include <gtest/gtest.h>

namespace vorn::views {
namespace {

using launcher::Listed;

TEST(EditionHeading, DropsALeadingVornTrimsAndUpperCases) {
    const auto titled = [](std::string title) {
        return std::vector<Listed>{{"main", std::move(title), true}};
    };
    struct Case {
        const char* what;
        std::vector<Listed> editions;
        std::optional<std::string> edition;
        std::optional<std::string> heading;
    } cases[] = {
        {"Vorn and a word", titled("Vorn Survival"), "main", "SURVIVAL"},
        {"Vorn alone", titled("Vorn"), "main", std::nullopt},
        {"Vorn and spaces", titled("Vorn   "), "main", std::nullopt},
        {"no word boundary needed", titled("Vornado"), "main", "ADO"},
        {"a leading space keeps the word", titled(" Vorn X"), "main", "VORN X"},
        {"the prefix is case-sensitive", titled("vorn x"), "main", "VORN X"},
        {"Unicode white space at both ends", titled("Vorn\u00a0Arena\u3000\u2029"), "main",
         "ARENA"},
        {"only white space", titled("\u2003\t\n"), "main", std::nullopt},
        {"upper case that grows", titled("Vorn Straße"), "main", "STRASSE"},
        {"ligature and digraph", titled("\ufb01eld \u01c6"), "main", "FIELD \u01c4"},
        {"the first entry of that name",
         {{"b", "Vorn Beta", true}, {"main", "Vorn One", false}, {"main", "Vorn Two", true}},
         "main",
         "ONE"},
        {"names compare byte for byte", titled("Vorn X"), "Main", std::nullopt},
        {"chosen edition not listed", titled("Vorn X"), "other", std::nullopt},
        {"empty list", {}, "main", std::nullopt},
        {"nothing chosen", titled("Vorn X"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edition_heading(c.editions, c.edition), c.heading) << c.what;
}

TEST(UpperCase, MapsFullyAndTheSameInEveryLocale) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"ada", "ADA"},
        {"", ""},
        {"straße", "STRASSE"},
        {"ŉ", "ʼN"},
        {"istanbul", "ISTANBUL"},  // no Turkish dotted capital I
        {"\u00e9\u00f6\u00f8 \u0390", "\u00c9\u00d6\u00d8 \u0399\u0308\u0301"},
        {"ALREADY 1.2", "ALREADY 1.2"},
    };
    for (const Case& c : cases) EXPECT_EQ(upper_case(c.in), c.out) << c.in;
    // Bytes that are not UTF-8 come back in some form, and never crash.
    EXPECT_FALSE(upper_case("a\xff\xc3").empty());
}

}  // namespace
}  // namespace vorn::views
