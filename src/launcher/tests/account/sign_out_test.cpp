// Signing out: the account file goes and the form shows at once; the server is told after.
#include <gtest/gtest.h>

#include "core/api_client.h"
#include "launcher_fixture.h"

namespace vorn::launcher::testing_support {
namespace {

constexpr std::string_view password = "correct horse battery staple";

class SignOut : public LauncherTest {};

TEST_F(SignOut, ReturnsToTheFormAndRevokesTheDevice) {
    test_support::seed_account(server_data(), {"mira", std::string(password)});
    start_server();
    open_launcher_and_settle();
    fill("mira", password);
    submit();
    ASSERT_TRUE(
        wait_for([](const Launcher& l) { return std::holds_alternative<screen::Home>(l.screen); }));
    const auto session = home()->session;
    ASSERT_TRUE(fs::exists(data() / "account.json"));

    act([](Launcher& l, kit::Window&, kit::Context<Launcher>&) {
        l.editions = {{"beta", "Beta", true}};
        l.edition = "beta";
        l.account_menu_open = true;
        l.game_menu_open = true;
    });
    const auto generation = state().generation;
    act([](Launcher& l, kit::Window& w, kit::Context<Launcher>& cx) { l.sign_out(w, cx); });

    ASSERT_TRUE(door());
    EXPECT_EQ(door()->mode, AccountMode::SignIn);
    EXPECT_EQ(state().generation, generation + 1);
    EXPECT_FALSE(state().account_menu_open);
    EXPECT_FALSE(state().game_menu_open);
    EXPECT_TRUE(state().editions.empty());
    EXPECT_EQ(state().edition, std::optional<std::string>("beta"));
    EXPECT_EQ(text(state().username), "mira");
    EXPECT_TRUE(focused(state().password));

    EXPECT_FALSE(fs::exists(data() / "account.json"));
    // The server hears of it in the background.
    Json body = Json::object();
    body["token"] = session->device_token;
    body["platform"] = "desktop";
    EXPECT_TRUE(kit::run_until(
        [&] { return server().post("/api/account/device", body.dump()).status == 401; },
        std::chrono::seconds(30)));
}

// On a shared computer the next person must not be signed in as the last one, though the
// launcher was closed before the server heard of the sign-out.
TEST_F(SignOut, HoldsWhenTheLauncherEndsBeforeTheServerAnswers) {
    test_support::seed_account(server_data(), {"mira", std::string(password)});
    start_server({R"({"path":"/api/account/sign-out","delayMs":600000})"});
    open_launcher_and_settle();
    fill("mira", password);
    submit();
    ASSERT_TRUE(
        wait_for([](const Launcher& l) { return std::holds_alternative<screen::Home>(l.screen); }));
    act([](Launcher& l, kit::Window& w, kit::Context<Launcher>& cx) { l.sign_out(w, cx); });

    // Closed at once and started again, the request still unanswered.
    open_launcher_and_settle();
    ASSERT_TRUE(door());
    EXPECT_EQ(door()->error, std::nullopt);
    stop_server();
}

TEST_F(SignOut, AnUnreachableServerStillForgetsTheAccount) {
    use_unreachable_server();
    write_account_file(data(), "mira", "device");
    open_launcher_and_settle();
    // Reach the home screen as a resumed session would.
    act([](Launcher& l, kit::Window& w, kit::Context<Launcher>& cx) {
        l.apply_account_success(Session{"mira", "session", "device"}, w, cx);
    });
    ASSERT_TRUE(home());
    act([](Launcher& l, kit::Window& w, kit::Context<Launcher>& cx) { l.sign_out(w, cx); });
    EXPECT_TRUE(door());
    EXPECT_FALSE(fs::exists(data() / "account.json"));
}

TEST_F(SignOut, AnInstallUnderWayEndsQuietlyAfterSigningOut) {
    test_support::seed_account(server_data(), {"mira", std::string(password)});
    test_support::seed_editions(server_data(), {{"beta", "Beta", true}});
    test_support::seed_release(server_data(), {.product = "game/beta",
                                               .version = "1.0",
                                               .sequence = 1,
                                               .run = "run.sh",
                                               .files = {{"run.sh", "#!/bin/sh\n", true},
                                                         {"data.bin", std::string(4096, 'v')}},
                                               .chunk_size = 1024});
    // Slow chunks keep the install running while the user signs out.
    start_server({R"({"path":"/api/releases/game/beta/chunks/*","delayMs":150})"});
    open_launcher_and_settle();
    fill("mira", password);
    submit();
    ASSERT_TRUE(wait_for([](const Launcher& l) {
        const auto* home = std::get_if<screen::Home>(&l.screen);
        return home && std::holds_alternative<game_state::UpdateAvailable>(home->state);
    }));
    const auto offer = std::get<game_state::UpdateAvailable>(home()->state).manifest;

    act([&](Launcher& l, kit::Window& w, kit::Context<Launcher>& cx) {
        l.start_apply(offer, false, w, cx);
    });
    ASSERT_TRUE(std::holds_alternative<game_state::Busy>(home()->state));
    act([](Launcher& l, kit::Window& w, kit::Context<Launcher>& cx) { l.sign_out(w, cx); });
    ASSERT_TRUE(door());

    // The dev server ends the session on sign-out, so the job's next download is refused; the
    // job ends on its own and its result leaves the form alone.
    ASSERT_TRUE(wait_for([](const Launcher& l) { return l.applying.empty(); }));
    EXPECT_TRUE(door());
    EXPECT_EQ(door()->mode, AccountMode::SignIn);
    EXPECT_FALSE(fs::exists(data() / "game" / "beta.json"));
    EXPECT_TRUE(kit::run_until([&] { return !fs::exists(data() / "account.json"); },
                               std::chrono::seconds(30)));
}

}  // namespace
}  // namespace vorn::launcher::testing_support
