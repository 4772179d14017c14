// The account screens of the real vorn-launcher-dev under Xvfb and openbox, against the dev
// server: both run in a network namespace of their own, the server on the flavour's port 8443,
// with a data folder per test. Keys go in through xdotool, the clipboard comes back through
// xclip, and what the window shows is read from screenshots saved in the build folder.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "screen.h"
#include "serve_and_launch.h"
#include "vorn_test_support/dev_material.h"
#include "vorn_test_support/seed.h"
#include "vorn_test_support/temp_dir.h"
#include "x_session.h"

namespace {

using namespace kit::x11_testing;
namespace fs = std::filesystem;
using vorn::test_support::TempDir;

// Where the account card puts things in the 960 × 600 window (the card's column runs from
// x 48 to 356), once the items have risen into place.
struct Point {
    int x, y;
};
constexpr int kSignInButtonY = 444, kLinksY = 497, kRecoveryButtonsY = 386;
constexpr Point kSignInButton{202, kSignInButtonY};
constexpr Point kCreateLink{80, kLinksY};
constexpr Point kForgotLink{310, kLinksY};
// The sign-in form's two fields, and the password field's reveal toggle.
constexpr Point kUsernameField{200, 290};
constexpr Point kPasswordField{200, 380};
constexpr Point kReveal{330, 380};
constexpr Point kCopy{123, kRecoveryButtonsY};
constexpr Point kContinue{281, kRecoveryButtonsY};
// Inside the buttons, clear of their labels.
constexpr Point kSignInButtonEdge{54, kSignInButtonY - 20};
constexpr Point kCopyEdge{54, kRecoveryButtonsY - 20};
constexpr Point kContinueEdge{212, kRecoveryButtonsY - 20};
// The code box's rows, right above the two buttons.
constexpr int kCodeTop = kRecoveryButtonsY - 26 - 14 - 64, kCodeBottom = kCodeTop + 64;

// The home screen's update check asks for the editions first; this rule answers that request
// as usual and is gone once it has been used, so an empty list of rules shows the home screen
// was reached.
constexpr const char* kEditionsMark =
    R"({"path": "/api/releases/editions/*", "times": 1, "delayMs": 1})";

bool is_white(QRgb p) {
    return qRed(p) >= 250 && qGreen(p) >= 250 && qBlue(p) >= 250;
}
bool is_red(QRgb p) {
    return qRed(p) > 150 && qRed(p) - qGreen(p) > 90;
}

class AccountScreens : public testing::Test {
protected:
    static void SetUpTestSuite() {
        x_ = new XSession;
        why_ = x_->start(1024, 768);
    }
    static void TearDownTestSuite() {
        delete x_;
        x_ = nullptr;
    }
    void SetUp() override {
        if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(why_.empty()) << why_;
        fs::create_directories(VORN_SCREENSHOT_DIR);
    }
    void TearDown() override { quit(); }

    // Starts server and launcher on the server's data folder and a new launcher data folder,
    // and waits for the sign-in form, risen into place.
    void launch(std::vector<std::string> faults = {}) {
        quit();
        home_ = std::make_unique<TempDir>();
        faults.push_back(kEditionsMark);
        std::vector<std::string> server_arguments;
        for (const std::string& f : faults)
            server_arguments.insert(server_arguments.end(), {"--fault", f});
        pid_ = spawn(vorn::test_support::serve_and_launch(
            VORN_RUN_ISOLATED, server_data_.path().string(), home_->path().string(),
            VORN_LAUNCHER_DEV, home_->path().string(), server_arguments));
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(eventually([&] { return !(id_ = find_window("^Vorn$")).empty(); }))
            << "the launcher's window did not show";
        ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", id_}).status, 0);
        form_ = settled("form", vorn::journey::card_submit);
        ASSERT_FALSE(form_.isNull()) << "no sign-in form";
        ASSERT_TRUE(is_white(at(form_, kSignInButtonEdge))) << "not the sign-in form";
    }
    void quit() {
        if (pid_ > 0 && HasFailure()) {
            std::cerr << vorn::test_support::pair_output(home_->path().string());
            screenshot(std::string("failed-") +
                       testing::UnitTest::GetInstance()->current_test_info()->name());
        }
        stop(pid_);
        pid_ = -1;
        eventually([] { return find_window("^Vorn$").empty(); });
    }

    static QRgb at(const QImage& shot, Point p) { return shot.pixel(p.x, p.y); }

    // Saves what the window shows as account-<name>.png.
    QImage screenshot(const std::string& name) {
        const std::string path = std::string(VORN_SCREENSHOT_DIR) + "/account-" + name + ".png";
        if (run({VORN_X11_SCREENSHOT, path, id_}).status != 0) return {};
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }
    // Waits until a screenshot passes `ok`; the last one is kept under `name`.
    bool shows(const std::string& name, const std::function<bool(const QImage&)>& ok,
               std::chrono::milliseconds timeout = patience) {
        return eventually(
            [&] {
                const QImage s = screenshot(name);
                return !s.isNull() && s.width() == 960 && ok(s);
            },
            timeout);
    }
    // Waits until the card's items have risen into place after a change of screen: the rows of
    // its button (`button` finds them) the same in two shots in a row, and not those of the
    // screen `before`. Returns that shot, or a null image.
    using Rows = vorn::journey::Rows;
    QImage settled(const std::string& name, Rows (*button)(const QImage&),
                   const QImage& before = {}) {
        const Rows old = before.isNull() ? Rows{} : button(before);
        Rows last;
        QImage shot;
        const bool ok = shows(name, [&](const QImage& s) {
            const Rows now = button(s);
            const bool still = !now.empty() && now.top == last.top && now.bottom == last.bottom;
            last = now;
            shot = s;
            return still && (now.top != old.top || now.bottom != old.bottom);
        });
        return ok ? shot : QImage();
    }

    void keys(std::initializer_list<std::string> names) {
        std::vector<std::string> argv{"xdotool", "key", "--window", id_, "--delay", "80"};
        argv.insert(argv.end(), names.begin(), names.end());
        run(argv);
    }
    void type(const std::string& text) {
        run({"xdotool", "type", "--window", id_, "--delay", "60", text});
    }
    void click(Point p) {
        run({"xdotool", "mousemove", "--window", id_, std::to_string(p.x), std::to_string(p.y)});
        run({"xdotool", "click", "1"});
    }

    // Asks the dev server from inside the pair's network namespace.
    std::string dev_server(const std::string& method, const std::string& path) {
        std::vector<std::string> argv{"nsenter",
                                      "--net=/proc/" + std::to_string(pid_) + "/ns/net",
                                      "curl",
                                      "-s",
                                      "--cacert",
                                      vorn::test_support::dev_ca_file().string(),
                                      "-X",
                                      method,
                                      "https://127.0.0.1:8443" + path};
        // A POST says its length, even when empty: the server reads no more.
        if (method == "POST") argv.insert(argv.end(), {"-d", ""});
        return run(argv).out;
    }
    // The fault rules in force.
    std::string faults() { return dev_server("GET", "/_dev/faults"); }
    // The home screen's update check has asked the server for the editions.
    bool reached_home() {
        return eventually([&] {
            const std::string rules = faults();
            return rules.starts_with(R"({"faults":[)") &&
                   rules.find("/api/releases/editions/") == std::string::npos;
        });
    }

    // The account file the launcher keeps once signed in.
    std::string account_file() {
        std::ifstream in(home_->path() / "vorn" / "account.json");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void sign_in(const std::string& username, const std::string& password) {
        type(username);
        keys({"Tab"});
        type(password);
        keys({"Return"});
    }

    // The recovery screen's code read back: the light ink of its box, as wide as the code set in
    // the box's font.
    static void expect_code_shown(const QImage& shot, const std::string& code) {
        int left = 960, right = 0;
        for (int y = kCodeTop; y < kCodeBottom; ++y)
            for (int x = 48; x < 356; ++x)
                if (is_white(shot.pixel(x, y)))
                    left = std::min(left, x), right = std::max(right, x + 1);
        const int id = QFontDatabase::addApplicationFont(VORN_CODE_FONT);
        QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
        font.setPixelSize(26);
        font.setWeight(QFont::Bold);
        const qreal width = QFontMetricsF(font).horizontalAdvance(QString::fromStdString(code));
        EXPECT_NEAR(right - left, width, 8) << "the code box does not show " << code;
        EXPECT_NEAR((left + right) / 2.0, 202, 4) << "the code is centred in its box";
    }

    static inline XSession* x_ = nullptr;
    static inline std::string why_;
    TempDir server_data_;
    std::unique_ptr<TempDir> home_;
    pid_t pid_ = -1;
    std::string id_;
    QImage form_;  // the sign-in form as launch() saw it settle
};

TEST_F(AccountScreens, SignInWithTheKeyboardOnlyAndAWrongPasswordFirst) {
    vorn::test_support::seed_account(server_data_.path(),
                                     {.username = "ada", .password = "correct horse battery"});
    // The second sign-in is held until its busy button has been seen.
    ASSERT_NO_FATAL_FAILURE(launch({R"({"path": "/api/account/login", "times": 1})",
                                    R"({"path": "/api/account/login", "gate": "sign-in"})"}));
    screenshot("x11-sign-in");

    // The username field has the focus from the start.
    sign_in("ada", "not the password");
    QImage error;
    ASSERT_TRUE(shows("x11-error", [&](const QImage& s) {
        error = s;
        int red = 0;
        for (int y = 300; y < 560; ++y)
            for (int x = 72; x < 356; ++x) red += is_red(s.pixel(x, y));
        return red > 100;
    })) << "no error row";
    // The password field's frame is red; under it, the server's message in red, from 24 px
    // right of the alert glyph, inside the card.
    int frame_rows = 0, frame_bottom = 0;
    for (int y = 0; y < 600; ++y)
        if (is_red(error.pixel(355, y))) ++frame_rows, frame_bottom = y + 1;
    EXPECT_GT(frame_rows, 30) << "the password field is not marked";
    int left = 960, right = 0;
    for (int y = frame_bottom + 6; y < 600; ++y)
        for (int x = 66; x < 404; ++x)
            if (is_red(error.pixel(x, y))) left = std::min(left, x), right = std::max(right, x + 1);
    QFontDatabase::addApplicationFont(VORN_BODY_FONT);
    QFont font("Barlow");
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    const qreal width = QFontMetricsF(font).horizontalAdvance("Wrong username or password.");
    EXPECT_NEAR(right - left, width, 6) << "not the server's message";
    EXPECT_NEAR(left, 72, 3);
    EXPECT_LE(right, 356);

    // The password field has the focus: typing there clears its mark. The first login answer
    // was the wrong password's; the next one waits at the gate.
    keys({"ctrl+a", "BackSpace"});
    type("correct horse battery");
    ASSERT_TRUE(shows("x11-unmarked", [](const QImage& s) {
        int frame_red = 0;
        for (int y = 0; y < 600; ++y) frame_red += is_red(s.pixel(355, y));
        return frame_red == 0;
    })) << "the password field kept its mark";
    keys({"Return"});
    EXPECT_TRUE(shows("x11-busy", [](const QImage& s) {
        const QRgb p = at(s, kSignInButtonEdge);
        return qRed(p) < 60 && qGreen(p) < 60;
    })) << "no busy button";
    dev_server("POST", "/_dev/gates/sign-in");
    EXPECT_TRUE(reached_home()) << faults();
    screenshot("x11-home");
    EXPECT_NE(account_file().find("\"username\":\"ada\""), std::string::npos) << account_file();
}

TEST_F(AccountScreens, CreateAnAccountThenRecoverItsPasswordWithTheCode) {
    ASSERT_NO_FATAL_FAILURE(launch());
    click(kCreateLink);
    ASSERT_FALSE(settled("x11-create-account", vorn::journey::card_submit, form_).isNull())
        << "the form did not turn to CREATE ACCOUNT";
    // The username field is empty, so it has the focus.
    sign_in("bea", "a password long enough");
    const QImage shown = settled("x11-recovery-code", vorn::journey::card_continue);
    ASSERT_FALSE(shown.isNull()) << "no recovery code";
    ASSERT_TRUE(is_white(at(shown, kContinueEdge)) && !is_white(at(shown, kCopyEdge)))
        << "no recovery code";

    // COPY puts the code on the clipboard, as shown.
    ASSERT_TRUE(put_clipboard("before"));
    click(kCopy);
    std::string code;
    ASSERT_TRUE(eventually([&] { return (code = clipboard()) != "before" && !code.empty(); }))
        << "COPY wrote nothing";
    expect_code_shown(shown, code);
    // Enter and tab change nothing here: a COPY pressed after them has been handled after them.
    ASSERT_TRUE(put_clipboard("before"));
    keys({"Return", "Tab", "Return"});
    click(kCopy);
    EXPECT_TRUE(eventually([&] { return clipboard() == code; })) << "COPY after the keys";
    const QImage after_keys = screenshot("x11-recovery-code-after-keys");
    EXPECT_TRUE(is_white(at(after_keys, kContinueEdge)));
    EXPECT_NE(faults().find("/api/releases/editions/"), std::string::npos)
        << "the home screen showed";
    click(kContinue);
    EXPECT_TRUE(reached_home()) << faults();

    // A new machine: forgot password, with the code from the clipboard.
    ASSERT_NO_FATAL_FAILURE(launch());
    click(kForgotLink);
    ASSERT_FALSE(settled("x11-forgot-password", vorn::journey::card_submit, form_).isNull())
        << "the form did not turn to FORGOT PASSWORD";
    type("bea");
    keys({"Tab"});
    type(code);
    keys({"Tab"});
    type("another long password");
    keys({"Return"});
    ASSERT_FALSE(settled("x11-recovery-code-again", vorn::journey::card_continue).isNull())
        << "the code was not taken";
    click(kContinue);
    EXPECT_TRUE(reached_home()) << faults();

    // And the new password signs in, with the mouse this time.
    ASSERT_NO_FATAL_FAILURE(launch());
    type("bea");
    keys({"Tab"});
    type("another long password");
    click(kSignInButton);
    EXPECT_TRUE(reached_home()) << faults();
}

// One burst of keys, as a password manager or a fast typist on a busy machine sends them: the
// username, Tab, the password and Return with no pause between keys. Text typed right after
// the Tab reaches the password field whole, and Return submits it.
TEST_F(AccountScreens, AUsernameTabPasswordReturnBurstSignsIn) {
    vorn::test_support::seed_account(server_data_.path(),
                                     {.username = "ada", .password = "correct horse battery"});
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(launch());
        std::vector<std::string> burst{"xdotool", "key", "--window", id_, "--delay", "0"};
        for (char c : std::string("ada\tcorrect horse battery\n"))
            burst.push_back(c == '\t' ? "Tab" : c == '\n' ? "Return" : c == ' ' ? "space" : std::string(1, c));
        ASSERT_EQ(run(burst).status, 0);
        // Either the account file comes, or the form shows why not in its red error row.
        bool refused = false;
        ASSERT_TRUE(eventually(
            [&] {
                if (account_file().find("\"username\":\"ada\"") != std::string::npos) return true;
                const QImage s = screenshot("x11-burst");
                int red = 0;
                for (int y = 300; y < 560 && s.width() == 960; ++y)
                    for (int x = 72; x < 356; ++x) red += is_red(s.pixel(x, y));
                return refused = red > 100;
            }))
            << "neither signed in nor refused";
        EXPECT_FALSE(refused) << "the form refused the burst (see account-x11-burst.png)";
        quit();
    }
}

// A quick typist's burst: the username, Tab, the password, then a click back into the username
// field, all sent at once. Keys typed for the password field reach it, and only it, whatever
// the click overtakes.
TEST_F(AccountScreens, APasswordTypedBeforeAClickStaysInThePasswordField) {
    const std::string username = "ada", password = "s3cr3tPW";
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(launch());
        // One xdotool command: no pause between the keys and the click.
        std::vector<std::string> burst{"xdotool", "key", "--window", id_, "--delay", "0"};
        for (char c : username + "\t" + password)
            burst.push_back(c == '\t' ? "Tab" : std::string(1, c));
        burst.insert(burst.end(), {"mousemove", "--window", id_, std::to_string(kUsernameField.x),
                                   std::to_string(kUsernameField.y), "click", "1"});
        ASSERT_EQ(run(burst).status, 0);
        // A field read back through the clipboard, with a mark typed at its end so that even an
        // empty field copies something. The keys after the click go to the field it focused.
        auto copied = [&] {
            keys({"End", "numbersign", "ctrl+a", "ctrl+c"});
            std::string text;
            eventually([&] { return (text = clipboard()) != "before"; });
            return text;
        };
        ASSERT_TRUE(put_clipboard("before"));
        const std::string in_username = copied();
        ASSERT_TRUE(put_clipboard("before"));
        click(kReveal);
        click(kPasswordField);
        const std::string in_password = copied();
        screenshot("x11-typed-before-click");
        EXPECT_EQ(in_username, username + "#") << "keys typed for the password reached the username";
        EXPECT_EQ(in_password, password + "#");
        quit();
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Font metrics only; the launcher itself runs on the X server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
