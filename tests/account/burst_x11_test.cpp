// Typing the sign-in form in one burst, as a password manager or a fast typist on a busy machine
// does: the username, Tab, the password and Enter with no pause between keys. The real
// vorn-launcher-dev runs under Xvfb and openbox against the dev server, both in a network
// namespace of their own; the account file it writes shows that the sign-in took.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "serve_and_launch.h"
#include "vorn_test_support/seed.h"
#include "vorn_test_support/temp_dir.h"
#include "x_session.h"

namespace {

using namespace kit::x11_testing;
namespace fs = std::filesystem;
using vorn::test_support::TempDir;

// Inside the sign-in button, clear of its label; and the column the form's error row uses.
constexpr int kButtonEdgeX = 54, kButtonEdgeY = 424;

// One xdotool command: the username, Tab, the password and Return, no pause between keys.
std::vector<std::string> burst(const std::string& username, const std::string& password, const std::string& window) {
    std::vector<std::string> argv{"xdotool", "key", "--window", window, "--delay", "0"};
    const auto add = [&](const std::string& text) {
        for (char c : text) argv.push_back(c == ' ' ? "space" : std::string(1, c));
    };
    add(username);
    argv.push_back("Tab");
    add(password);
    argv.push_back("Return");
    return argv;
}

bool is_white(QRgb p) { return qRed(p) >= 250 && qGreen(p) >= 250 && qBlue(p) >= 250; }
bool is_red(QRgb p) { return qRed(p) > 150 && qRed(p) - qGreen(p) > 90; }

class SignInBurst : public testing::Test {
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
        if (!x_->xvfb_started()) GTEST_SKIP() << why_ << "; the sign-in burst did not run";
        ASSERT_TRUE(why_.empty()) << why_;
        fs::create_directories(VORN_SCREENSHOT_DIR);
        vorn::test_support::seed_account(server_data_.path(),
                                         {.username = "ada", .password = "correct horse battery"});
    }
    void TearDown() override { stop(pid_); }

    QImage screenshot() {
        const std::string path = std::string(VORN_SCREENSHOT_DIR) + "/account-burst.png";
        if (run({VORN_X11_SCREENSHOT, path, id_}, {}, true, 30s).status != 0) return {};
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }
    std::string account_file() const {
        std::ifstream in(home_->path() / "vorn" / "account.json");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Server and launcher on a new data folder, up to the sign-in form with the window active.
    void launch() {
        if (pid_ > 0) {
            stop(pid_);
            pid_ = -1;
            ASSERT_TRUE(eventually([] { return find_window("^Vorn$").empty(); }, 60s))
                << "the last launcher's window stayed";
        }
        home_ = std::make_unique<TempDir>();
        pid_ = spawn(vorn::test_support::serve_and_launch(VORN_RUN_ISOLATED, server_data_.path().string(),
                                                          home_->path().string(), VORN_LAUNCHER_DEV,
                                                          home_->path().string(), {}));
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(eventually([&] { return !(id_ = find_window("^Vorn$")).empty(); }, 60s))
            << "the launcher's window did not show";
        ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", id_}).status, 0);
        ASSERT_TRUE(eventually(
            [&] {
                const QImage s = screenshot();
                return s.width() == 960 && is_white(s.pixel(kButtonEdgeX, kButtonEdgeY));
            },
            60s))
            << "no sign-in form";
    }

    static inline XSession* x_ = nullptr;
    static inline std::string why_;
    TempDir server_data_;
    std::unique_ptr<TempDir> home_;
    pid_t pid_ = -1;
    std::string id_;
};

TEST_F(SignInBurst, UsernameTabPasswordEnterSignsIn) {
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_EQ(run(burst("ada", "correct horse battery", id_)).status, 0);
        // Either the account file comes, or the form says why not (a red error row).
        bool refused = false;
        ASSERT_TRUE(eventually(
            [&] {
                if (account_file().find("\"username\":\"ada\"") != std::string::npos) return true;
                const QImage s = screenshot();
                int red = 0;
                for (int y = 300; y < 560 && s.width() == 960; ++y)
                    for (int x = 72; x < 356; ++x) red += is_red(s.pixel(x, y));
                return refused = red > 100;
            },
            60s))
            << "neither signed in nor refused";
        EXPECT_FALSE(refused) << "the form refused the burst (see account-burst.png)";
    }
}

}  // namespace
