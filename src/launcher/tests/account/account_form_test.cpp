// The account form against the dev server: sign in, create account, recover, the failures,
// changes of mode and the replies that arrive after them.
#include "launcher/account_form.h"

#include <gtest/gtest.h>

#include "core/account_file.h"
#include "launcher_fixture.h"

namespace vorn::launcher::testing_support {
namespace {

constexpr std::string_view password = "correct horse battery staple";
// Only white space, long enough for the server: nothing of it may be trimmed away.
const std::string blank_password(16, ' ');

class AccountForm : public LauncherTest {
protected:
    void SetUp() override {
        test_support::seed_account(
            server_data(), {"mira", std::string(password), "ABCD-EFGH-IJKL", false, "Mira Vos"});
        test_support::seed_account(server_data(), {"leaked", std::string(password), "", true});
        test_support::seed_account(server_data(), {"blank", blank_password});
        start_server();
        open_launcher_and_settle();
        ASSERT_TRUE(door());
    }
};

TEST_F(AccountForm, StartsOnTheSplashAndOpensTheSignInFormWithoutAnAccountFile) {
    // Settled in SetUp; the splash was left by exactly one screen change.
    EXPECT_EQ(door()->mode, AccountMode::SignIn);
    EXPECT_FALSE(door()->busy);
    EXPECT_FALSE(door()->error);
    EXPECT_EQ(state().generation, 1u);
    EXPECT_FALSE(state().account_menu_open);
    EXPECT_FALSE(state().game_menu_open);
}

TEST_F(AccountForm, SignInGoesHomeCheckingAndKeepsTheDeviceForTheNextStart) {
    fill("  mira ", password);
    submit();
    ASSERT_TRUE(door() && door()->busy);
    submit();  // busy: ignored
    ASSERT_TRUE(
        wait_for([](const Launcher& l) { return std::holds_alternative<screen::Home>(l.screen); }));
    EXPECT_EQ(home()->session->username, "Mira Vos");
    EXPECT_FALSE(home()->session->session_token.empty());
    EXPECT_TRUE(std::holds_alternative<game_state::Checking>(home()->state));
    EXPECT_EQ(state().generation, 2u);
    EXPECT_TRUE(launcher_focused());
    EXPECT_EQ(text(state().password), "");
    EXPECT_EQ(text(state().username), "  mira ");

    auto kept = read_saved_account([this](const char* n) -> std::optional<std::string> {
        if (auto it = env.find(n); it != env.end()) return it->second;
        return std::nullopt;
    });
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->username, "Mira Vos");
    EXPECT_EQ(kept->device, home()->session->device_token);
}

TEST_F(AccountForm, ASecondSubmitWhileBusySendsNothing) {
    // A rule that only slows the answer counts the requests down as they arrive.
    const int counter = 1000;
    server().add_fault(R"({"path":"/api/account/login","delayMs":500,"times":)" +
                       std::to_string(counter) + "}");
    fill("mira", password);
    submit();
    submit();
    ASSERT_TRUE(
        wait_for([](const Launcher& l) { return std::holds_alternative<screen::Home>(l.screen); }));
    const Json faults = Json::parse(server().get("/_dev/faults").body).at("faults");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(counter - faults[0].at("times").get<int>(), 1);
}

TEST_F(AccountForm, APasswordOfSpacesIsCompleteAndSentAsTyped) {
    fill("blank", blank_password);
    submit_and_settle();
    EXPECT_TRUE(home()) << (door() ? door()->error.value_or("") : "");
}

TEST(AccountRequestBody, CarriesTheModesMembersInTheirOrder) {
    AccountRequest request{"mira", " pass word ", "ABCD-EFGH", AccountMode::SignIn};
    const std::pair<AccountMode, std::string_view> cases[] = {
        {AccountMode::SignIn, R"({
  "username": "mira",
  "password": " pass word ",
  "device": "linux launcher",
  "platform": "desktop"
})"},
        {AccountMode::CreateAccount, R"({
  "username": "mira",
  "password": " pass word ",
  "device": "linux launcher",
  "platform": "desktop"
})"},
        {AccountMode::Recover, R"({
  "username": "mira",
  "code": "ABCD-EFGH",
  "password": " pass word ",
  "device": "linux launcher",
  "platform": "desktop"
})"},
    };
    for (const auto& [mode, body] : cases) {
        request.mode = mode;
        EXPECT_EQ(account_request_body(request).dump(2), body);
    }
}

TEST_F(AccountForm, IncompleteFormsAreRefusedBeforeAnyRequest) {
    struct Case {
        AccountMode mode;
        std::string_view username, password, code, message;
    };
    const Case cases[] = {
        {AccountMode::SignIn, " \t ", "x", "", "Enter your username and password."},
        {AccountMode::SignIn, "mira", "", "", "Enter your username and password."},
        {AccountMode::CreateAccount, "", "x", "", "Enter your username and password."},
        {AccountMode::Recover, "mira", "x", " ",
         "Enter your username, recovery code and a new password."},
        {AccountMode::Recover, "mira", "", "CODE",
         "Enter your username, recovery code and a new password."},
    };
    for (const Case& c : cases) {
        set_mode(c.mode);
        const auto generation = state().generation;
        fill(c.username, c.password, c.code);
        submit();
        ASSERT_TRUE(door());
        EXPECT_EQ(door()->error, std::optional<std::string>(c.message)) << c.message;
        EXPECT_FALSE(door()->busy);
        EXPECT_EQ(door()->mode, c.mode);
        EXPECT_EQ(state().generation, generation);
        EXPECT_FALSE(marked(state().password));
    }
}

TEST_F(AccountForm, RefusalsShowTheServersWordsAndMarkThePassword) {
    struct Case {
        AccountMode mode;
        std::string_view username, password, code, message;
    };
    const Case cases[] = {
        {AccountMode::SignIn, "mira", "wrong password!", "", "Wrong username or password."},
        {AccountMode::SignIn, "leaked", password, "",
         "Your password has leaked. Change it in Vorn, then sign in here."},
        {AccountMode::CreateAccount, "mira", password, "", "That username is taken."},
        {AccountMode::Recover, "mira", password, "WRONG", "Wrong username or recovery code."},
    };
    for (const Case& c : cases) {
        set_mode(c.mode);
        const auto generation = state().generation;
        fill(c.username, c.password, c.code);
        submit_and_settle();
        ASSERT_TRUE(door());
        EXPECT_EQ(door()->error, std::optional<std::string>(c.message));
        EXPECT_EQ(door()->mode, c.mode);
        EXPECT_EQ(state().generation, generation);
        EXPECT_TRUE(marked(state().password));
        EXPECT_TRUE(focused(state().password));
        EXPECT_EQ(text(state().password), c.password);
    }
}

TEST_F(AccountForm, CreatingAnAccountShowsItsRecoveryCodeOnceThenGoesHome) {
    set_mode(AccountMode::CreateAccount);
    fill("newcomer", password);
    submit();
    ASSERT_TRUE(wait_for(
        [](const Launcher& l) { return std::holds_alternative<screen::RecoveryCode>(l.screen); }));
    EXPECT_FALSE(recovery()->code.empty());
    EXPECT_EQ(recovery()->session->username, "newcomer");
    EXPECT_EQ(text(state().password), "");
    EXPECT_EQ(state().generation, 3u);
    EXPECT_TRUE(launcher_focused());

    const auto session = recovery()->session;
    act([](Launcher& l, kit::Window& w, kit::Context<Launcher>& cx) {
        l.continue_from_recovery_code(w, cx);
    });
    ASSERT_TRUE(home());
    EXPECT_EQ(*home()->session, *session);
    EXPECT_EQ(state().generation, 4u);
    // Only on the recovery-code screen.
    act([](Launcher& l, kit::Window& w, kit::Context<Launcher>& cx) {
        l.continue_from_recovery_code(w, cx);
    });
    EXPECT_EQ(state().generation, 4u);
}

TEST_F(AccountForm, RecoveringSendsTheTrimmedCodeAndShowsTheNewOne) {
    set_mode(AccountMode::Recover);
    fill(" mira", "a brand new long password", "\u00A0ABCD-EFGH-IJKL\n");
    submit();
    ASSERT_TRUE(wait_for(
        [](const Launcher& l) { return std::holds_alternative<screen::RecoveryCode>(l.screen); }));
    EXPECT_NE(recovery()->code, "ABCD-EFGH-IJKL");
    EXPECT_EQ(text(state().recovery_code), "\u00A0ABCD-EFGH-IJKL\n");
}

TEST_F(AccountForm, OnlyACreatedOrRecoveredAccountsNonEmptyCodeIsShown) {
    struct Case {
        const char* what;
        AccountMode mode;
        std::optional<Json> recovery;  // none: no such member
        bool shown;
    };
    const Case cases[] = {
        {"create, a code", AccountMode::CreateAccount, "ABCD-EFGH", true},
        {"create, an empty code", AccountMode::CreateAccount, "", false},
        {"create, a number", AccountMode::CreateAccount, 1234, false},
        {"create, no code", AccountMode::CreateAccount, std::nullopt, false},
        {"sign in, a code", AccountMode::SignIn, "ABCD-EFGH", false},
    };
    for (const Case& c : cases) {
        Json answer = {
            {"mustChange", false}, {"session", "s"}, {"user", {{"name", "Mira"}}}, {"device", "d"}};
        if (c.recovery) answer["recovery"] = *c.recovery;
        const Json rule = {{"path", c.mode == AccountMode::SignIn ? "/api/account/login"
                                                                  : "/api/account/register"},
                           {"times", 1},
                           {"status", 200},
                           {"body", answer.dump()}};
        server().add_fault(rule.dump());
        set_mode(c.mode);
        fill("mira", password);
        submit_and_settle();
        if (c.shown) {
            ASSERT_TRUE(recovery()) << c.what;
            EXPECT_EQ(recovery()->code, "ABCD-EFGH") << c.what;
        } else {
            EXPECT_TRUE(home()) << c.what;
        }
    }
}

TEST_F(AccountForm, AModeChangeClearsTheMarkOfEveryField) {
    for (const auto* field : {&state().username, &state().password, &state().recovery_code})
        field->update(app(), [](Field& f, kit::Context<Field>& cx) { f.set_error(true, cx); });
    set_mode(AccountMode::CreateAccount);
    EXPECT_FALSE(marked(state().username));
    EXPECT_FALSE(marked(state().password));
    EXPECT_FALSE(marked(state().recovery_code));
}

TEST_F(AccountForm, AUsernameOfSpacesCountsAsTypedForTheFocus) {
    type(state().username, "  ");
    set_mode(AccountMode::Recover);
    EXPECT_TRUE(focused(state().recovery_code));
}

TEST_F(AccountForm, ChangingModeEmptiesTheSecretsClearsTheMarksAndStopsWaiting) {
    fill("mira", "wrong password!");
    submit_and_settle();
    ASSERT_TRUE(marked(state().password));
    type(state().recovery_code, "CODE");

    const auto generation = state().generation;
    set_mode(AccountMode::SignIn);  // the same mode counts too
    EXPECT_EQ(state().generation, generation + 1);
    EXPECT_EQ(door()->mode, AccountMode::SignIn);
    EXPECT_FALSE(door()->error);
    EXPECT_EQ(text(state().username), "mira");
    EXPECT_EQ(text(state().password), "");
    EXPECT_EQ(text(state().recovery_code), "");
    EXPECT_FALSE(marked(state().password));
    EXPECT_TRUE(focused(state().password)) << "a username is there already";

    fill("", "");
    set_mode(AccountMode::Recover);
    EXPECT_TRUE(focused(state().username));
    type(state().username, "mira");
    set_mode(AccountMode::Recover);
    EXPECT_TRUE(focused(state().recovery_code));

    set_mode(AccountMode::SignIn);
    fill("mira", password);
    submit();
    ASSERT_TRUE(door()->busy);
    set_mode(AccountMode::Recover);
    EXPECT_FALSE(door()->busy);
    // The reply in flight still lands, whatever the form shows now.
    ASSERT_TRUE(
        wait_for([](const Launcher& l) { return std::holds_alternative<screen::Home>(l.screen); }));
}

TEST_F(AccountForm, FocusOrderFollowsTheMode) {
    const Launcher& l = state();
    using Order = std::vector<kit::Entity<Field>>;
    EXPECT_EQ(l.account_focus_order(AccountMode::SignIn), (Order{l.username, l.password}));
    EXPECT_EQ(l.account_focus_order(AccountMode::CreateAccount), (Order{l.username, l.password}));
    EXPECT_EQ(l.account_focus_order(AccountMode::Recover),
              (Order{l.username, l.recovery_code, l.password}));
}

TEST_F(AccountForm, TabWalksTheModesFieldsAndWrapsAround) {
    EXPECT_TRUE(focused(state().username)) << "the empty form starts on the username";
    // Nothing focused, or the Launcher itself: the first field.
    window().blur();
    tab();
    EXPECT_TRUE(focused(state().username));
    tab();
    EXPECT_TRUE(focused(state().password));
    tab();
    EXPECT_TRUE(focused(state().username));

    set_mode(AccountMode::Recover);
    act([](Launcher& l, kit::Window& w, kit::Context<Launcher>&) { l.focus_handle.focus(w); });
    for (const auto* expected :
         {&state().username, &state().recovery_code, &state().password, &state().username}) {
        tab();
        EXPECT_TRUE(focused(*expected));
    }
}

TEST_F(AccountForm, SubmitDoesNothingAwayFromTheForm) {
    fill("mira", password);
    submit();
    ASSERT_TRUE(
        wait_for([](const Launcher& l) { return std::holds_alternative<screen::Home>(l.screen); }));
    const auto generation = state().generation;
    fill("mira", password);
    submit();
    EXPECT_TRUE(home());
    EXPECT_EQ(state().generation, generation);
}

class UnreachableForm : public LauncherTest {};

TEST_F(UnreachableForm, AnUnreachableServerIsSaidPlainlyAndMarksNoField) {
    use_unreachable_server();
    open_launcher_and_settle();
    // No account file: the splash leads to the empty form, the self-update failing silently.
    ASSERT_TRUE(door());
    EXPECT_FALSE(door()->error);
    fill("mira", password);
    submit_and_settle();
    EXPECT_EQ(door()->error, std::optional<std::string>("Can't reach the Vorn server."));
    EXPECT_FALSE(marked(state().password));
    EXPECT_TRUE(focused(state().password));
    EXPECT_EQ(state().generation, 1u);
}

}  // namespace
}  // namespace vorn::launcher::testing_support
