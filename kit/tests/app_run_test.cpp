// Running the app: the launch comes before the event loop's first pass, as in a plain Qt program,
// so that a window opened there is shown while that pass runs.
#include <gtest/gtest.h>

#include "kit/kit.h"

namespace kit {
namespace {

TEST(AppRun, LaunchesBeforeTheLoopAndRunsItUnlessAskedToQuit) {
    struct Case {
        const char* what;
        bool quit_at_launch;
        bool loop_ran;
    };
    for (const Case& c : {Case{"quit at launch", true, false}, Case{"quit from the loop", false, true}}) {
        SCOPED_TRACE(c.what);
        App app;
        bool loop_ran = false, ran_at_launch = true;
        app.foreground_executor().post([&] { loop_ran = true; });
        int launches = 0;
        const int status = app.run([&](App& a) {
            ++launches;
            ran_at_launch = loop_ran;
            if (c.quit_at_launch)
                a.quit();
            else
                a.foreground_executor().post([&a] { a.quit(); });
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(launches, 1);
        EXPECT_FALSE(ran_at_launch);
        EXPECT_EQ(loop_ran, c.loop_ran);
    }
}

}  // namespace
}  // namespace kit
