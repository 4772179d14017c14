// The text field under a real X server: keys typed with xdotool (non-ASCII too), Tab between
// two fields, the clipboard through xclip both ways, a mouse drag, and composition through a
// real input method (IBus with the m17n Latin post-fix engine) with its underline found in a
// screenshot. Skipped only where Xvfb (or, for the input method's test, IBus) is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "x_session.h"

namespace {

using namespace kit::x11_testing;

// Reads what a child writes to `fd` until it has said `marker` or `timeout` passes.
std::string read_until(int fd, std::string_view marker, std::chrono::milliseconds timeout) {
    std::string said;
    eventually(
        [&] {
            pollfd p{fd, POLLIN, 0};
            char buf[256];
            if (poll(&p, 1, 0) > 0) {
                const ssize_t n = read(fd, buf, sizeof buf);
                if (n > 0) said.append(buf, size_t(n));
            }
            return said.find(marker) != std::string::npos;
        },
        timeout);
    return said;
}

struct Box {
    float x = 0, y = 0, width = 0, height = 0;
    int cx() const { return static_cast<int>(x + width / 2); }
    int cy() const { return static_cast<int>(y + height / 2); }
};

class FieldX11 : public testing::Test {
protected:
    void SetUp() override {
        if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
        const std::string why = x_.start();
        ASSERT_TRUE(why.empty()) << why;
    }
    void TearDown() override {
        stop(probe_);
        if (said_ >= 0) close(said_);
    }

    // Starts the probe, brings its window to the front and waits until it takes keys.
    void launch() {
        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        probe_ = spawn({FIELD_PROBE}, out[1]);
        close(out[1]);
        ASSERT_GT(probe_, 0);
        ASSERT_TRUE(eventually([&] { return !(id_ = find_window("^field-probe$")).empty(); }))
            << "the probe's window did not show";
        ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", id_}).status, 0);
        said_ = out[0];
        const std::string said = read_until(said_, "ready", patience);
        ASSERT_NE(said.find("ready"), std::string::npos) << "the probe did not take the focus";
        std::istringstream lines(said);
        for (std::string name; lines >> name && name != "ready";) {
            Box b;
            lines >> b.x >> b.y >> b.width >> b.height;
            boxes_[name] = b;
        }
        ASSERT_EQ(boxes_.size(), 3u) << said;
    }

    // Presses F12 and waits until the probe says it has handled and drawn every key and press
    // before it.
    bool landed() {
        keys({"F12"});
        return read_until(said_, "mark", patience).find("mark") != std::string::npos;
    }

    void keys(std::initializer_list<std::string> names) {
        std::vector<std::string> argv{"xdotool", "key", "--delay", "60"};
        argv.insert(argv.end(), names.begin(), names.end());
        run(argv);
    }
    void type(const std::string& text) { run({"xdotool", "type", "--delay", "150", text}); }
    // Waits until the clipboard holds `want`; returns what it last held.
    std::string clipboard_becomes(const std::string& want) {
        std::string held;
        eventually([&] { return (held = clipboard()) == want; });
        return held;
    }
    void press_at(int x, int y) {
        run({"xdotool", "mousemove", "--window", id_, std::to_string(x), std::to_string(y)});
        run({"xdotool", "click", "1"});
    }
    std::string screenshot(const std::string& name) {
        std::filesystem::create_directories(VORN_SCREENSHOT_DIR);
        const std::string path = std::string(VORN_SCREENSHOT_DIR) + "/" + name + ".png";
        EXPECT_EQ(run({VORN_X11_SCREENSHOT, path, id_}).status, 0);
        return path;
    }

    XSession x_;
    pid_t probe_ = -1;
    int said_ = -1;  // what the probe prints
    std::string id_;
    std::map<std::string, Box> boxes_;
};

TEST_F(FieldX11, TypingTabTheClipboardAndADrag) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::string text = "H\xC3\xA9llo w\xC3\xB6rld \xC3\xB1";  // Héllo wörld ñ
    // xdotool types a character the keymap lacks by binding it to a spare key for a moment;
    // on a loaded machine the program can read that key after the binding is gone and see
    // nothing. So a lost character is typed again, a few times, from an emptied field.
    std::string copied;
    for (int attempt = 0; attempt < 3 && copied != text; ++attempt) {
        keys({"ctrl+a", "BackSpace"});
        type(text);
        keys({"ctrl+a", "ctrl+c"});
        if (landed()) copied = clipboard();
    }
    EXPECT_EQ(copied, text) << "typed text, non-ASCII included";

    // Text with CRLF line ends, from another program: each line feed becomes a space.
    ASSERT_TRUE(put_clipboard("one\r\ntwo\r\n"));
    keys({"ctrl+a", "ctrl+v", "ctrl+a", "ctrl+c"});
    EXPECT_EQ(clipboard_becomes("one\r two\r "), "one\r two\r ");

    // Tab to the masked field: its text stays off the clipboard until revealed.
    keys({"Tab"});
    type("s3cr3t!");
    ASSERT_TRUE(put_clipboard("before"));
    keys({"ctrl+a", "ctrl+c", "ctrl+x"});
    ASSERT_TRUE(landed());
    EXPECT_EQ(clipboard(), "before") << "nothing copied out of a masked field";
    screenshot("field-x11-masked");
    const Box reveal = boxes_["reveal"];
    press_at(reveal.cx(), reveal.cy());
    keys({"ctrl+a", "ctrl+c"});
    EXPECT_EQ(clipboard_becomes("s3cr3t!"), "s3cr3t!")
        << "Tab moved the typing, the reveal shows it";
    ASSERT_TRUE(landed());
    screenshot("field-x11-revealed");

    // A drag from beyond the plain field's text to inside its first word selects a tail of it.
    const Box user = boxes_["username"];
    const int y = user.cy(), from = static_cast<int>(user.x + user.width - 4);
    const int to = static_cast<int>(user.x + 20);
    run({"xdotool", "mousemove", "--window", id_, std::to_string(from), std::to_string(y),
         "mousedown", "1"});
    for (int step = 1; step <= 8; ++step)
        run({"xdotool", "mousemove", "--window", id_, std::to_string(from + (to - from) * step / 8),
             std::to_string(y)});
    run({"xdotool", "mouseup", "1"});
    ASSERT_TRUE(landed());
    screenshot("field-x11-selected");
    keys({"ctrl+c"});
    const std::string all = "one\r two\r ";
    std::string tail;
    EXPECT_TRUE(eventually([&] {
        tail = clipboard();
        return !tail.empty() && tail.size() < all.size() && all.ends_with(tail);
    })) << "copied "
        << tail;
}

// IBus in a D-Bus session of its own, its configuration in a folder of its own.
class InputMethod {
public:
    // Empty when the input method runs with the engine selected, else why not.
    std::string start(const std::string& engine) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return "no pipe";
        bus_ = spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, out[1]);
        close(out[1]);
        const std::string address = read_until(out[0], "\n", patience);
        close(out[0]);
        if (bus_ <= 0 || trim(address).empty()) return "dbus-daemon did not start";
        setenv("DBUS_SESSION_BUS_ADDRESS", trim(address).c_str(), 1);
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        setenv("QT_IM_MODULE", "ibus", 1);
        setenv("XMODIFIERS", "@im=ibus", 1);
        daemon_ = spawn({"ibus-daemon", "--xim", "--replace", "--panel=disable"});
        if (daemon_ <= 0) return "ibus-daemon did not start";
        if (!select(engine)) return "ibus did not take the engine " + engine;
        return {};
    }
    bool select(const std::string& engine) {
        // Asked again until it answers with the engine: its exit status is no guide (it fails
        // when it cannot also set the engine's keyboard layout, which needs no setting here).
        return eventually([&] {
            run({"sh", "-c", "exec ibus engine \"$0\" 2>/dev/null", engine}, {}, false);
            return trim(run({"sh", "-c", "exec ibus engine 2>/dev/null"}).out) == engine;
        });
    }
    ~InputMethod() {
        stop(daemon_);
        stop(bus_);
        for (const char* v :
             {"DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME", "QT_IM_MODULE", "XMODIFIERS"})
            unsetenv(v);
        std::filesystem::remove_all(config_);
    }

private:
    std::string config_ =
        std::filesystem::temp_directory_path() / ("field-ibus-" + std::to_string(getpid()));
    pid_t bus_ = -1, daemon_ = -1;
};

// The rows of the image where a bright run starts at x0 and is at least `length` long.
std::vector<int> runs_from(const QImage& image, int x0, int top, int bottom, int length) {
    std::vector<int> rows;
    for (int y = top; y < bottom; ++y) {
        int n = 0;
        while (x0 + n < image.width() && qGray(image.pixel(x0 + n, y)) > 200) ++n;
        if (n >= length) rows.push_back(y);
    }
    return rows;
}

TEST_F(FieldX11, ARealInputMethodComposesWithAnUnderlineThenCommits) {
    if (!installed("ibus-daemon") || !installed("dbus-daemon"))
        GTEST_SKIP() << "IBus is not installed";
    const std::string engine = "m17n:t:latn-post";
    InputMethod im;
    const std::string why = im.start(engine);
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(im.select(engine)) << "the engine, once the window has the focus";

    // a, then ' turns the pre-edit into á: composed, not yet committed.
    type("a'");
    const Box user = boxes_["username"];
    const int left = static_cast<int>(user.x), top = static_cast<int>(user.y);
    const int bottom = static_cast<int>(user.y + user.height);
    std::vector<int> underline;
    std::string shot;
    ASSERT_TRUE(eventually([&] {
        shot = screenshot("field-x11-composing");
        underline = runs_from(QImage(QString::fromStdString(shot)), left, top, bottom, 5);
        return underline.size() == 1;
    })) << "no single underline row under the pre-edit in "
        << shot;

    // e commits á and composes again; ` makes it è, Return commits it.
    type("e`");
    keys({"Return"});
    ASSERT_TRUE(landed());
    const QImage committed(QString::fromStdString(screenshot("field-x11-committed")));
    EXPECT_TRUE(runs_from(committed, left, top, bottom, 5).empty())
        << "committed text is not underlined";
    keys({"ctrl+a", "ctrl+c"});
    EXPECT_EQ(clipboard_becomes("\xC3\xA1\xC3\xA8"), "\xC3\xA1\xC3\xA8");
}

}  // namespace
