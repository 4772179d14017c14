// The launcher core against the local dev server: account calls through accept_sign_in and the
// account file, signed releases built by the release tool, and the server's injected faults.
#include "vorn_test_support/dev_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/account_file.h"
#include "core/messages.h"
#include "core/release_fetch.h"
#include "fake_env.h"
#include "temp_dir.h"
#include "vorn_test_support/dev_material.h"
#include "vorn_test_support/seed.h"

namespace vorn::launcher {
namespace {

namespace fs = std::filesystem;
namespace ts = vorn::test_support;
using namespace std::chrono_literals;
using update::Product;

// One password for both seeded accounts, so only the account's own state decides how sign-in ends.
constexpr const char* password = "correct horse battery staple";

// The server's data folder, filled before the server starts.
struct Served : testing::TempDir {
    // Everything is seeded before the server starts: "ana" whose server-side name is "Ana Lind",
    // "leaky" whose sign-in ends in messages::password_leaked, a launcher release 1.1 with the
    // number 108, and release 0.9 of the beta edition with an executable and a data file.
    Served() {
        ts::seed_account(path(), {"ana", password, "", false, "Ana Lind"});
        ts::seed_account(path(), {"leaky", password, "", true, ""});
        ts::seed_release(
            path(),
            {"launcher", "1.1", 108, "vorn-launcher", {{"vorn-launcher", "#!/bin/sh\n", true}}});
        ts::seed_release(path(), {"game/beta",
                                  "0.9",
                                  2,
                                  "bin/vorn",
                                  {{"bin/vorn", "#!/bin/sh\necho vorn\n", true},
                                   {"data/pack.bin", std::string(1000, 'p'), false}}});
    }
};

// Members are built in declaration order: the served folder before the server that reads it, the
// server before the configuration that takes its URL and CA file, and the fake HOME before the
// environment and account path derived from it. The configuration trusts only the server's CA and
// the release public key.
class DevServerTest : public ::testing::Test {
protected:
    Json sign_in_body(const std::string& username, const std::string& pass) const {
        return {{"username", username},
                {"password", pass},
                {"device", "linux launcher"},
                {"platform", "desktop"}};
    }
    // Records a test failure and returns an empty string when sign-in fails, so later calls fail
    // as refusals rather than crashing.
    std::string session_token() {
        auto answer = api_post_json(config, "/api/account/login", std::nullopt,
                                    sign_in_body("ana", password));
        EXPECT_TRUE(answer);
        return answer ? answer->value("session", "") : "";
    }

    Served served;
    testing::TempDir home;
    GetEnv env = testing::fake_env({{"HOME", home.path().native()}});
    // Where the account file lands under the fake HOME.
    fs::path account = home.path() / ".local/share/vorn/account.json";
    ts::DevServer server{{served.path(), {}, {}}};
    Config config{server.base_url(), *testing::slurp(server.ca_file()),
                  "# dev\n" + ts::release_public_key() + "\n", 10s};
};

// A success shows the manifest's version, a refusal its message, every other error "unreachable".
std::string outcome(const Result<update::Manifest, ApiError>& result) {
    if (result) return result->version;
    if (auto* refused = std::get_if<api_error::Refused>(&result.error())) return refused->message;
    return "unreachable";
}

// The kept name is the server's display name rather than the typed username, and the account file
// is readable by its owner only. Signing out invalidates the device token, so resuming with it is
// then refused, and forgetting the account removes the file.
TEST_F(DevServerTest, SignInStoresTheDeviceAndResumesFromIt) {
    auto answer =
        api_post_json(config, "/api/account/login", std::nullopt, sign_in_body("ana", password));
    ASSERT_TRUE(answer);
    auto session = accept_sign_in(*answer, "ana", "", env);
    ASSERT_TRUE(session) << session.error();
    EXPECT_EQ(session->username, "Ana Lind");  // the server's "user"."name"
    EXPECT_FALSE(session->session_token.empty());
    EXPECT_FALSE(session->device_token.empty());
    auto kept = read_saved_account(env);
    EXPECT_EQ(kept, (Kept{"Ana Lind", session->device_token}));
    struct stat st {};
    ASSERT_EQ(::stat(account.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto resumed = api_post_json(config, "/api/account/device", std::nullopt,
                                 Json{{"token", kept->device}, {"platform", "desktop"}});
    ASSERT_TRUE(resumed);
    auto again = accept_sign_in(*resumed, kept->username, kept->device, env);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->username, "Ana Lind");

    auto out = api_post_json(config, "/api/account/sign-out", again->session_token,
                             Json{{"token", again->device_token}});
    EXPECT_TRUE(out);
    auto refused = api_post_json(config, "/api/account/device", std::nullopt,
                                 Json{{"token", again->device_token}, {"platform", "desktop"}});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(std::holds_alternative<api_error::Refused>(refused.error()));
    forget_saved_account(env);
    EXPECT_FALSE(fs::exists(account));
}

// A wrong password is refused with the server's own non-empty words, not the fixed fallback. For
// "leaky" the server accepts the sign-in, yet accept_sign_in refuses it with
// messages::password_leaked and writes no account file.
TEST_F(DevServerTest, RefusalsCarryTheServersWords) {
    auto wrong = api_post_json(config, "/api/account/login", std::nullopt,
                               sign_in_body("ana", "not the password!"));
    ASSERT_FALSE(wrong);
    auto* refused = std::get_if<api_error::Refused>(&wrong.error());
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->message.empty());
    EXPECT_NE(refused->message, messages::server_refused);

    auto leaky =
        api_post_json(config, "/api/account/login", std::nullopt, sign_in_body("leaky", password));
    ASSERT_TRUE(leaky);
    auto result = accept_sign_in(*leaky, "leaky", "", env);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), messages::password_leaked);
    EXPECT_FALSE(fs::exists(account));
}

// The launcher release, numbered 108, is accepted when fetched with 107 or 108; with 109 it reads
// as not signed.
TEST_F(DevServerTest, FetchesReleasesBuiltByTheReleaseTool) {
    EXPECT_EQ(outcome(fetch_signed_release(config, Product::launcher(), std::nullopt, 107)), "1.1");
    EXPECT_EQ(outcome(fetch_signed_release(config, Product::launcher(), std::nullopt, 108)), "1.1");
    EXPECT_EQ(outcome(fetch_signed_release(config, Product::launcher(), std::nullopt, 109)),
              messages::not_signed);

    std::string token = session_token();
    EXPECT_EQ(outcome(fetch_signed_release(config, Product::game({"beta"}), token, std::nullopt)),
              "0.9");
    // Without a session the server refuses in its own words; an unknown edition likewise.
    for (auto [product, with_token] :
         {std::pair{Product::game({"beta"}), false}, std::pair{Product::game({"gamma"}), true}}) {
        auto result = fetch_signed_release(
            config, product, with_token ? std::optional<std::string_view>(token) : std::nullopt,
            std::nullopt);
        ASSERT_FALSE(result);
        auto* refused = std::get_if<api_error::Refused>(&result.error());
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->message, messages::not_signed);
        EXPECT_NE(refused->message, messages::release_damaged);
    }

    // A key list holding only a comment trusts no key, so even the valid launcher release reads as
    // not signed.
    config.trusted_keys = "# nobody\n";
    EXPECT_EQ(
        outcome(fetch_signed_release(config, Product::launcher(), std::nullopt, std::nullopt)),
        messages::not_signed);
}

// Each case replaces the fault list with a single rule for the launcher path: an error text passes
// through, HTML gives the fixed message, a 200 body that is not a release reads as damaged,
// padding past the GET limit is unreachable even on a 404, and a cut body, a closed connection or
// a 2.5-second delay against the one-second limit are unreachable too.
TEST_F(DevServerTest, InjectedFaultsBecomeApiErrors) {
    const std::string path = "/api/releases/launcher/linux-x86_64";
    // One byte past the GET body limit, used as the padding target.
    const std::string huge = std::to_string(get_body_limit + 1);
    struct Case {
        std::string rule;  // the fault for `path`, without its path
        std::string expected;
    };
    const Case cases[] = {
        {R"("status":404,"body":"{\"error\":\"Gone fishing.\"}")", "Gone fishing."},
        {R"("status":500,"body":"<html>Oops</html>","contentType":"text/html")",
         std::string(messages::server_refused)},
        {R"("status":200,"body":"{\"key\":1}")", std::string(messages::release_damaged)},
        {R"("status":404,"body":"{\"error\":\"x\"}","padTo":)" + huge, "unreachable"},
        {R"("padTo":)" + huge, "unreachable"},
        {R"("truncate":true)", "unreachable"},
        {R"("close":true)", "unreachable"},
        {R"("delayMs":2500)", "unreachable"},
    };
    config.time_limit = 1s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        server.clear_faults();
        server.add_fault(R"({"path":")" + path + R"(",)" + c.rule + "}");
        EXPECT_EQ(
            outcome(fetch_signed_release(config, Product::launcher(), std::nullopt, std::nullopt)),
            c.expected);
    }
    // With the faults cleared the same fetch works again, so no fault outlives its case.
    server.clear_faults();
    EXPECT_EQ(
        outcome(fetch_signed_release(config, Product::launcher(), std::nullopt, std::nullopt)),
        "1.1");
}

// The fault replaces the real sign-in answer with JSON followed by trailing text; the client reads
// it as null, and accept_sign_in reports messages::answered_oddly instead of a session.
TEST_F(DevServerTest, AnAnswerThatIsNotJsonReadsAsNull) {
    server.add_fault(
        R"({"path":"/api/account/login","status":200,"body":"{\"session\":\"s\"} trailing"})");
    auto answer =
        api_post_json(config, "/api/account/login", std::nullopt, sign_in_body("ana", password));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->is_null());
    auto session = accept_sign_in(*answer, "ana", "", env);
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error(), messages::answered_oddly);
}

}  // namespace
}  // namespace vorn::launcher
