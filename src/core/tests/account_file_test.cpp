// The account file: accepting sign-in answers, its bytes and mode, the strict reader, and the
// remembered edition.
#include "core/account_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "bounded_run.h"
#include "core/messages.h"
#include "core/remembered_edition.h"
#include "fake_env.h"
#include "stand_ins.h"
#include "temp_dir.h"

namespace vorn::launcher {
namespace {

namespace fs = std::filesystem;
using testing::fake_env;
using testing::slurp;
using testing::spit;

class AccountFile : public ::testing::Test {
protected:
    testing::TempDir temp;
    // Two missing levels above the data folder: writes must create them.
    fs::path base = temp.path() / "deep" / "xdg";
    fs::path data = base / "vorn";
    fs::path account = data / "account.json";
    // The data folder is base/vorn, as data above expects, and HOME points at a path that does not
    // exist.
    GetEnv env = fake_env({{"XDG_DATA_HOME", base.native()}, {"HOME", "/nonexistent"}});

    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits, so a result compares directly with 0600 or 0755.
    static unsigned mode_of(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
};

TEST_F(AccountFile, AcceptSignInReadsTheAnswer) {
    struct Case {
        const char* answer;
        // Either the session that must be accepted or the exact error sentence that must come
        // back.
        std::variant<Session, std::string_view> expected;
        std::optional<std::string> file;  // the account file afterwards; nothing: not written
    };
    // Each case runs with "typed" as the typed name and "old" as the held device. A missing, empty
    // or non-string device keeps "old" and writes no file. Only the boolean true in mustChange,
    // not the string, gives password_leaked. A user name that is present wins even when empty. A
    // session holding CR, LF, NUL, tab or DEL is refused, while a space, é and ~ pass.
    const Case cases[] = {
        {R"({"session":"s1","device":"d1"})", Session{"typed", "s1", "d1"},
         R"({"username":"typed","device":"d1"})"},
        {R"({"mustChange":true,"session":"s1","device":"d1"})", messages::password_leaked, {}},
        {R"({"mustChange":"true","session":"s1"})", Session{"typed", "s1", "old"}, {}},
        {R"({"mustChange":false,"session":"s1"})", Session{"typed", "s1", "old"}, {}},
        {"null", messages::answered_oddly, {}},
        {R"(["s1"])", messages::answered_oddly, {}},
        {R"({"device":"d1"})", messages::answered_oddly, {}},
        {R"({"session":7,"device":"d1"})", messages::answered_oddly, {}},
        {R"({"session":""})", Session{"typed", "", "old"}, {}},
        // The token becomes a request header: no control character may split it.
        {R"({"session":"s\r\nX-Injected: 1","device":"d1"})", messages::answered_oddly, {}},
        {R"({"session":"s\n","device":"d1"})", messages::answered_oddly, {}},
        {R"({"session":"s\u0000"})", messages::answered_oddly, {}},
        {R"({"session":"\ts"})", messages::answered_oddly, {}},
        {R"({"session":"s\u007f"})", messages::answered_oddly, {}},
        {R"({"session":"s \u00e9~"})", Session{"typed", "s \u00e9~", "old"}, {}},
        {R"({"session":"s","user":"bob"})", Session{"typed", "s", "old"}, {}},
        {R"({"session":"s","user":{"id":3}})", Session{"typed", "s", "old"}, {}},
        {R"({"session":"s","user":{"name":""}})", Session{"", "s", "old"}, {}},
        {R"({"session":"s","device":""})", Session{"typed", "s", "old"}, {}},
        {R"({"session":"s","device":5})", Session{"typed", "s", "old"}, {}},
        {R"({"session":"s","user":{"name":"Server"},"device":"d2","recovery":"r"})",
         Session{"Server", "s", "d2"}, R"({"username":"Server","device":"d2"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case starts with no data folder, so the file compared at the end is this case's
        // alone.
        fs::remove_all(temp.path() / "deep");
        auto result = accept_sign_in(Json::parse(c.answer), "typed", "old", env);
        if (auto* session = std::get_if<Session>(&c.expected)) {
            ASSERT_TRUE(result) << result.error();
            EXPECT_EQ(*result, *session);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), std::get<std::string_view>(c.expected));
        }
        // slurp gives none for a missing file, which is how a case with no file shows that nothing
        // was written.
        EXPECT_EQ(slurp(account), c.file);
    }
}

TEST_F(AccountFile, IsCompactJsonReadableByItsOwnerOnly) {
    ::umask(022);
    auto session = accept_sign_in(Json::parse(R"({"session":"s","device":"tab\tq\"b\\\u0001é"})"),
                                  "ünï", "", env);
    ASSERT_TRUE(session);
    // The file is compact JSON: tab, quote, backslash and the control byte 0x01 are escaped, while
    // é and the non-ASCII username stay as raw UTF-8.
    EXPECT_EQ(slurp(account), "{\"username\":\"ünï\",\"device\":\"tab\\tq\\\"b\\\\\\u0001é\"}");
    EXPECT_EQ(mode_of(account), 0600u);
    EXPECT_EQ(read_saved_account(env), (Kept{"ünï", "tab\tq\"b\\\x01é"}));
}

// The data folder holds the install folders; neither it nor the files the launcher keeps there
// may be another user's to replace, whatever the umask. The account file is its owner's alone.
TEST_F(AccountFile, TheDataFolderAndItsFilesHaveFixedBitsWhateverTheUmask) {
    // umask returns the previous mask, which is restored after the loop.
    const mode_t old_mask = ::umask(0);
    // Under 0277 even the owner's write bit would be masked, yet both folders stay 0755, the
    // account file 0600 and edition.txt 0644, so the writers set these bits explicitly.
    for (const mode_t mask : {0000, 0077, 0277}) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << mask);
        ::umask(mask);
        fs::remove_all(temp.path() / "deep");
        ASSERT_TRUE(accept_sign_in(Json::parse(R"({"session":"s","device":"d"})"), "u", "", env));
        remember_edition("beta", env);
        EXPECT_EQ(mode_of(temp.path() / "deep"), 0755u);
        EXPECT_EQ(mode_of(data), 0755u);
        EXPECT_EQ(mode_of(account), 0600u);
        EXPECT_EQ(mode_of(data / "edition.txt"), 0644u);
    }
    ::umask(old_mask);
}

TEST_F(AccountFile, AWiderFileIsNarrowedAndTruncated) {
    fs::create_directories(data);
    // A 200-byte file at 0644: after the write it holds only the new JSON with no tail of x left,
    // and it is narrowed to 0600.
    spit(account, std::string(200, 'x'));
    fs::permissions(account, fs::perms(0644));
    ASSERT_TRUE(accept_sign_in(Json::parse(R"({"session":"s","device":"d"})"), "u", "", env));
    EXPECT_EQ(slurp(account), R"({"username":"u","device":"d"})");
    EXPECT_EQ(mode_of(account), 0600u);
}

TEST_F(AccountFile, WriteFailuresAreDropped) {
    // The data folder's parent is a plain file, so the folder cannot be made.
    fs::create_directories(temp.path() / "deep");
    // base itself is a plain file, so the data folder under it cannot be created.
    spit(base, "not a folder");
    auto session = accept_sign_in(Json::parse(R"({"session":"s","device":"d"})"), "u", "", env);
    // The sign-in still succeeds when the file cannot be written, and remember and forget return
    // without failing.
    ASSERT_TRUE(session);
    EXPECT_EQ(session->device_token, "d");
    remember_edition("beta", env);
    forget_saved_account(env);

    // With neither XDG_DATA_HOME nor HOME set there is no data folder, so reading gives none and
    // the writes do nothing.
    GetEnv nowhere = fake_env({});
    EXPECT_TRUE(accept_sign_in(Json::parse(R"({"session":"s","device":"d"})"), "u", "", nowhere));
    EXPECT_FALSE(read_saved_account(nowhere));
    forget_saved_account(nowhere);
    remember_edition("beta", nowhere);
}

TEST_F(AccountFile, ReaderIsStrict) {
    struct Case {
        std::string_view text;
        std::optional<Kept> expected;
    };
    // Surrounding white space, any member order and unknown members, even a repeated unknown "x",
    // are accepted. A repeated username, a missing or null device, trailing bytes, an array of
    // other than two strings, the invalid UTF-8 byte 0xff and the empty text are refused.
    const Case cases[] = {
        {R"({"username":"u","device":"d"})", Kept{"u", "d"}},
        {" \n{\"device\":\"d\",\"username\":\"u\"}\r\n\t", Kept{"u", "d"}},
        {R"({"username":"","device":""})", Kept{"", ""}},
        {R"({"x":{"username":1},"username":"u","y":[null],"device":"d","x":2})", Kept{"u", "d"}},
        {R"(["u","d"])", Kept{"u", "d"}},
        {R"({"username":"u","username":"v","device":"d"})", {}},
        {R"({"username":"u"})", {}},
        {R"({"username":"u","device":null})", {}},
        {R"({"username":"u","device":"d"}x)", {}},
        {R"({"username":"u","device":"d"}{})", {}},
        {R"(["u"])", {}},
        {R"(["u","d","e"])", {}},
        {R"(["u",["d"]])", {}},
        {R"("u")", {}},
        {"{\"username\":\"\xff\",\"device\":\"d\"}", {}},
        {std::string_view("{\"username\":\"u\",\"device\":\"d\"}\0", 30), {}},
        {"", {}},
    };
    fs::create_directories(data);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        spit(account, c.text);
        EXPECT_EQ(read_saved_account(env), c.expected);
    }
    // A missing file reads as none.
    fs::remove(account);
    EXPECT_FALSE(read_saved_account(env));
}

TEST_F(AccountFile, WhatIsNotASmallRegularFileReadsAsMissingAtOnce) {
    for (const test_support::StandIn& hostile : test_support::stand_ins) {
        SCOPED_TRACE(hostile.name);
        fs::remove_all(temp.path() / "deep");
        fs::create_directories(data);
        hostile.make(account, R"({"username":"u","device":"d"})");
        hostile.make(data / "edition.txt", "beta");
        EXPECT_TRUE(test_support::bounded_run(
            [&] { return !read_saved_account(env) && !read_remembered_edition(env); }));
    }
}

TEST_F(AccountFile, WritesReplaceALinkNeverItsTarget) {
    const fs::path outside = temp.path() / "outside";
    for (const char* name : {"account.json", "edition.txt"}) {
        SCOPED_TRACE(name);
        fs::remove_all(temp.path() / "deep");
        fs::create_directories(data);
        spit(outside, "keep me");
        fs::permissions(outside, fs::perms(0644));
        // Each name is a symbolic link to a file outside the data folder before the writes.
        fs::create_symlink(outside, data / name);

        ASSERT_TRUE(accept_sign_in(Json::parse(R"({"session":"s","device":"d"})"), "u", "", env));
        remember_edition("beta", env);
        // The outside file keeps its bytes and its 0644 mode, so the writes replaced the link
        // itself rather than writing through it.
        EXPECT_EQ(slurp(outside), "keep me");
        EXPECT_EQ(mode_of(outside), 0644u);
        EXPECT_FALSE(fs::is_symlink(data / name));
        EXPECT_EQ(read_saved_account(env), (Kept{"u", "d"}));
        EXPECT_EQ(read_remembered_edition(env), "beta");
        EXPECT_EQ(mode_of(account), 0600u);
    }
    // Nothing is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 2);
}

TEST_F(AccountFile, ForgetRemovesOnlyTheAccountFile) {
    remember_edition("main", env);
    ASSERT_TRUE(accept_sign_in(Json::parse(R"({"session":"s","device":"d"})"), "u", "", env));
    forget_saved_account(env);
    EXPECT_FALSE(fs::exists(account));
    EXPECT_TRUE(fs::exists(data / "edition.txt"));
    // The second call finds no account file and must not fail.
    forget_saved_account(env);  // already gone: nothing happens
}

TEST_F(AccountFile, RememberedEditionIsTheNameAlone) {
    ::umask(022);
    // The longer name is written first, so a file that was only overwritten in place would keep
    // its tail after "beta".
    remember_edition("a-much-longer-edition-name", env);
    remember_edition("beta", env);
    // The file holds the bare name with no newline after it.
    EXPECT_EQ(slurp(data / "edition.txt"), "beta");
    EXPECT_EQ(mode_of(data / "edition.txt"), 0644u);
}

}  // namespace
}  // namespace vorn::launcher
