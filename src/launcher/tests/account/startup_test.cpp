// Start-up against the dev server: resuming the saved session and every way it can end.
#include <gtest/gtest.h>

#include <fstream>

#include "core/api_client.h"
#include "drift/drift.h"
#include "launcher_fixture.h"

namespace vorn::launcher::testing_support {
namespace {

// The same password is seeded for the account in Startup::SetUp and sent by device_token's login,
// so the login can answer 200.
constexpr std::string_view password = "correct horse battery staple";

// A device token the server issued, as a sign-in through its own API hands it out.
std::string device_token(test_support::DevServer& server, std::string_view username) {
    Json body = Json::object();
    body["username"] = username;
    body["password"] = password;
    body["device"] = "linux launcher";
    body["platform"] = "desktop";
    auto answer = server.post("/api/account/login", body.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return Json::parse(answer.body).at("device").get<std::string>();
}

// Each test seeds the account "mira" in the server's data in SetUp, before the test starts its own
// server with or without fault rules.
class Startup : public LauncherTest {
protected:
    void SetUp() override {
        test_support::seed_account(server_data(), {"mira", std::string(password)});
    }
    // Tests check whether this file exists to tell whether start-up kept or forgot the saved
    // session.
    fs::path account_file() const { return data() / "account.json"; }
};

// Uses open_launcher, not open_launcher_and_settle, so it sees the first state before any answer
// arrives. The leading space and trailing newline in edition.txt show that the remembered edition
// is read back trimmed.
TEST_F(Startup, BeginsOnTheSplashWithTheRememberedEdition) {
    start_server();
    fs::create_directories(data());
    std::ofstream(data() / "edition.txt") << " beta\n";
    open_launcher();
    EXPECT_TRUE(std::holds_alternative<screen::Startup>(state().screen));
    EXPECT_EQ(state().edition, std::optional<std::string>("beta"));
    EXPECT_TRUE(state().editions.empty());
    EXPECT_FALSE(state().installed);
    // The generation is 0 before any screen change; after start-up settles, the later tests expect
    // 1.
    EXPECT_EQ(state().generation, 0u);
    EXPECT_FALSE(state().account_menu_open || state().game_menu_open);
    EXPECT_FALSE(launcher_focused() || focused(state().username) || focused(state().password));
    EXPECT_EQ(text(state().username), "");
    EXPECT_TRUE(state().password.read(app()).masked);
    EXPECT_FALSE(state().username.read(app()).masked);
    EXPECT_EQ(*state().recovery_code.read(app()).placeholder, "Recovery code");
    // The animated background is there from the start, its clock at 0 and running.
    ASSERT_TRUE(state().drift);
    EXPECT_EQ(state().drift.read(app()).time, 0);
    // Making the window active lets run_until see the background clock move past 0.
    window().set_active_for_testing(true);
    EXPECT_TRUE(kit::run_until([&] { return state().drift.read(app()).time > 0; }));
}

// The token comes from a real login, so the server accepts it at start-up and no password is
// typed.
TEST_F(Startup, ResumesTheSavedSessionWithoutThePassword) {
    start_server();
    const std::string device = device_token(server(), "mira");
    write_account_file(data(), "mira", device);
    open_launcher_and_settle();
    ASSERT_TRUE(home());
    EXPECT_EQ(home()->session->username, "mira");
    EXPECT_EQ(home()->session->device_token, device);
    // The home screen opens in Checking, because the update check has already begun.
    EXPECT_TRUE(std::holds_alternative<game_state::Checking>(home()->state));
    EXPECT_EQ(state().generation, 1u);
    EXPECT_TRUE(launcher_focused());
    EXPECT_TRUE(fs::exists(account_file()));
}

// The server refuses the made-up token, so the file is removed and the form opens with no error
// shown.
TEST_F(Startup, ARefusedDeviceForgetsTheAccountFile) {
    start_server();
    write_account_file(data(), "mira", "a token the server never issued");
    open_launcher_and_settle();
    ASSERT_TRUE(door());
    EXPECT_FALSE(door()->error);
    EXPECT_EQ(door()->mode, AccountMode::SignIn);
    EXPECT_TRUE(focused(state().username)) << "nothing typed yet";
    EXPECT_FALSE(fs::exists(account_file()));
}

// The fault rule makes the device endpoint answer 200 with mustChange set. The launcher shows the
// message, marks and focuses the password field, and keeps the file.
TEST_F(Startup, AnUnacceptableAnswerIsShownAndTheAccountFileKept) {
    start_server({R"({"path": "/api/account/device", "status": 200,
                     "body": "{\"mustChange\": true, \"session\": \"s\"}"})"});
    write_account_file(data(), "mira", "device");
    open_launcher_and_settle();
    ASSERT_TRUE(door());
    EXPECT_EQ(door()->error,
              std::optional<std::string>(
                  "Your password has leaked. Change it in Vorn, then sign in here."));
    EXPECT_EQ(door()->mode, AccountMode::SignIn);
    EXPECT_TRUE(marked(state().password));
    EXPECT_TRUE(focused(state().password));
    EXPECT_EQ(state().generation, 1u);
    EXPECT_TRUE(fs::exists(account_file()));
}

// When the server cannot be reached, the file is kept so a later start can try again, and the
// password field is not marked.
TEST_F(Startup, AnUnreachableServerOpensTheFormWithThatSaid) {
    use_unreachable_server();
    write_account_file(data(), "mira", "device");
    open_launcher_and_settle();
    ASSERT_TRUE(door());
    EXPECT_EQ(door()->error, std::optional<std::string>("Can't reach the Vorn server."));
    EXPECT_FALSE(marked(state().password));
    EXPECT_EQ(state().generation, 1u);
    EXPECT_TRUE(fs::exists(account_file()));
}

// The faked answer returns a new device token and a user name in different case. The file is
// rewritten with both before the home screen shows.
TEST_F(Startup, ANewDeviceTokenIsKeptBeforeTheHomeScreen) {
    start_server({R"({"path": "/api/account/device", "status": 200,
                     "body": "{\"session\": \"s\", \"user\": {\"name\": \"Mira\"}, \"device\": \"fresh\"}"})"});
    write_account_file(data(), "mira", "old");
    open_launcher_and_settle();
    ASSERT_TRUE(home());
    EXPECT_EQ(home()->session->device_token, "fresh");
    // The exact text is compared, so member order and the lack of whitespace are part of what is
    // checked.
    EXPECT_EQ(read_text(account_file()), R"({"username":"Mira","device":"fresh"})");
}

// This fixture seeds no account in SetUp, so the test seeds its own.
class Activation : public LauncherTest {};

TEST_F(Activation, RechecksOnlyOnASettledHomeScreenWhenTheWindowGainsFocus) {
    test_support::seed_account(server_data(), {"mira", std::string(password)});
    start_server();
    open_launcher_and_settle();
    ASSERT_TRUE(door());
    // Activating the window on the form starts nothing. Setting it inactive again makes the
    // activation at the end a real change from inactive to active.
    window().set_active_for_testing(true);
    EXPECT_TRUE(door()) << "the form starts nothing";
    window().set_active_for_testing(false);

    fill("mira", password);
    submit();
    // No editions are offered: the check settles on NotOutYet.
    ASSERT_TRUE(wait_for([](const Launcher& l) {
        auto* h = std::get_if<screen::Home>(&l.screen);
        return h && std::holds_alternative<game_state::NotOutYet>(h->state);
    }));
    // The window gains focus on a home screen that has settled on NotOutYet, so a recheck starts
    // at once and the state shows as Checking.
    window().set_active_for_testing(true);
    EXPECT_TRUE(std::holds_alternative<game_state::Checking>(home()->state));
}

}  // namespace
}  // namespace vorn::launcher::testing_support
