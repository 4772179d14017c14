// The journey's tests share one X session and one network namespace of their own. The X server
// starts in the machine's namespace (its socket file serves the programs in ours); the
// namespace is entered next, before any thread exists, so that all the tests start meets there.
#include <gtest/gtest.h>

#include <filesystem>

#include "journey.h"
#include "own_network.h"
#include "x_session.h"

std::string& vorn::journey::world_error() {
    static std::string why;
    return why;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Pictures and output of this run only.
    std::filesystem::remove_all(std::filesystem::path(VORN_SCREENSHOT_DIR) / "journey");
    kit::x11_testing::XSession x;
    std::string& why = vorn::journey::world_error();
    why = x.start();
    if (why.empty()) why = vorn::testing::enter_own_network();
    return RUN_ALL_TESTS();
}
