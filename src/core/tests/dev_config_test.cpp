// The development flavour: built for the dev server's port, trusting the build's dev CA and
// release key, so the launcher built with it works against vorn-devserver.
#include <gtest/gtest.h>

#include "core/release_fetch.h"
#include "temp_dir.h"
#include "vorn_test_support/dev_server.h"
#include "vorn_test_support/seed.h"

namespace vorn::launcher {
namespace {

TEST(DevConfig, TalksToTheDevServerWithItsCaAndKey) {
    EXPECT_EQ(api_base_url(), "https://127.0.0.1:8443");

    testing::TempDir served;
    test_support::seed_release(served.path(),
                               {"launcher", "2.0", 200, "run", {{"run", "x", true}}});
    test_support::DevServer server{{served.path(), {}, {}}};
    // The server runs on a free port here; everything else is the flavour's own.
    Config config = built_in_config();
    config.base_url = server.base_url();
    auto release = fetch_signed_release(config, update::Product::launcher(), std::nullopt, 107);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, "2.0");
}

}  // namespace
}  // namespace vorn::launcher
