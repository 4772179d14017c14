// Signing out forgets the account file at once, and only the one it signs out; the request to
// the server that follows leaves the file alone.
#include "core/sign_out_job.h"

#include <gtest/gtest.h>

#include <semaphore>
#include <thread>

#include "core/account_file.h"
#include "fake_env.h"
#include "temp_dir.h"
#include "tls_stub.h"

namespace vorn::launcher {
namespace {

using namespace std::chrono_literals;
using testing::TlsStub;

Json device_answer(std::string_view device) {
    Json json = Json::object();
    json["session"] = "s";
    json["device"] = device;
    return json;
}

TEST(SignOut, ForgetsTheAccountFileOnlyWhileItHoldsTheSignedOutDevice) {
    struct Case {
        const char* what;
        std::optional<std::string> kept_device;  // nothing: no account file
        std::string session_device;
        bool forgotten;
    };
    const Case cases[] = {
        {"the file of this session", "first-device", "first-device", true},
        {"another device's file", "second-device", "first-device", false},
        // This session wrote no file: what the file holds is an earlier sign-in on this device.
        {"a session without a device token", "first-device", "", true},
        {"no account file", std::nullopt, "first-device", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir temp;
        const GetEnv env = testing::fake_env({{"XDG_DATA_HOME", temp.path().native()}});
        if (c.kept_device) {
            ASSERT_TRUE(accept_sign_in(device_answer(*c.kept_device), "mira", "", env));
        }

        forget_signed_out_account(Session{"mira", "s", c.session_device}, env);
        EXPECT_EQ(read_saved_account(env).has_value(), c.kept_device && !c.forgotten);
    }
}

TEST(SignOut, TheRequestLeavesASignInMadeWhileItIsUnderWay) {
    testing::TempDir temp;
    // The server holds its answer until the test has signed in again, so the sign-in falls
    // inside the request however the threads run.
    std::binary_semaphore request_seen{0}, signed_in{0};
    TlsStub server([&](const std::string&) {
        request_seen.release();
        (void)signed_in.try_acquire_for(60s);
        return TlsStub::answer(200, "{}");
    });
    const Host host{
        std::make_shared<Config>(Config{server.base_url(), TlsStub::ca_roots(), "", 120s}),
        testing::fake_env({{"XDG_DATA_HOME", temp.path().native()}}), [] { return std::nullopt; }};

    std::jthread job([&] {
        sign_out_job(std::make_shared<const Session>(Session{"mira", "s", "first-device"}), host);
    });
    ASSERT_TRUE(request_seen.try_acquire_for(60s)) << "the sign-out request never came";
    EXPECT_TRUE(accept_sign_in(device_answer("second-device"), "mira", "", host.env));
    signed_in.release();
    job.join();

    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests().front();
    EXPECT_TRUE(request.starts_with("POST /api/account/sign-out ")) << request;
    EXPECT_NE(request.find("\r\nAuthorization: Bearer s\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find(R"("token": "first-device")"), std::string::npos) << request;
    EXPECT_EQ(read_saved_account(host.env), (Kept{"mira", "second-device"}));
}

}  // namespace
}  // namespace vorn::launcher
