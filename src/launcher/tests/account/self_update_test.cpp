// The launcher's own update against the dev server: a newer release replaces the running
// executable or the AppImage file with its signed program and starts it; the current or an older
// one changes nothing; a failure on the way, anything but the program at its copy's place
// included, resumes the session and leaves no copy behind; and a quit starts nothing.
#include "core/self_update.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <stop_token>

#include "failing_calls.h"
#include "launcher_fixture.h"
#include "stand_ins.h"

namespace vorn::launcher::testing_support {
namespace {

std::string recorder_bytes() {
    return *read_text(VORN_TEST_RECORDER);
}

constexpr const char* nothing_there = "(nothing there)";
constexpr const char* a_folder = "(a folder)";

// What a path holds: a file's bytes, or what stands there instead.
std::string held_at(const fs::path& path) {
    const auto status = fs::symlink_status(path);
    if (!fs::exists(status)) return nothing_there;
    if (fs::is_directory(status)) return a_folder;
    return read_text(path).value_or("(unreadable)");
}

// The names in a folder, sorted and joined by spaces.
std::string names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    std::string joined;
    for (const auto& name : names) joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

// Opening a FIFO to write without waiting works only while a reader has it open, or waits to:
// that reader is let go (it reads the end at once). False when nobody was reading.
bool let_go_waiting_reader(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

class SelfUpdate : public LauncherTest {
protected:
    void publish(std::uint64_t sequence, std::string program = recorder_bytes()) {
        test_support::seed_release(server_data(), {"launcher",
                                                   "0.3.5",
                                                   sequence,
                                                   "bin/vorn-launcher",
                                                   {{"bin/vorn-launcher", std::move(program), true},
                                                    {"share/notes.txt", "what is new", false}}});
    }
    bool wait_for_quit() {
        return kit::run_until([&] { return app().quit_requested(); }, std::chrono::seconds(30));
    }
    static bool ran(const fs::path& program) {
        return kit::run_until(
            [&] { return read_text(program.string() + ".ran") == "arguments: 0\n"; },
            std::chrono::seconds(30));
    }
    static bool is_executable(const fs::path& path) {
        return (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
    }
    // Release 108 on offer, and a saved session that the server resumes; no launcher folder yet.
    void arrange_resumable_session() {
        fs::remove_all(data());
        write_account_file(data(), "mira", "device");
        server().clear_faults();
        server().add_fault(R"({"path":"/api/account/device","status":200,
            "body":"{\"session\":\"s\",\"user\":{\"name\":\"Mira\"},\"device\":\"device\"}"})");
        env = {{"XDG_DATA_HOME", (root() / "xdg").string()}};
        executable = root() / "bin" / "vorn-launcher";
        put(executable, "the running launcher");
        publish(108);
    }
    // A new file at path, so that a program still running from the old one is no obstacle.
    static void put(const fs::path& path, std::string_view bytes,
                    fs::perms perms = fs::perms(0644)) {
        fs::remove(path);
        std::ofstream(path, std::ios::binary) << bytes;
        fs::permissions(path, perms);
    }
};

TEST_F(SelfUpdate, ANewerReleaseReplacesTheRunningExecutableAndStartsIt) {
    publish(108);
    start_server();
    const int old_file = ::open(executable.c_str(), O_RDONLY);
    ASSERT_GE(old_file, 0);

    open_launcher();
    ASSERT_TRUE(wait_for_quit());
    EXPECT_TRUE(std::holds_alternative<screen::Startup>(state().screen));
    EXPECT_TRUE(ran(executable));
    EXPECT_EQ(read_text(executable), recorder_bytes());
    EXPECT_TRUE(is_executable(executable));
    EXPECT_EQ(read_text(data() / "launcher" / "share" / "notes.txt"), "what is new");
    EXPECT_TRUE(fs::exists(data() / "launcher.json"));

    // The old file lives on for whoever still runs it.
    char old[64] = {};
    EXPECT_GT(::pread(old_file, old, sizeof old - 1, 0), 0);
    EXPECT_STREQ(old, "the running launcher");
    ::close(old_file);
    EXPECT_EQ(std::distance(fs::directory_iterator(root() / "bin"), fs::directory_iterator()), 2)
        << "only the executable and its record, no copy left beside it";
}

TEST_F(SelfUpdate, FromAnAppImageTheAppImageFileIsReplacedAndStarted) {
    const fs::path appimage = root() / "Vorn.AppImage";
    std::ofstream(appimage) << "the old AppImage";
    fs::create_directories(root() / "mount" / "usr" / "bin");
    executable = root() / "mount" / "usr" / "bin" / "vorn-launcher";
    std::ofstream(executable) << "the running launcher";
    env["APPIMAGE"] = appimage.string();
    env["APPDIR"] = (root() / "mount").string();
    publish(108);
    start_server();

    open_launcher();
    ASSERT_TRUE(wait_for_quit());
    EXPECT_TRUE(ran(appimage));
    EXPECT_EQ(read_text(appimage), recorder_bytes());
    EXPECT_TRUE(is_executable(appimage));
    EXPECT_FALSE(fs::exists(root() / "Vorn.next"));
    EXPECT_EQ(read_text(executable), "the running launcher");
}

TEST_F(SelfUpdate, AnAppImageOutsideItsMountReplacesTheExecutableInstead) {
    env["APPIMAGE"] = (root() / "Vorn.AppImage").string();
    env["APPDIR"] = (root() / "bi").string();  // a name prefix of the executable's folder only
    publish(108);
    start_server();

    open_launcher();
    ASSERT_TRUE(wait_for_quit());
    EXPECT_TRUE(ran(executable));
    EXPECT_FALSE(fs::exists(root() / "Vorn.AppImage"));
}

TEST_F(SelfUpdate, TheCurrentOrAnOlderReleaseChangesNothing) {
    start_server();
    for (std::uint64_t sequence : {107, 106}) {
        publish(sequence);
        open_launcher_and_settle();
        EXPECT_TRUE(door()) << sequence;
        EXPECT_FALSE(app().quit_requested());
        EXPECT_FALSE(fs::exists(data() / "launcher"));
        EXPECT_EQ(read_text(executable), "the running launcher");
    }
}

// A release above the build's own sequence whose program is the one already running: putting it
// in place and starting it would repeat at every start.
TEST_F(SelfUpdate, AReleaseOfTheRunningProgramIsInstalledButNotStartedAgain) {
    start_server();
    publish(108);
    for (const bool from_appimage : {false, true}) {
        SCOPED_TRACE(from_appimage ? "from an AppImage" : "from the executable");
        fs::path running = executable;
        if (from_appimage) {
            running = root() / "Vorn.AppImage";
            env["APPIMAGE"] = running.string();
            env["APPDIR"] = (root() / "bin").string();
        }
        // A program that runs, and records each start.
        put(running, recorder_bytes(), fs::perms(0755));
        open_launcher_and_settle();
        EXPECT_TRUE(door());
        EXPECT_FALSE(app().quit_requested());
        EXPECT_TRUE(fs::exists(data() / "launcher.json"));
        EXPECT_EQ(read_text(running), recorder_bytes());
        EXPECT_FALSE(fs::exists(running.string() + ".ran"));
    }
}

// The launcher folder is the user's to change, and the apply checks a file that did not change
// between releases by its size only: the program must still hold the signed bytes, reached
// through no link, when it takes the running one's place.
TEST_F(SelfUpdate, OnlyTheSignedProgramTakesThePlaceOfTheRunningOne) {
    start_server();
    const std::string program = recorder_bytes();
    const fs::path installed = data() / "launcher" / "bin" / "vorn-launcher";
    // A program of the same size that would run, were it ever started.
    std::string altered = "#!/bin/sh\nexit 0\n";
    altered.resize(program.size(), '#');
    struct Case {
        const char* what;
        std::function<void()> change;
        bool replaced;
    };
    const Case cases[] = {
        {"the folder as installed", [] {}, true},
        {"an altered copy of the same size", [&] { put(installed, altered, fs::perms(0755)); },
         false},
        {"a link at its name, to the right bytes",
         [&] {
             fs::create_directories(root() / "elsewhere");
             fs::rename(installed, root() / "elsewhere" / "vorn-launcher");
             fs::create_symlink(root() / "elsewhere" / "vorn-launcher", installed);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data());
        fs::remove_all(root() / "elsewhere");
        put(executable, "the running launcher");
        publish(108, program);
        ASSERT_TRUE(self_update(host()));
        // The old build runs again, with the folder changed; its program is the same in the
        // next release, so the apply keeps it without reading it.
        put(executable, "the running launcher");
        c.change();
        publish(109, program);
        EXPECT_EQ(self_update(host()), c.replaced);
        EXPECT_EQ(read_text(executable) == program, c.replaced);
        EXPECT_NE(read_text(data() / "launcher.json").value_or("").find(R"("sequence":109)"),
                  std::string::npos)
            << "the release is installed all the same";
    }
}

TEST_F(SelfUpdate, AFailureOnTheWayResumesTheSessionInsteadOfQuitting) {
    start_server();
    const FailingCalls failing;
    const fs::path appimage = root() / "Vorn.AppImage";
    // An AppImage that runs: one that is not replaced must not be started either.
    const std::string old_appimage = "#!/bin/sh\nexit 0\n";
    const auto from_appimage = [&] {
        env["APPIMAGE"] = appimage.string();
        env["APPDIR"] = (root() / "bin").string();
        put(appimage, old_appimage, fs::perms(0755));
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool resumed;  // else signed out: without a data folder there is no account file
        // What the running executable's file and the AppImage's name hold afterwards.
        std::string executable_after = "the running launcher";
        std::string appimage_after = nothing_there;
    };
    const Case cases[] = {
        {"a chunk cannot be downloaded",
         [&] {
             server().add_fault(
                 R"({"path":"/api/releases/launcher/chunks/*","status":404,"body":"{}"})");
         },
         true},
        {"the executable cannot be replaced",
         [&] { executable = root() / "gone" / "vorn-launcher"; }, true},
        {"the executable's new copy cannot be written: the disk is full",
         [&] { fail_writes_in(root() / "bin"); }, true},
        {"the executable's new copy cannot be stored", [&] { fail_fsync_in(root() / "bin"); },
         true},
        {"the AppImage's new copy cannot be written: the disk is full",
         [&] {
             from_appimage();
             fail_writes_in(root());
         },
         true, "the running launcher", old_appimage},
        {"the AppImage's new copy cannot be stored",
         [&] {
             from_appimage();
             fail_fsync_in(root());
         },
         true, "the running launcher", old_appimage},
        {"the AppImage cannot be replaced",
         [&] {
             from_appimage();
             fail_rename_onto(appimage);
         },
         true, "the running launcher", old_appimage},
        {"a folder stands at the AppImage's name",
         [&] {
             env["APPIMAGE"] = appimage.string();
             env["APPDIR"] = (root() / "bin").string();
             fs::create_directories(appimage);
         },
         true, "the running launcher", a_folder},
        {"the new copy cannot start", [&] { publish(108, "not a program"); }, true,
         "not a program"},
        {"no data folder", [&] { env.erase("XDG_DATA_HOME"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailingCalls::clear();
        fs::remove_all(appimage);
        fs::remove(root() / "Vorn.next");
        arrange_resumable_session();
        c.arrange();

        open_launcher();
        ASSERT_TRUE(kit::run_until(
            [&] {
                return app().quit_requested() ||
                       !std::holds_alternative<screen::Startup>(state().screen);
            },
            std::chrono::seconds(30)));
        EXPECT_FALSE(app().quit_requested());
        EXPECT_EQ(home() != nullptr, c.resumed);
        EXPECT_EQ(door() != nullptr, !c.resumed);
        EXPECT_EQ(held_at(root() / "bin" / "vorn-launcher"), c.executable_after);
        EXPECT_EQ(held_at(appimage), c.appimage_after);
        EXPECT_EQ(names_in(root() / "bin"), "vorn-launcher") << "no copy left beside it";
        EXPECT_FALSE(fs::exists(root() / "Vorn.next"));
    }
}

// Whatever stands at the launcher copy's place once the apply has installed it, when the copy is
// checked and copied, is no program: the self-update fails without waiting on it.
TEST_F(SelfUpdate, ASpecialFileAtTheCopysPlaceFailsTheSelfUpdateWithoutWaitingOnIt) {
    start_server();
    const fs::path copy = data() / "launcher" / "bin" / "vorn-launcher";
    std::string not_made;
    for (const test_support::SpecialFile& special : test_support::special_files) {
        SCOPED_TRACE(special.name);
        arrange_resumable_session();
        enum Made { not_reached, refused, made };
        std::atomic<Made> at_copy{not_reached};
        on_running_executable = [&] {
            fs::remove(copy);
            at_copy = special.make(copy) ? made : refused;
        };

        open_launcher();
        const bool settled = kit::run_until(
            [&] {
                return app().quit_requested() ||
                       !std::holds_alternative<screen::Startup>(state().screen);
            },
            std::chrono::seconds(30));
        // A reader held at the FIFO is let go, so that a failure ends here instead of hanging.
        EXPECT_FALSE(let_go_waiting_reader(copy)) << "the self-update waited on it";
        ASSERT_TRUE(settled);
        ASSERT_NE(at_copy, not_reached) << "the self-update ended before its copy";
        if (at_copy == refused) {
            not_made += std::string(" ") + special.name;
            continue;
        }
        EXPECT_FALSE(app().quit_requested());
        EXPECT_NE(home(), nullptr);
        EXPECT_EQ(held_at(executable), "the running launcher");
        EXPECT_EQ(names_in(root() / "bin"), "vorn-launcher") << "no copy left beside it";
    }
    if (!not_made.empty()) GTEST_SKIP() << "could not make here:" << not_made;
}

// Quit once the new copy is in place, just before it would be started: the copy stays for the
// next start, and no launcher starts now.
TEST_F(SelfUpdate, QuittingBeforeTheStartStartsNothing) {
    start_server();
    const FailingCalls failing;
    for (const bool from_appimage : {false, true}) {
        SCOPED_TRACE(from_appimage ? "from an AppImage" : "from the executable");
        fs::remove_all(data());
        put(executable, "the running launcher");
        fs::path replaced = executable;
        if (from_appimage) {
            replaced = root() / "Vorn.AppImage";
            put(replaced, "the old AppImage");
            env["APPIMAGE"] = replaced.string();
            env["APPDIR"] = (root() / "bin").string();
        }
        publish(108);
        std::stop_source quitting;
        Host quits = host();
        auto config = std::make_shared<Config>(*quits.config);
        config->stop = quitting.get_token();
        quits.config = std::move(config);
        after_rename_onto(replaced, [&] { quitting.request_stop(); });

        EXPECT_FALSE(self_update(quits)) << "a new launcher was started";
        EXPECT_EQ(held_at(replaced), recorder_bytes());
    }
}

TEST(AppImage, RunsFromItOnlyInsideAMountNamedByBothVariables) {
    struct Case {
        const char* executable;
        std::optional<std::string> appimage, appdir;
        bool expected;
    };
    const Case cases[] = {
        {"/tmp/.mount_v/usr/bin/vorn", "/home/m/Vorn.AppImage", "/tmp/.mount_v", true},
        {"/tmp/.mount_v/usr/bin/vorn", "/home/m/Vorn.AppImage", "/tmp/.mount_v/", true},
        {"/tmp/.mount_v/usr/bin/vorn", "/home/m/Vorn.AppImage", "/tmp//.mount_v", true},
        {"/tmp/.mount_v/usr/bin/vorn", "", "/tmp/.mount_v", true},
        {"/tmp/.mount_v2/usr/bin/vorn", "/home/m/Vorn.AppImage", "/tmp/.mount_v", false},
        {"/tmp/.mount_v/usr/bin/vorn", std::nullopt, "/tmp/.mount_v", false},
        {"/tmp/.mount_v/usr/bin/vorn", "/home/m/Vorn.AppImage", "", false},
        {"/tmp/.mount_v/usr/bin/vorn", "/home/m/Vorn.AppImage", std::nullopt, false},
        {"/opt/vorn/vorn", "/home/m/Vorn.AppImage", "/tmp/.mount_v", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runs_from_appimage(c.executable, c.appimage, c.appdir), c.expected)
            << c.executable << " in " << c.appdir.value_or("(unset)");
    }
}

TEST(AppImage, StagingTakesTheExtensionNext) {
    EXPECT_EQ(appimage_staging_path("/home/m/Vorn.AppImage"), "/home/m/Vorn.next");
    EXPECT_EQ(appimage_staging_path("/home/m/vorn.tar.gz"), "/home/m/vorn.tar.next");
    EXPECT_EQ(appimage_staging_path("/home/m/vorn"), "/home/m/vorn.next");
}

}  // namespace
}  // namespace vorn::launcher::testing_support
