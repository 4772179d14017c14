// Trimming by White_Space and reading back the remembered edition.
#include <gtest/gtest.h>

#include <fstream>

#include "core/remembered_edition.h"
#include "core/white_space.h"
#include "vorn_test_support/temp_dir.h"

namespace vorn::launcher {
namespace {

// trim_white_space removes White_Space characters from both ends only, so the inner space in "mira
// vos" stays. Input that is not valid UTF-8 is never treated as white space.
TEST(WhiteSpace, TrimsEveryWhiteSpaceCharacterAtBothEndsOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  mira\t\n", "mira"},
        {"\u00A0\u3000mira vos\u2028\u0085", "mira vos"},
        {"\u200Bmira", "\u200Bmira"},  // zero-width space is not White_Space
        {" \r\v\f ", ""},
        {"", ""},
        {"mira\xC2", "mira\xC2"},  // a cut character is kept as it is
        {"\xFF mira ", "\xFF mira"},
        // Overlong forms of white space are not UTF-8, so they are not white space either.
        {"\xC0\xA0mira\xC0\xA0", "\xC0\xA0mira\xC0\xA0"},
        {"\xE0\x80\xA0mira\xE0\x80\xA0", "\xE0\x80\xA0mira\xE0\x80\xA0"},
        {"\xF0\x80\x80\xA0mira", "\xF0\x80\x80\xA0mira"},
        {"mira\xE0\x82\x85", "mira\xE0\x82\x85"},  // U+0085 in three bytes
        {" \xC0\xA0 mira \xE0\x80\xA0 ", "\xC0\xA0 mira \xE0\x80\xA0"},
    };
    // The failing input is streamed into the message so the case that broke can be seen.
    for (auto [text, trimmed] : cases) EXPECT_EQ(trim_white_space(text), trimmed) << text;
}

// read_remembered_edition finds edition.txt through the XDG_DATA_HOME that the env lambda
// supplies. Every other variable reads as unset, so no real user folder is touched.
TEST(RememberedEdition, KeepsOnlyAValidNameAfterTrimming) {
    test_support::TempDir root;
    const auto data = root.path() / "vorn";
    std::filesystem::create_directories(data);
    const GetEnv env = [&](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "XDG_DATA_HOME") return root.path().string();
        return std::nullopt;
    };
    EXPECT_EQ(read_remembered_edition(env), std::nullopt) << "no file yet";

    // 32 characters is the longest name accepted, and 33 is refused.
    const std::string longest(32, 'a');
    // A name is accepted after trimming if it has 1 to 32 characters made of lowercase letters,
    // digits and hyphens, and does not start with a hyphen; a trailing hyphen is fine. Upper case,
    // underscores, inner spaces and invalid bytes are refused.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"beta\n", "beta"},
        {" \t staff \r\n", "staff"},
        {"ends-", "ends-"},
        {"x", "x"},
        {"2024", "2024"},
        {longest, longest},
        {longest + "a", std::nullopt},
        {"Beta", std::nullopt},
        {"be_ta", std::nullopt},
        {"be ta", std::nullopt},
        {"-beta", std::nullopt},
        {"", std::nullopt},
        {" \n", std::nullopt},
        {"beta\xFF", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // The file is opened in binary mode and truncated, so each case replaces the previous one
        // byte for byte.
        std::ofstream(data / "edition.txt", std::ios::binary | std::ios::trunc) << text;
        EXPECT_EQ(read_remembered_edition(env), expected) << text;
    }
    std::filesystem::remove(data / "edition.txt");
    // A folder in the file's place reads as no edition, not as an error.
    std::filesystem::create_directory(data / "edition.txt");
    EXPECT_EQ(read_remembered_edition(env), std::nullopt) << "a folder";
}

}  // namespace
}  // namespace vorn::launcher
