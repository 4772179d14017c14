// Test entry: one Qt application (offscreen), one dev server for the whole run, and a stand-in
// "xdg-open" found first on PATH, which writes its arguments down instead of opening anything.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "game_server.h"
#include "xdg_open_stand_in.h"

namespace vorn::views::testing {

const std::filesystem::path& stand_in_dir() {
    static vorn::test_support::TempDir dir;
    return dir.path();
}

std::filesystem::path xdg_open_record() {
    return stand_in_dir() / "xdg-open.calls";
}

namespace {

// Before any thread starts: PATH is read by every spawn from here on.
void put_stand_in_first_on_path() {
    const auto script = stand_in_dir() / "xdg-open";
    std::ofstream(script)
        << "#!/bin/sh\n"
           "# One line with the count, then one per argument.\n"
           "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$0.tmp\"\n"
           "mv \"$0.tmp\" \"$0.calls\"\n";
    std::filesystem::permissions(script, std::filesystem::perms(0755));
    const char* path = std::getenv("PATH");
    const std::string value = stand_in_dir().string() + ":" + (path ? path : "/usr/bin:/bin");
    setenv("PATH", value.c_str(), 1);
}

}  // namespace
}  // namespace vorn::views::testing

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QGuiApplication> app;
    if (!testing::GTEST_FLAG(list_tests)) {
        vorn::views::testing::put_stand_in_first_on_path();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        testing::AddGlobalTestEnvironment(new vorn::launcher::testing::GameServerEnvironment);
    }
    return RUN_ALL_TESTS();
}
