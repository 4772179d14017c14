// The signed release fetch: paths, the envelope reader, the trusted-keys text, and fetching
// from a server.
#include "core/release_fetch.h"

#include <gtest/gtest.h>

#include "core/messages.h"
#include "core/trusted_keys.h"
#include "release_signer.h"
#include "tls_stub.h"

namespace vorn::launcher {
namespace {

using namespace std::chrono_literals;
using testing::ReleaseSigner;
using testing::TlsStub;
using update::Product;

// next_trusted_key consumes the view it is given, so the text must be empty afterwards. That shows
// every line, bad ones included, was used up rather than the scan stopping early.
std::vector<update::TrustedKey> all_keys(std::string_view text) {
    std::vector<update::TrustedKey> keys;
    while (auto key = next_trusted_key(text)) keys.push_back(*key);
    EXPECT_TRUE(text.empty());
    return keys;
}

TEST(ReleasePath, IsProductThenPlatform) {
    // The game puts its edition between product and platform. The launcher has none.
    EXPECT_EQ(release_path(Product::launcher()), "/api/releases/launcher/linux-x86_64");
    EXPECT_EQ(release_path(Product::game({"beta"})), "/api/releases/game/beta/linux-x86_64");
}

TEST(ReadEnvelope, TakesObjectOrThreeStrings) {
    struct Case {
        std::string_view text;
        std::optional<std::array<std::string, 3>> expected;
    };
    // Accepted envelopes may order members freely and carry extra ones such as released, and the
    // body stays the escaped string it was sent as. Refused are a non-string body, a key given
    // twice, a missing member, trailing text, arrays of other than three strings, a null, a raw
    // non-ASCII byte in the body, empty text and null.
    const Case cases[] = {
        {R"({"key":"k","body":"b","signature":"s"})", {{"k", "b", "s"}}},
        {R"( {"signature":"s","released":"2024-05-01","body":"{\"a\":\"\\n\"}","key":"k"} )",
         {{"k", "{\"a\":\"\\n\"}", "s"}}},
        {R"(["k","b","s"])", {{"k", "b", "s"}}},
        {R"({"key":"k","body":{"a":1},"signature":"s"})", {}},
        {R"({"key":"k","key":"k","body":"b","signature":"s"})", {}},
        {R"({"key":"k","body":"b"})", {}},
        {R"({"key":"k","body":"b","signature":"s"} x)", {}},
        {R"(["k","b"])", {}},
        {R"(["k","b","s","t"])", {}},
        {R"(["k","b",null])", {}},
        {"{\"key\":\"k\",\"body\":\"\xfe\",\"signature\":\"s\"}", {}},
        {"", {}},
        {"null", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto envelope = read_envelope(c.text);
        // This is an assert, not an expect, so a mismatch stops here before the code below
        // dereferences an empty expected.
        ASSERT_EQ(envelope.has_value(), c.expected.has_value());
        if (!envelope) continue;
        EXPECT_EQ(envelope->key, (*c.expected)[0]);
        EXPECT_EQ(envelope->body, (*c.expected)[1]);
        EXPECT_EQ(envelope->signature, (*c.expected)[2]);
    }
}

TEST(TrustedKeys, SkipsCommentsBlanksAndBadLines) {
    ReleaseSigner one, two;
    auto key = [](const ReleaseSigner& s) { return *update::parse_trusted_key(s.public_line()); };
    // Only two keys come out. Column-0 '#' lines, blank lines and CRLF ends are skipped. The
    // indented '#' line and "not a key" are tried and refused, and so is a 43-character prefix of
    // a 44-character key. Blanks and CR around one's key are trimmed, and two's last line is read
    // without a line feed.
    const std::string text =
        "# comment\r\n"
        "\n"
        " \t \r\n"
        "  # indented, so tried as a key and skipped\n"
        "not a key\n" +
        one.public_line().substr(0, 43) + "\n" +  // padding missing
        "   " + one.public_line() + " \r\n" + "#" + two.public_line() + "\n" +
        two.public_line();  // the last line has no line feed
    EXPECT_EQ(all_keys(text), (std::vector{key(one), key(two)}));
    EXPECT_TRUE(all_keys("# only\n# comments\n\n").empty());
    EXPECT_TRUE(all_keys("").empty());
}

TEST(TrustedKeys, BuiltInTextHasThreeCommentsAndOneKey) {
    std::string_view text = built_in_config().trusted_keys;
    // The trailing newline guarantees find always succeeds in the split loop below, so end is
    // never npos.
    ASSERT_TRUE(text.ends_with('\n'));
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(lines[i].starts_with('#')) << lines[i];
    EXPECT_NE(lines[0].find("vorn-release keygen"), std::string_view::npos);
    // An Ed25519 public key is 32 bytes, and base64 turns 32 bytes into 11 groups of 4, which is
    // 44 characters with one '=' of padding.
    EXPECT_EQ(lines[3].size(), 44u);
    EXPECT_EQ(all_keys(text).size(), 1u);
}

// Each test gets its own stub, a fresh signing key and a config whose keys text holds only that
// key. The handler reads reply when a request arrives, so setting reply before a fetch chooses the
// answer, even though reply is declared after server.
class FetchSignedRelease : public ::testing::Test {
protected:
    // The server answers every request with what the test put in `reply`.
    TlsStub server{[this](const std::string&) { return reply; }};
    ReleaseSigner signer;
    Config config{server.base_url(), TlsStub::ca_roots(),
                  "# test keys\n" + signer.public_line() + "\n", 10s};
    TlsStub::Reply reply;

    void serve(const Json& body) { reply = TlsStub::answer(200, body.dump()); }
    // A manifest is first wrapped in an envelope signed by this fixture's signer, then served with
    // status 200.
    void serve(const update::Manifest& manifest) { serve(signer.envelope(manifest)); }

    // This checks that exactly one request has come, and returns its first line up to the CRLF, or
    // empty if none came.
    std::string request_line() const {
        auto requests = server.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? "" : requests.back().substr(0, requests.back().find("\r\n"));
    }
    // It matches the whole header line with CRLF on both sides, so a token that is only a prefix
    // of the sent one doesn't count.
    bool sent_token(std::string_view token) const {
        auto requests = server.requests();
        return !requests.empty() &&
               requests.back().find("\r\nAuthorization: Bearer " + std::string(token) + "\r\n") !=
                   std::string::npos;
    }
};

// The result is folded into one comparable string: the sequence on success, the message of a
// Refused error, and "unreachable" for any other ApiError alternative.
std::string outcome(const Result<update::Manifest, ApiError>& result) {
    if (result) return "manifest " + std::to_string(result->sequence);
    if (auto* refused = std::get_if<api_error::Refused>(&result.error())) return refused->message;
    return "unreachable";
}

TEST_F(FetchSignedRelease, GetsTheLauncherWithoutTokenAndTheGameWithIt) {
    serve(ReleaseSigner::release(Product::launcher(), 107));
    // Passing the known sequence 107 and receiving 107 shows an equal sequence is taken. No token
    // means no Authorization header is sent.
    auto launcher = fetch_signed_release(config, Product::launcher(), std::nullopt, 107);
    ASSERT_TRUE(launcher);
    EXPECT_EQ(*launcher, ReleaseSigner::release(Product::launcher(), 107));
    EXPECT_EQ(request_line(), "GET /api/releases/launcher/linux-x86_64 HTTP/1.1");
    EXPECT_EQ(server.requests().back().find("Authorization"), std::string::npos);

    // A second stub is used so that it records only the game request, and at(0) is that request.
    TlsStub game_server([&](const std::string&) {
        return TlsStub::answer(
            200, signer.envelope(ReleaseSigner::release(Product::game({"beta"}), 3)).dump());
    });
    config.base_url = game_server.base_url();
    EXPECT_EQ(outcome(fetch_signed_release(config, Product::game({"beta"}), "sess", std::nullopt)),
              "manifest 3");
    auto sent = game_server.requests().at(0);
    EXPECT_TRUE(sent.starts_with("GET /api/releases/game/beta/linux-x86_64 HTTP/1.1\r\n"));
    EXPECT_NE(sent.find("\r\nAuthorization: Bearer sess\r\n"), std::string::npos);
}

TEST_F(FetchSignedRelease, RefusesWhatIsNotSignedForThisRequest) {
    const std::string not_signed(messages::not_signed);
    const std::string damaged(messages::release_damaged);
    ReleaseSigner stranger;
    auto launcher = [](std::uint64_t sequence) {
        return ReleaseSigner::release(Product::launcher(), sequence);
    };
    auto envelope = signer.envelope(launcher(108));
    // The signature covers signed_message(body) only, so reordering the members and adding one
    // still verifies.
    auto reordered = Json{{"signature", envelope["signature"]},
                          {"released", "2024-05-01"},
                          {"body", envelope["body"]},
                          {"key", envelope["key"]}};
    auto as_array = Json::array({envelope["key"], envelope["body"], envelope["signature"]});
    // This body holds the same content, but as an object instead of the signed string, so it reads
    // as damaged.
    auto body_object = envelope;
    body_object["body"] = Json::parse(envelope["body"].get<std::string>());

    struct Case {
        const char* name;
        TlsStub::Reply reply;
        std::optional<std::uint64_t> known;
        std::string expected;
    };
    // known is the sequence already held. Against 107, sequences 108 and 107 pass, 106 reads as
    // not signed, and without a known sequence even 1 passes. A well-signed game manifest or a
    // stranger's key is not signed for a launcher request. Malformed envelopes are damaged, a
    // 404's error text comes through, and a reply of no bytes is unreachable.
    const Case cases[] = {
        {"newer", TlsStub::answer(200, envelope.dump()), 107, "manifest 108"},
        {"equal sequence", TlsStub::answer(200, signer.envelope(launcher(107)).dump()), 107,
         "manifest 107"},
        {"rollback", TlsStub::answer(200, signer.envelope(launcher(106)).dump()), 107, not_signed},
        {"no known sequence",
         TlsStub::answer(200, signer.envelope(launcher(1)).dump()),
         {},
         "manifest 1"},
        {"game for launcher",
         TlsStub::answer(
             200, signer.envelope(ReleaseSigner::release(Product::game({"main"}), 200)).dump()),
         107, not_signed},
        {"untrusted key", TlsStub::answer(200, stranger.envelope(launcher(108)).dump()), 107,
         not_signed},
        {"extra member", TlsStub::answer(200, reordered.dump()), 107, "manifest 108"},
        {"array form", TlsStub::answer(200, as_array.dump()), 107, "manifest 108"},
        {"body as object", TlsStub::answer(200, body_object.dump()), 107, damaged},
        {"key twice", TlsStub::answer(200, "{\"key\":\"k\"," + envelope.dump().substr(1)), 107,
         damaged},
        {"not json", TlsStub::answer(200, "<html></html>"), 107, damaged},
        {"404 with error", TlsStub::answer(404, R"({"error":"No release yet."})"), 107,
         "No release yet."},
        {"closed without answer", {"", 0ms}, 107, "unreachable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reply = c.reply;
        EXPECT_EQ(outcome(fetch_signed_release(config, Product::launcher(), std::nullopt, c.known)),
                  c.expected);
    }
}

// The edition must match as well: beta is signed but main is requested.
TEST_F(FetchSignedRelease, GameOfAnotherEditionIsNotSigned) {
    serve(ReleaseSigner::release(Product::game({"beta"}), 5));
    EXPECT_EQ(outcome(fetch_signed_release(config, Product::game({"main"}), "t", std::nullopt)),
              messages::not_signed);
}

TEST_F(FetchSignedRelease, AnyOfTheTrustedKeysSigns) {
    // While keys rotate, releases signed by the old key and by the new one are both good.
    ReleaseSigner next, stranger;
    // Both signer and next are listed, so either one's signature verifies while stranger's does
    // not.
    config.trusted_keys = "# old\n" + signer.public_line() + "\n# new\n" + next.public_line() + "\n";
    const struct {
        const char* name;
        const ReleaseSigner& by;
        std::string expected;
    } cases[] = {
        {"first key", signer, "manifest 108"},
        {"second key", next, "manifest 108"},
        {"neither", stranger, std::string(messages::not_signed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reply = TlsStub::answer(200, c.by.envelope(ReleaseSigner::release(Product::launcher(), 108)).dump());
        EXPECT_EQ(outcome(fetch_signed_release(config, Product::launcher(), std::nullopt, 107)),
                  c.expected);
    }
}

TEST_F(FetchSignedRelease, WithoutATrustedKeyNothingIsSigned) {
    serve(ReleaseSigner::release(Product::launcher(), 108));
    // Both lines are comments. The indented one is tried as a key and refused, so no key remains
    // to verify with.
    config.trusted_keys = "# no keys here\n  # nor here\n";
    EXPECT_EQ(outcome(fetch_signed_release(config, Product::launcher(), std::nullopt, 107)),
              messages::not_signed);
}

}  // namespace
}  // namespace vorn::launcher
