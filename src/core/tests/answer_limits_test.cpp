// What the core keeps of a server's answer however long it is: the shown texts (an error sentence,
// a recovery code) cut at a character boundary, and no editions list beyond its cap.
#include <gtest/gtest.h>

#include "core/api_client.h"
#include "core/editions.h"
#include "core/recovery_code.h"
#include "core/shown_text.h"

namespace vorn::launcher {
namespace {

TEST(ShownText, IsCutAtACharacterBoundaryWithinTheCap) {
    const std::string a(max_shown_text, 'a');
    const struct {
        const char* name;
        std::string text;
        std::size_t kept;
    } cases[] = {
        {"at the cap", a, max_shown_text},
        {"one byte over", a + "b", max_shown_text},
        {"megabytes over", std::string(10 << 20, 'a'), max_shown_text},
        {"a two-byte character across the cap", a.substr(1) + "\u00e9", max_shown_text - 1},
        {"a four-byte character across the cap", a.substr(2) + "\U0001F600",
         max_shown_text - 2},
        {"a four-byte character ending at the cap", a.substr(4) + "\U0001F600z",
         max_shown_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = c.text.substr(0, c.kept);
        EXPECT_EQ(server_error_message(R"({"error":")" + c.text + R"("})"), expected);
        EXPECT_EQ(recovery_code_of(Json{{"recovery", c.text}}), expected);
    }
}

TEST(Editions, AListBeyondTheCapIsNotUnderstood) {
    const auto listing = [](std::size_t entries) {
        std::string text = R"({"editions":[)";
        for (std::size_t i = 0; i < entries; ++i)
            text += std::string(i ? "," : "") + R"(["e)" + std::to_string(i) + R"(","E",true])";
        return text + "]}";
    };
    ASSERT_EQ(read_offers(listing(max_editions)).value().size(), max_editions);
    EXPECT_FALSE(read_offers(listing(max_editions + 1)));
}

}  // namespace
}  // namespace vorn::launcher
