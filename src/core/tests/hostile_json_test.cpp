// Every reader of outside JSON agrees on what it takes: a member it skips may hold any number
// (even one no double can hold), a byte-order mark is refused, and nesting beyond the cap is
// refused before anything is built.
#include <gtest/gtest.h>

#include "core/account_file.h"
#include "core/api_client.h"
#include "core/editions.h"
#include "core/json_text.h"
#include "core/release_fetch.h"
#include "fake_env.h"
#include "temp_dir.h"
#include "vorn_update/json_events.h"
#include "vorn_update/manifest.h"

namespace vorn::launcher {
namespace {

// A valid document of one reader, split where its top-level object opens, and whether the
// reader takes a text.
struct Reader {
    const char* name;
    std::string members;  // what follows the opening brace
    std::function<bool(const std::string&)> accepts;
};

std::string nested(std::size_t depth, std::string_view inside = "0") {
    return std::string(depth, '[') + std::string(inside) + std::string(depth, ']');
}

class HostileJson : public ::testing::Test {
protected:
    testing::TempDir temp;
    GetEnv env = testing::fake_env({{"XDG_DATA_HOME", temp.path().native()}});

    std::vector<Reader> readers() {
        const std::string hash(64, '0');
        return {
            {"manifest",
             R"("product":"launcher","platform":"linux-x86_64","version":"1","sequence":1,)"
             R"("run":"a","files":[{"path":"a","size":1,"executable":true,"chunks":[{"hash":")" +
                 hash + R"(","size":1}]}]})",
             [](const std::string& text) { return update::parse_manifest(text).has_value(); }},
            {"envelope", R"("key":"k","body":"b","signature":"s"})",
             [](const std::string& text) { return read_envelope(text).has_value(); }},
            {"account file", R"("username":"u","device":"d"})",
             [this](const std::string& text) {
                 std::filesystem::create_directories(temp.path() / "vorn");
                 testing::spit(temp.path() / "vorn" / "account.json", text);
                 return read_saved_account(env).has_value();
             }},
            {"editions", R"("editions":[{"name":"a","title":"A","available":true}]})",
             [](const std::string& text) { return read_offers(text).has_value(); }},
            {"answer", R"("session":"s"})",
             [](const std::string& text) { return read_json(text).has_value(); }},
            {"error answer", R"("error":"e"})",
             [](const std::string& text) { return server_error_message(text) == "e"; }},
        };
    }
};

TEST_F(HostileJson, SkippedMembersMayHoldAnyNumberOrNesting) {
    const std::string values[] = {
        "1e400",
        "-1e400",
        "1e-400",
        "-0.0e-99999999999999999999",
        "1" + std::string(400, '0'),
        "[1.7976931348623157e309,{\"a\":-" + std::string(400, '9') + "}]",
        // The deepest that is read: the document's own object is one level.
        nested(update::json_max_depth - 1),
    };
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        EXPECT_TRUE(reader.accepts("{" + reader.members));
        for (const std::string& value : values) {
            EXPECT_TRUE(reader.accepts("{\"skip\":" + value + "," + reader.members))
                << value.substr(0, 60);
        }
    }
}

TEST_F(HostileJson, ByteOrderMarksAndDeepNestingAreRefused) {
    const std::string texts[] = {
        "\xEF\xBB\xBF{",
        "{\"skip\":" + nested(update::json_max_depth) + ",",
        // Deep enough to overflow the stack of a reader that recurses or copies recursively.
        "{\"skip\":" + nested(100'000) + ",",
        "{\"skip\":" + std::string(8 << 20, '[') + ",",
    };
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        for (const std::string& start : texts) {
            EXPECT_FALSE(reader.accepts(start + reader.members)) << start.substr(0, 20);
        }
    }
}

}  // namespace
}  // namespace vorn::launcher
