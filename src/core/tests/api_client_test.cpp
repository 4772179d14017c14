// The API client over real HTTPS on loopback: the exact request bytes, status and body handling,
// size and time limits, and what the client refuses to trust or talk to.
#include "core/api_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <stdexcept>

#include "core/host.h"
#include "core/messages.h"
#include "tls_stub.h"

namespace vorn::launcher {
namespace {

using namespace std::chrono_literals;
using testing::TlsStub;

// Points a configuration at the stub: its own base URL, the stub's CA roots as the only roots
// trusted, an empty third member, and a ten-second time limit unless a test passes a shorter one.
Config config_for(const TlsStub& stub, std::chrono::milliseconds limit = 10s) {
    return {stub.base_url(), TlsStub::ca_roots(), "", limit};
}

// Only the handler is passed, so the stub's other constructor arguments keep their defaults; the
// tests that need a plain-HTTP stub or another address construct TlsStub directly.
TlsStub stub(TlsStub::Handler handler) {
    return TlsStub(std::move(handler));
}

// One line per outcome, so tables can say what they expect.
std::string describe(const Result<Bytes, ApiError>& result) {
    // Reduces any outcome to one comparable line: a success is "bytes " followed by the body
    // verbatim, NUL and high bytes included, so an empty 204 body reads as "bytes " with its
    // trailing space; a refusal carries its message; every other error is "unreachable".
    if (result) return "bytes " + std::string(result->begin(), result->end());
    if (auto* refused = std::get_if<api_error::Refused>(&result.error()))
        return "refused " + refused->message;
    return "unreachable";
}
// dump() writes compact JSON, so a POST answer that did not read as JSON shows here as "json
// null".
std::string describe(const Result<Json, ApiError>& result) {
    if (result) return "json " + result->dump();
    if (auto* refused = std::get_if<api_error::Refused>(&result.error()))
        return "refused " + refused->message;
    return "unreachable";
}

// What a refusal reads as when the server's answer gives no usable error string and the client
// falls back to messages::server_refused.
const std::string refused_fixed = "refused " + std::string(messages::server_refused);

// Only a body that is a single JSON object with a string "error" member, followed by nothing but
// whitespace, yields that string, and an empty string is kept as empty; a non-string error,
// another member, an array, trailing text, an embedded NUL, HTML and an empty body all give the
// fixed message.
TEST(ServerErrorMessage, TakesOnlyAnErrorString) {
    struct Case {
        std::string_view body;
        std::string_view message;
    };
    // The NUL case is built with an explicit length of 18 (13 bytes of JSON, the NUL, then "tail")
    // because a string_view made from the bare literal would end at the NUL.
    const Case cases[] = {
        {R"({"error":"No such user."})", "No such user."},
        {R"({"code":4,"error":"Wrong password."} )", "Wrong password."},
        {R"({"error":""})", ""},
        {R"({"error":"\u00e9\n"})", "\u00e9\n"},
        {R"({"error":401})", messages::server_refused},
        {R"({"error":null})", messages::server_refused},
        {R"({"error":["x"]})", messages::server_refused},
        {R"({"message":"x"})", messages::server_refused},
        {R"(["error","x"])", messages::server_refused},
        {R"({"error":"x"} trailing)", messages::server_refused},
        {std::string_view("{\"error\":\"x\"}\0tail", 18), messages::server_refused},
        {"<html><body>500</body></html>", messages::server_refused},
        {"", messages::server_refused},
    };
    for (const auto& c : cases) EXPECT_EQ(server_error_message(c.body), c.message) << c.body;
}

// Headers come in a fixed order, Host, Accept, X-Vorn-Version, and Authorization only when a token
// is given; an empty token still sends "Bearer " with nothing after it. A GET ends at the blank
// line with no body or length.
TEST(ApiClient, GetSendsVersionThenBearerToken) {
    struct Case {
        std::optional<std::string_view> token;
        std::string authorization;
    };
    const Case cases[] = {
        {std::nullopt, ""},
        {"tok-1", "Authorization: Bearer tok-1\r\n"},
        {"", "Authorization: Bearer \r\n"},
    };
    // A fresh stub per case keeps requests() down to this case's single request.
    for (const auto& c : cases) {
        auto server = stub([](const std::string&) { return TlsStub::answer(200, "ok"); });
        auto config = config_for(server);
        EXPECT_EQ(describe(api_get_bytes(config, "/api/releases/editions/linux-x86_64", c.token)),
                  "bytes ok");
        // Host is the base URL with its scheme removed, so whatever port the stub chose is part of
        // it.
        std::string host = config.base_url.substr(std::string_view("https://").size());
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0],
                  "GET /api/releases/editions/linux-x86_64 HTTP/1.1\r\n"
                  "Host: " +
                      host +
                      "\r\n"
                      "Accept: */*\r\n"
                      "X-Vorn-Version: 0.3.4\r\n" +
                      c.authorization + "\r\n");
    }
}

// The body is written with two-space indentation, keys in the order they were inserted rather than
// sorted, and quotes escaped; an empty object is sent as "{}". Content-Length counts the bytes
// actually sent.
TEST(ApiClient, PostSendsIndentedJsonInInsertionOrder) {
    struct Case {
        Json body;
        std::optional<std::string_view> token;
        std::string_view sent;
    };
    const Case cases[] = {
        {Json{{"token", "d\"1"}, {"platform", "desktop"}}, std::nullopt,
         "{\n  \"token\": \"d\\\"1\",\n  \"platform\": \"desktop\"\n}"},
        {Json::object(), "s", "{}"},
    };
    for (const auto& c : cases) {
        auto server =
            stub([](const std::string&) { return TlsStub::answer(200, R"({"ok":true})"); });
        auto config = config_for(server);
        EXPECT_EQ(describe(api_post_json(config, "/api/account/device", c.token, c.body)),
                  R"(json {"ok":true})");
        std::string host = config.base_url.substr(std::string_view("https://").size());
        // Only the second case has a token, and it is "s", so the expected header is spelled out
        // here.
        std::string authorization = c.token ? "Authorization: Bearer s\r\n" : "";
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0],
                  "POST /api/account/device HTTP/1.1\r\n"
                  "Host: " +
                      host +
                      "\r\n"
                      "Accept: */*\r\n"
                      "X-Vorn-Version: 0.3.4\r\n" +
                      authorization +
                      "Content-Type: application/json; charset=utf-8\r\n"
                      "Content-Length: " +
                      std::to_string(c.sent.size()) + "\r\n\r\n" + std::string(c.sent));
    }
}

// Any non-2xx status is a refusal, in the server's words when its body has a usable error string
// and otherwise the fixed message; a 302 is not followed and counts as such a refusal. A 2xx GET
// keeps the raw bytes; a 2xx POST keeps the parsed JSON, or null when the body is not exactly one
// JSON value. Broken HTTP is unreachable.
TEST(ApiClient, JudgesStatusAndBody) {
    struct Case {
        const char* name;
        bool post;
        std::string reply;
        std::string expected;
    };
    auto answer = [](int status, std::string_view body) {
        return TlsStub::answer(status, body).bytes;
    };
    // Eleven bytes: "raw", a NUL, 0xff and " bytes"; the explicit length keeps the NUL inside the
    // string.
    const std::string raw_bytes("raw\0\xff bytes", 11);
    // Nesting deep enough to overflow a reader that recurses; the members that matter follow it.
    const std::string deep = "{\"x\":" + std::string(100'000, '[') + std::string(100'000, ']');
    // In both deep cases the member that matters comes after 100000 levels of nesting, so the
    // answer must be read without overflowing and still counts as not understood: the error falls
    // back to the fixed message and the sign-in reads as null. The 201 case shows any 2xx status
    // is accepted and surrounding whitespace is tolerated.
    const Case cases[] = {
        {"404 error text", false, answer(404, R"({"error":"No such edition."})"),
         "refused No such edition."},
        {"500 html", false, answer(500, "<html><body>Oops</body></html>"), refused_fixed},
        {"401 error number", false, answer(401, R"({"error":401})"), refused_fixed},
        {"403 empty", false, answer(403, ""), refused_fixed},
        {"400 empty error", true, answer(400, R"({"error":""})"), "refused "},
        {"409 on post", true, answer(409, R"({"error":"Username taken."})"),
         "refused Username taken."},
        {"redirect not followed", false,
         "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n", refused_fixed},
        {"204 empty", false, "HTTP/1.1 204 No Content\r\n\r\n", "bytes "},
        {"200 any bytes", false, answer(200, raw_bytes), "bytes " + raw_bytes},
        {"post empty", true, answer(200, ""), "json null"},
        {"post plain text", true, answer(200, "Welcome!"), "json null"},
        {"post trailing", true, answer(200, R"({"session":"s"} x)"), "json null"},
        {"post keeps order", true, answer(201, " {\"z\":1,\"a\":[2]}\n"),
         R"(json {"z":1,"a":[2]})"},
        {"deep error answer", false, answer(404, deep + R"(,"error":"e"})"), refused_fixed},
        {"deep sign-in answer", true, answer(200, deep + R"(,"session":"s"})"), "json null"},
        {"not http", false, "nonsense\r\n\r\n", "unreachable"},
        {"closed at once", true, "", "unreachable"},
        {"body cut short", false,
         "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nhalf", "unreachable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is sent byte for byte, with no delay, whatever the request was.
        auto server = stub([&](const std::string&) { return TlsStub::Reply{c.reply, {}}; });
        auto config = config_for(server);
        std::string outcome = c.post ? describe(api_post_json(config, "/p", "t", Json::object()))
                                     : describe(api_get_bytes(config, "/g", "t"));
        EXPECT_EQ(outcome, c.expected);
        // Exactly one request in every case: the client neither retries after a failure nor
        // follows the redirect.
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

// A GET body may be exactly 8 MiB; one byte more makes the call unreachable rather than refused,
// for an error status too and when no Content-Length announces it. A POST answer has the larger
// limit of 10 MiB.
TEST(ApiClient, BodiesAreLimitedWhateverTheStatus) {
    const std::size_t mib = 1024 * 1024;
    // Makes a JSON string of exactly size bytes, two quotes around size minus two letters, so size
    // must be at least 2.
    auto json_string = [](std::size_t size) { return '"' + std::string(size - 2, 'a') + '"'; };
    struct Case {
        const char* name;
        bool post;
        std::string reply;
        std::string expected;  // only the start of the description is compared
    };
    const Case cases[] = {
        {"get at the limit", false, TlsStub::answer(200, std::string(8 * mib, 'x')).bytes,
         "bytes xxx"},
        {"get over the limit", false, TlsStub::answer(200, std::string(8 * mib + 1, 'x')).bytes,
         "unreachable"},
        {"error over the limit", false, TlsStub::answer(404, std::string(8 * mib + 1, ' ')).bytes,
         "unreachable"},
        {"over the limit without a length", false,
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(8 * mib + 1, 'x'),
         "unreachable"},
        {"post above the get limit", true, TlsStub::answer(200, json_string(10 * mib)).bytes,
         "json \"aaa"},
        {"post over its limit", true, TlsStub::answer(200, json_string(10 * mib + 1)).bytes,
         "unreachable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = stub([&](const std::string&) { return TlsStub::Reply{c.reply, {}}; });
        auto config = config_for(server);
        std::string outcome =
            c.post ? describe(api_post_json(config, "/p", std::nullopt, Json::object()))
                   : describe(api_get_bytes(config, "/g", std::nullopt));
        // Only a prefix is compared, so a failure does not print megabytes of body.
        EXPECT_EQ(outcome.substr(0, c.expected.size()), c.expected);
    }
}

TEST(ApiClient, TrustsOnlyItsOwnRootsOverHttps) {
    auto server = stub([](const std::string&) { return TlsStub::answer(200, "ok"); });
    auto config = config_for(server);

    // The public roots do not vouch for the local CA.
    Config public_roots = config;
    // The built-in roots replace the stub's CA while the address stays the same, so the failure
    // below can only come from trust.
    public_roots.ca_roots = built_in_config().ca_roots;
    EXPECT_EQ(describe(api_post_json(public_roots, "/p", std::nullopt, Json::object())),
              "unreachable");

    // The same stub with its own roots succeeds, showing the server itself answers.
    EXPECT_EQ(describe(api_get_bytes(config, "/g", std::nullopt)), "bytes ok");
}

TEST(ApiClient, RefusesACertificateForAnotherHost) {
    // Signed by the trusted CA, but for 127.0.0.1 and localhost: not for where it is reached.
    TlsStub elsewhere([](const std::string&) { return TlsStub::answer(200, "ok"); },
                      TlsStub::Speaks::Tls, "127.0.0.2");
    auto config = config_for(elsewhere);
    // Both verbs fail in the same way when the certificate's names do not cover 127.0.0.2.
    EXPECT_EQ(describe(api_get_bytes(config, "/g", "t")), "unreachable");
    EXPECT_EQ(describe(api_post_json(config, "/p", "t", Json::object())), "unreachable");
    // The client may finish its side of the handshake before it checks the name; it sends
    // nothing after.
    for (const auto& request : elsewhere.requests())
        EXPECT_EQ(request, "") << "a request was sent to the wrong host";
}

TEST(ApiClient, NeverSpeaksPlainHttp) {
    TlsStub plain([](const std::string&) { return TlsStub::answer(200, "ok"); },
                  TlsStub::Speaks::PlainHttp);
    auto config = config_for(plain);
    ASSERT_TRUE(config.base_url.starts_with("http://"));
    EXPECT_EQ(describe(api_get_bytes(config, "/g", "t")), "unreachable");
    EXPECT_EQ(describe(api_post_json(config, "/p", "t", Json::object())), "unreachable");
    EXPECT_TRUE(plain.requests().empty()) << "the client connected over plain HTTP";
}

// Sets or unsets environment variables for a scope, then puts back what was there.
class ScopedEnv {
public:
    // Each variable's current value, or nullopt when it is unset, is saved before the new one is
    // applied; a nullopt value means the variable is unset for the scope.
    ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            set(name, value);
        }
    }
    ~ScopedEnv() {
        // Restoring in reverse order means that if a name is listed twice, the value it had before
        // the scope is the one put back last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) set(it->first, it->second);
    }
    // A copy would restore the same variables a second time.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Only the name pointers are kept, so the names must outlive this object; string literals, as
    // passed here, do.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// A loopback port that refuses every connection: bound, never listening.
class DeadPort {
public:
    // Binding to port 0 of the loopback address lets the kernel choose a free port, which
    // getsockname then reads back; listen is never called, so a connection to that port is
    // refused. Any failing step throws.
    DeadPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("a loopback port is bound");
        port_ = ntohs(address.sin_port);
    }
    // Closing the socket gives the port back.
    ~DeadPort() { ::close(fd_); }
    DeadPort(const DeadPort&) = delete;
    DeadPort& operator=(const DeadPort&) = delete;

    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// Each proxy variable in turn points at the dead port while NO_PROXY and no_proxy are unset, so
// nothing exempts loopback; had the client gone through the proxy it would be unreachable. Two
// requests at the stub per variable show both verbs connected directly. The POST reads as null
// because the stub's "ok" is not JSON.
TEST(ApiClient, ConnectsDirectlyWhateverProxyTheEnvironmentNames) {
    DeadPort dead;
    const std::string proxy = "http://127.0.0.1:" + std::to_string(dead.port());
    for (const char* name : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) {
        SCOPED_TRACE(name);
        ScopedEnv env{{"NO_PROXY", std::nullopt}, {"no_proxy", std::nullopt}, {name, proxy}};
        auto server = stub([](const std::string&) { return TlsStub::answer(200, "ok"); });
        auto config = config_for(server);
        EXPECT_EQ(describe(api_get_bytes(config, "/g", "t")), "bytes ok");
        EXPECT_EQ(describe(api_post_json(config, "/p", "t", Json::object())), "json null");
        EXPECT_EQ(server.requests().size(), 2u);
    }
}

// The answer is held 30 seconds against a 300 ms limit; failing within 5 seconds shows the limit
// covers waiting for the answer and not only connecting.
TEST(ApiClient, GivesUpWhenTheServerStalls) {
    auto server = stub([](const std::string&) {
        auto reply = TlsStub::answer(200, "late");
        reply.delay = 30s;
        return reply;
    });
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(describe(api_get_bytes(config_for(server, 300ms), "/g", std::nullopt)),
              "unreachable");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// The handler requests the stop only once the request has arrived, and both the 60-second limit
// and the 30-second delay are longer than the test's 20-second bound, so only the stop can end the
// POST in time.
TEST(ApiClient, AStopEndsARequestUnderWayAndKeepsNewOnesFromGoingOut) {
    std::stop_source stop;
    auto server = stub([&](const std::string&) {
        // The request has arrived; the answer is held far beyond the time the test waits.
        stop.request_stop();
        auto reply = TlsStub::answer(200, "late");
        reply.delay = 30s;
        return reply;
    });
    Config config = config_for(server, 60s);
    config.stop = stop.get_token();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(describe(api_post_json(config, "/p", std::nullopt, Json::object())), "unreachable");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    // The token is already stopped here, so the GET fails without reaching the stub and requests()
    // stays at the POST's one.
    EXPECT_EQ(describe(api_get_bytes(config, "/g", std::nullopt)), "unreachable");
    EXPECT_EQ(server.requests().size(), 1u) << "nothing is sent once stopped";
}

TEST(ApiClient, TheProgramsHostGivesEveryRequestSixtySeconds) {
    // Tests pass shorter limits of their own; GivesUpWhenTheServerStalls shows the client keeps
    // to whichever limit its configuration carries.
    EXPECT_EQ(Host::process().config->time_limit, 60s);
}

TEST(ApiClient, BuiltInAddressIsHttpsAndNeverResolves) {
    const std::string base = api_base_url();
    EXPECT_TRUE(base.starts_with("https://")) << base;
    EXPECT_FALSE(base.ends_with("/")) << base;
    EXPECT_TRUE(base.ends_with(".invalid")) << base;
    Config quick = built_in_config();
    quick.time_limit = 5s;
    EXPECT_EQ(describe(api_post_json(quick, "/api/account/login", std::nullopt, Json::object())),
              "unreachable");
}

}  // namespace
}  // namespace vorn::launcher
