// The data folder from XDG_DATA_HOME and HOME, and the game's install folders.
#include "core/data_folder.h"

#include <gtest/gtest.h>

#include "fake_env.h"

namespace vorn::launcher {
namespace {

using testing::fake_env;

// XDG_DATA_HOME is used only when it is set, non-empty and absolute, with a trailing slash
// dropped; otherwise HOME followed by .local/share is used, also without a doubled slash, and
// bytes that are not UTF-8 are kept as they are. With no usable value, such as a relative
// XDG_DATA_HOME and no HOME, or an empty environment, there is no folder.
TEST(DataDir, FollowsXdgRules) {
    struct Case {
        std::map<std::string, std::string> env;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {{{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg/vorn"},
        {{{"XDG_DATA_HOME", "/xdg/"}}, "/xdg/vorn"},
        {{{"HOME", "/home/u"}}, "/home/u/.local/share/vorn"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/vorn"},
        {{{"XDG_DATA_HOME", "rel/xdg"}, {"HOME", "/home/u"}}, "/home/u/.local/share/vorn"},
        {{{"HOME", "/home/u/"}}, "/home/u/.local/share/vorn"},
        {{{"HOME", "/home/\xff\xfe"}}, "/home/\xff\xfe/.local/share/vorn"},
        {{{"XDG_DATA_HOME", "relative"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto dir = data_dir(fake_env(c.env));
        if (c.expected) {
            ASSERT_TRUE(dir);
            EXPECT_EQ(dir->native(), *c.expected);
        } else {
            EXPECT_FALSE(dir);
        }
    }
}

// The edition's folder lies under game inside the data folder, and there is none when the data
// folder itself cannot be found.
TEST(DataDir, GameDirIsTheEditionInsideGame) {
    EXPECT_EQ(game_dir("beta", fake_env({{"HOME", "/h"}}))->native(),
              "/h/.local/share/vorn/game/beta");
    EXPECT_FALSE(game_dir("beta", fake_env({})));
}

// The expected folder is computed from the same two variables through fake_env, so data_dir() with
// no argument must read the real process environment; nothing is set or changed.
TEST(DataDir, ReadsTheProcessEnvironmentByDefault) {
    // Only reads: the process's HOME is whatever the test runner has.
    auto home = process_env("HOME");
    auto xdg = process_env("XDG_DATA_HOME");
    auto expected = data_dir(fake_env([&] {
        std::map<std::string, std::string> vars;
        if (home) vars["HOME"] = *home;
        if (xdg) vars["XDG_DATA_HOME"] = *xdg;
        return vars;
    }()));
    EXPECT_EQ(data_dir(), expected);
}

}  // namespace
}  // namespace vorn::launcher
