// The launcher's update of itself through the real program: a plain executable, and one run
// from a mounted AppImage. Neither needs an account: the update comes before the session.
#include <gtest/gtest.h>

#include <fstream>

#include "journey.h"
#include "vorn_test_support/seed.h"

namespace vorn::journey {
namespace {

using kit::x11_testing::eventually;

class SelfUpdate : public WorldTest {};

// A launcher release with a higher sequence: the launcher installs it, puts it in its own place
// (or its AppImage's), starts it and quits; the new copy records that it ran.
TEST_F(SelfUpdate, ANewerLauncherReplacesItselfAndStartsTheNewCopy) {
    world().start_server();
    const std::string stand_in =
        "#!/bin/sh\n"
        "echo \"$0 APPIMAGE=${APPIMAGE:-}\" >> \"$HOME/.local/state/vorn-demo/launcher.log\"\n";
    test_support::seed_release(
        world().server_data(),
        {"launcher", "0.3.5", 108, "vorn-launcher-dev", {{"vorn-launcher-dev", stand_in, true}}});
    fs::create_directories(world().state_dir());

    {
        Launch run(world(), world().launcher_copy());
        EXPECT_EQ(run.exit_status(), 0) << "the launcher did not end after its update";
    }
    ASSERT_TRUE(eventually([] { return world().launcher_runs().size() == 1; }))
        << "the new launcher did not run";
    EXPECT_EQ(world().launcher_runs()[0], world().launcher_copy().string() + " APPIMAGE=");
    EXPECT_EQ(read_file(world().launcher_copy()), stand_in);
    EXPECT_TRUE(fs::exists(world().data_dir() / "launcher.json"));

    const fs::path appdir = world().bin() / "mount", image = world().bin() / "Vorn.AppImage";
    world().copy_launcher(appdir / "usr/bin/vorn-launcher-dev");
    { std::ofstream(image) << "the AppImage before the update\n"; }
    {
        Launch run(world(), appdir / "usr/bin/vorn-launcher-dev",
                   {"APPIMAGE=" + image.string(), "APPDIR=" + appdir.string()});
        EXPECT_EQ(run.exit_status(), 0);
    }
    ASSERT_TRUE(eventually([] { return world().launcher_runs().size() == 2; }))
        << "the new AppImage did not run";
    EXPECT_EQ(world().launcher_runs()[1], image.string() + " APPIMAGE=" + image.string());
    EXPECT_EQ(read_file(image), stand_in);
    EXPECT_FALSE(fs::exists(world().bin() / "Vorn.next"));
    EXPECT_EQ(read_file(appdir / "usr/bin/vorn-launcher-dev"), read_file(VORN_LAUNCHER_DEV));
}

}  // namespace
}  // namespace vorn::journey
