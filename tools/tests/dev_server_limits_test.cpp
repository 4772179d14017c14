// The dev server stays up for everyone: no request body beyond its limit, however it is sent,
// and no handful of idle connections that holds back the others. And it serves alone: a second
// server on its port refuses to start rather than taking some of its requests.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools_test_support.h"

namespace vorn::tools_test {
namespace {

class Limits : public World {};

TEST_F(Limits, ABodyOverTheLimitIsRefusedHoweverItIsSent) {
    seed_ada();
    start();
    const std::string url = server->base_url() + "/api/account/login";
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "with a length");
        const auto small = https_request("POST", url, server->ca_file(),
                                         login_body("ada", password), {}, 10'000, chunked);
        EXPECT_EQ(small.status, 200) << small.error;
        const std::string large = "\"" + std::string(2 << 20, 'x') + "\"";
        EXPECT_EQ(https_request("POST", url, server->ca_file(), large, {}, 10'000, chunked).status,
                  413);
    }
}

TEST_F(Limits, IdleConnectionsDoNotHoldBackARequest) {
    start();
    std::vector<int> idle;
    for (int i = 0; i < 32; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(server->port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        idle.push_back(fd);
    }
    // A pool of a few threads serves this only once the idle connections have timed out, one
    // pool's worth after the other.
    const auto answer = https_request("GET", server->base_url() + "/api/releases/launcher/x",
                                      server->ca_file(), {}, {}, 8'000);
    EXPECT_NE(answer.status, 0) << answer.error;
    for (int fd : idle) ::close(fd);
}

TEST_F(Limits, ASecondServerOnATakenPortRefusesToStart) {
    start();
    const std::string port = std::to_string(server->port());
    // A server that did start would serve until stopped; `timeout` ends it, a fault's deadline.
    const auto second = run_tool({"/usr/bin/timeout", "120", devserver_tool().string(), "--data",
                                  data.path().string(), "--port", port});
    EXPECT_EQ(second.exit_code, 1) << second.output;
    EXPECT_NE(second.output.find("cannot listen on 127.0.0.1:" + port), std::string::npos)
        << second.output;
    EXPECT_EQ(server->get("/api/releases/launcher/x").status, 404);
}

}  // namespace
}  // namespace vorn::tools_test
