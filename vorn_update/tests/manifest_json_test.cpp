// Reading and writing the manifest's JSON form.
#include <gtest/gtest.h>

#include "vorn_update/manifest.h"

namespace vorn::update {
namespace {

ChunkHash hash_of(std::uint8_t fill) {
    ChunkHash hash;
    hash.bytes.fill(fill);
    return hash;
}

const std::string zero_hash(64, '0');

Manifest sample() {
    Manifest m;
    m.product = Product::game(Edition{"beta"});
    m.platform = Platform::MacosArm64;
    m.version = "1.2 \"quoted\" \\ \x01\t\n\xC3\xA9";
    m.sequence = 18446744073709551615u;
    m.run = "bin/vorn";
    m.files = {
        File{"bin/vorn", 10, true, {Chunk{hash_of(0xab), 4}, Chunk{hash_of(0x01), 6}}},
        File{"data/empty", 0, false, {}},
    };
    return m;
}

// A small valid manifest, with its parts open to substitution.
std::string manifest_json(std::string_view file = "", std::string_view extra = "") {
    std::string chunk = "{\"hash\":\"" + zero_hash + "\",\"size\":1}";
    std::string f = file.empty() ? "{\"path\":\"a\",\"size\":1,\"executable\":true,\"chunks\":[" + chunk + "]}"
                                 : std::string(file);
    return "{\"product\":\"launcher\",\"platform\":\"linux-x86_64\",\"version\":\"1\",\"sequence\":1," +
           std::string(extra) + "\"run\":\"a\",\"files\":[" + f + "]}";
}

TEST(ManifestJson, WritesCompactAndReadsBackEqual) {
    const Manifest m = sample();
    const std::string json = write_manifest_json(m);
    EXPECT_EQ(json,
              "{\"product\":\"game/beta\",\"platform\":\"macos-arm64\","
              "\"version\":\"1.2 \\\"quoted\\\" \\\\ \\u0001\\t\\n\xC3\xA9\","
              "\"sequence\":18446744073709551615,\"run\":\"bin/vorn\",\"files\":["
              "{\"path\":\"bin/vorn\",\"size\":10,\"executable\":true,\"chunks\":["
              "{\"hash\":\"" + to_text(hash_of(0xab)) + "\",\"size\":4},"
              "{\"hash\":\"" + to_text(hash_of(0x01)) + "\",\"size\":6}]},"
              "{\"path\":\"data/empty\",\"size\":0,\"chunks\":[]}]}");
    const auto read = parse_manifest(json);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, m);

    Manifest launcher = m;
    launcher.product = Product::launcher();
    launcher.files.clear();
    EXPECT_EQ(write_manifest_json(launcher).substr(0, 22), "{\"product\":\"launcher\",");
    EXPECT_EQ(*parse_manifest(write_manifest_json(launcher)), launcher);
}

TEST(ManifestJson, EscapesEveryControlCharacterAndNothingElse) {
    std::string all;
    for (int c = 1; c < 128; ++c) all += static_cast<char>(c);
    all += "\xE2\x82\xAC";
    Manifest m = sample();
    m.version = std::string(1, '\0') + all;
    const std::string json = write_manifest_json(m);
    const std::string expected =
        "\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f"
        "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a\\u001b\\u001c"
        "\\u001d\\u001e\\u001f !\\\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\\\]^_`"
        "abcdefghijklmnopqrstuvwxyz{|}~\x7f\xE2\x82\xAC";
    EXPECT_NE(json.find("\"version\":\"" + expected + "\","), std::string::npos) << json;
    EXPECT_EQ(*parse_manifest(json), m);
}

TEST(ManifestJson, ReadsWhatTheFormAllows) {
    const std::string chunk = "{\"hash\":\"" + zero_hash + "\",\"size\":1}";
    const struct {
        std::string name;
        std::string json;
        bool executable = true;
        std::uint64_t file_size = 1;
        std::vector<std::uint32_t> chunk_sizes = {1};
    } cases[] = {
        {"plain", manifest_json()},
        {"surrounding white space", " \t\r\n" + manifest_json() + " \n \n\t\r"},
        {"no executable member", manifest_json("{\"path\":\"a\",\"size\":1,\"chunks\":[" + chunk + "]}"), false},
        {"executable false", manifest_json("{\"path\":\"a\",\"size\":1,\"executable\":false,\"chunks\":[" + chunk + "]}"), false},
        {"empty chunk list", manifest_json("{\"path\":\"a\",\"size\":0,\"chunks\":[]}"), false, 0, {}},
        {"members in any order", manifest_json("{\"chunks\":[{\"size\":1,\"hash\":\"" + zero_hash +
                                               "\"}],\"executable\":true,\"size\":1,\"path\":\"a\"}")},
        {"unknown members of every kind",
         manifest_json("{\"x\":{\"y\":[1,{\"z\":null}],\"y\":2},\"path\":\"a\",\"n\":null,\"size\":1,"
                       "\"executable\":true,\"f\":-1.5e300,\"chunks\":[{\"hash\":\"" + zero_hash +
                       "\",\"a\":[[],{}],\"size\":1,\"s\":\"t\",\"b\":false}]}",
                       "\"note\":[null,{\"k\":[]}],\"big\":184467440737095516160,")},
        {"array forms", "[\"launcher\",\"linux-x86_64\",\"1\",1,\"a\",[[\"a\",1,true,[[\"" + zero_hash + "\",1]]]]]"},
        {"arrays and objects mixed", "[\"launcher\",\"linux-x86_64\",\"1\",1,\"a\",[{\"path\":\"a\",\"size\":1,"
                                     "\"executable\":true,\"chunks\":[[\"" + zero_hash + "\",1]]}]]"},
        {"file size above 32 bits", manifest_json("{\"path\":\"a\",\"size\":4294967296,\"executable\":true,\"chunks\":[]}"),
         true, 4294967296u, {}},
        {"largest chunk size", manifest_json("{\"path\":\"a\",\"size\":4294967295,\"executable\":true,\"chunks\":[{\"hash\":\"" +
                                             zero_hash + "\",\"size\":4294967295}]}"),
         true, 4294967295u, {4294967295u}},
        {"largest file size", manifest_json("{\"path\":\"a\",\"size\":18446744073709551615,\"executable\":true,\"chunks\":[]}"),
         true, 18446744073709551615u, {}},
    };
    for (const auto& c : cases) {
        const auto read = parse_manifest(c.json);
        ASSERT_TRUE(read) << c.name << ": " << read.error();
        EXPECT_EQ(read->product, Product::launcher()) << c.name;
        EXPECT_EQ(read->run, "a") << c.name;
        ASSERT_EQ(read->files.size(), 1u) << c.name;
        EXPECT_EQ(read->files[0].path, "a") << c.name;
        EXPECT_EQ(read->files[0].executable, c.executable) << c.name;
        EXPECT_EQ(read->files[0].size, c.file_size) << c.name;
        std::vector<std::uint32_t> chunk_sizes;
        for (const Chunk& chunk : read->files[0].chunks) chunk_sizes.push_back(chunk.size);
        EXPECT_EQ(chunk_sizes, c.chunk_sizes) << c.name;
    }
}

TEST(ManifestJson, UnescapesStrings) {
    const auto read = parse_manifest(manifest_json("", "\"ignored\":0,").replace(
        manifest_json().find("\"version\":\"1\""), 13, "\"version\":\"\\u00e9\\/\\ud83d\\ude00\\\"\""));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->version, "\xC3\xA9/\xF0\x9F\x98\x80\"");
}

TEST(ManifestJson, RefusesWhatTheFormForbids) {
    const std::string chunk = "{\"hash\":\"" + zero_hash + "\",\"size\":1}";
    auto file = [&](std::string_view members) {
        return manifest_json("{\"path\":\"a\"," + std::string(members) + "}");
    };
    auto with_sequence = [&](std::string_view value) {
        std::string json = manifest_json();
        return json.replace(json.find("\"sequence\":1"), 12, "\"sequence\":" + std::string(value));
    };
    auto with_chunk_size = [&](std::string_view value) {
        return file("\"size\":1,\"chunks\":[{\"hash\":\"" + zero_hash + "\",\"size\":" + std::string(value) + "}]");
    };
    std::string upper_hash = zero_hash;
    upper_hash[7] = 'A';
    std::string bad_product = manifest_json();
    bad_product.replace(bad_product.find("launcher"), 8, "game/");
    std::string bad_platform = manifest_json();
    bad_platform.replace(bad_platform.find("x86_64"), 6, "x86-64");

    // Each message must hold the text given; the three messages of the reader's own are exact.
    const struct {
        std::string name;
        std::string json;
        std::string message;
        bool exact = false;
    } cases[] = {
        {"unknown product", bad_product, "unknown product game/", true},
        {"unknown platform", bad_platform, "unknown platform linux-x86-64", true},
        {"upper-case hash", file("\"size\":1,\"chunks\":[{\"hash\":\"" + upper_hash + "\",\"size\":1}]"),
         "not a chunk's name: " + upper_hash, true},
        {"short hash", file("\"size\":1,\"chunks\":[{\"hash\":\"" + zero_hash.substr(1) + "\",\"size\":1}]"),
         "not a chunk's name: " + zero_hash.substr(1), true},
        {"long hash", file("\"size\":1,\"chunks\":[{\"hash\":\"" + zero_hash + "0\",\"size\":1}]"),
         "not a chunk's name: " + zero_hash + "0", true},
        {"missing chunks", file("\"size\":1"), "\"chunks\""},
        {"missing path", manifest_json("{\"size\":1,\"chunks\":[]}"), "\"path\""},
        {"missing chunk size", file("\"size\":1,\"chunks\":[{\"hash\":\"" + zero_hash + "\"}]"), "\"size\""},
        {"missing run", "{\"product\":\"launcher\",\"platform\":\"linux-x86_64\",\"version\":\"1\",\"sequence\":1,\"files\":[]}",
         "\"run\""},
        {"duplicate key", file("\"size\":1,\"size\":1,\"chunks\":[]"), "duplicate key \"size\""},
        {"duplicate unknown key", manifest_json("", "\"x\":1,\"x\":1,"), "duplicate key \"x\""},
        {"duplicate files", manifest_json("", "\"files\":[],"), "duplicate key \"files\""},
        {"chunk size above 32 bits", with_chunk_size("4294967296"), "\"size\""},
        {"negative chunk size", with_chunk_size("-1"), "negative"},
        {"negative sequence", with_sequence("-1"), "negative"},
        {"minus zero", with_sequence("-0"), "negative"},
        {"fraction", with_sequence("1.0"), "whole number"},
        {"exponent", with_sequence("1e2"), "whole number"},
        {"upper-case exponent", with_sequence("1E0"), "whole number"},
        {"sequence above 64 bits", with_sequence("18446744073709551616"), "\"sequence\""},
        {"sequence as text", with_sequence("\"1\""), "\"sequence\""},
        {"sequence null", with_sequence("null"), "\"sequence\""},
        {"executable as number", file("\"size\":1,\"executable\":1,\"chunks\":[]"), "\"executable\""},
        {"executable null", file("\"size\":1,\"executable\":null,\"chunks\":[]"), "\"executable\""},
        {"chunks as object", file("\"size\":1,\"chunks\":{}"), "\"chunks\""},
        {"path as number", manifest_json("{\"path\":1,\"size\":1,\"chunks\":[]}"), "\"path\""},
        {"file as string", manifest_json("\"a\""), "file"},
        {"manifest as number", "5", "manifest"},
        {"manifest as null", "null", "manifest"},
        {"empty manifest array", "[]", "6 values"},
        {"manifest array too long", "[\"launcher\",\"linux-x86_64\",\"1\",1,\"a\",[],1]", "more than 6"},
        {"file array with a value out of place", "[\"launcher\",\"linux-x86_64\",\"1\",1,\"a\",[[\"a\",0,[]]]]", "\"executable\""},
        {"file array too short", "[\"launcher\",\"linux-x86_64\",\"1\",1,\"a\",[[\"a\",0,false]]]", "4 values"},
        {"trailing letter", manifest_json() + "x", ""},
        {"trailing value", manifest_json() + " {}", ""},
        {"trailing comma", manifest_json() + ",", ""},
        {"trailing nul", manifest_json() + std::string(1, '\0') + "x", ""},
        {"nul between tokens", std::string("{\0", 2) + manifest_json().substr(1), ""},
        {"byte-order mark", "\xEF\xBB\xBF" + manifest_json(), ""},
        {"empty text", "", ""},
        {"only white space", " \n", ""},
        {"unterminated", manifest_json().substr(0, 40), ""},
        {"comment", "/**/" + manifest_json(), ""},
        {"raw control character", manifest_json("", "\"x\":\"\t\","), ""},
        {"invalid UTF-8", manifest_json("", "\"x\":\"\xC3\","), ""},
        {"lone surrogate", manifest_json("", "\"x\":\"\\ud800\","), ""},
        {"leading zero", with_sequence("01"), ""},
    };
    for (const auto& c : cases) {
        const auto read = parse_manifest(c.json);
        ASSERT_FALSE(read) << c.name;
        EXPECT_FALSE(read.error().empty()) << c.name;
        if (c.exact) {
            EXPECT_EQ(read.error(), c.message) << c.name;
        } else {
            EXPECT_NE(read.error().find(c.message), std::string::npos) << c.name << ": " << read.error();
        }
    }
}

}  // namespace
}  // namespace vorn::update
