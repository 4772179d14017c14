// Signing out in the background forgets the account it signed out, and only that one.
#include "core/sign_out_job.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/account_file.h"
#include "fake_env.h"
#include "temp_dir.h"
#include "tls_stub.h"

namespace vorn::launcher {
namespace {

using namespace std::chrono_literals;
using testing::TlsStub;

TEST(SignOutJob, ASignInMadeWhileTheRequestIsUnderWayStays) {
    for (const bool sign_in_meanwhile : {false, true}) {
        SCOPED_TRACE(sign_in_meanwhile ? "a sign-in meanwhile" : "nothing meanwhile");
        testing::TempDir temp;
        TlsStub server([](const std::string&) {
            auto reply = TlsStub::answer(200, "{}");
            reply.delay = 300ms;  // a slow sign-out request
            return reply;
        });
        const Host host{
            std::make_shared<Config>(Config{server.base_url(), TlsStub::ca_roots(), "", 10s}),
            testing::fake_env({{"XDG_DATA_HOME", temp.path().native()}}),
            [] { return std::nullopt; }};
        const auto answer = [](std::string_view device) {
            Json json = Json::object();
            json["session"] = "s";
            json["device"] = device;
            return json;
        };
        ASSERT_TRUE(accept_sign_in(answer("first-device"), "mira", "", host.env));

        std::thread job([&] {
            sign_out_job(std::make_shared<const Session>(Session{"mira", "s", "first-device"}),
                         host);
        });
        if (sign_in_meanwhile) {
            while (server.requests().empty()) std::this_thread::sleep_for(5ms);
            EXPECT_TRUE(accept_sign_in(answer("second-device"), "mira", "", host.env));
        }
        job.join();

        ASSERT_EQ(server.requests().size(), 1u);
        if (sign_in_meanwhile) {
            EXPECT_EQ(read_saved_account(host.env), (Kept{"mira", "second-device"}));
        } else {
            EXPECT_FALSE(read_saved_account(host.env));
        }
    }
}

}  // namespace
}  // namespace vorn::launcher
