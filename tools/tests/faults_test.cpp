// Fault injection: each kind does what it says, once or always, set at start or at run time.
#include <chrono>
#include <future>
#include <thread>

#include "tools_test_support.h"
#include "vorn_update/blake3.h"

namespace vorn::tools_test {
namespace {

const std::string launcher = "/api/releases/launcher/linux-x86_64";

class Faults : public World {
protected:
    void SetUp() override {
        seed_release(data.path(),
                     {"launcher", "0.3.5", 108, "run", {{"run", std::string(5000, 'x'), true}}});
    }
    std::string chunk_path() {
        json envelope = json::parse(server->get(launcher).body);
        json manifest = json::parse(envelope["body"].get<std::string>());
        return "/api/releases/launcher/chunks/" +
               manifest["files"][0]["chunks"][0]["hash"].get<std::string>();
    }
};

TEST_F(Faults, StatusAndBodyReplaceTheAnswerAsOftenAsAsked) {
    start({R"({"path": "/api/releases/launcher/*", "status": 503, "body": "<html>down</html>",
              "contentType": "text/html", "times": 2})"});
    for (int i = 0; i < 2; ++i) {
        HttpsResponse response = server->get(launcher);
        EXPECT_EQ(response.status, 503);
        EXPECT_EQ(response.body, "<html>down</html>");
    }
    EXPECT_EQ(server->get(launcher).status, 200);
}

TEST_F(Faults, CorruptedChunkOnceThenWhole) {
    start();
    std::string path = chunk_path();
    server->add_fault(json{{"path", path}, {"corrupt", true}, {"times", 1}}.dump());
    HttpsResponse bad = server->get(path), good = server->get(path);
    ASSERT_EQ(bad.status, 200);
    EXPECT_EQ(bad.body.size(), good.body.size());
    EXPECT_NE(bad.body, good.body);
    EXPECT_EQ(good.body, std::string(5000, 'x'));

    server->add_fault(json{{"path", path}, {"corrupt", true}}.dump());
    EXPECT_NE(server->get(path).body, good.body);
    EXPECT_NE(server->get(path).body, good.body);
    server->clear_faults();
    EXPECT_EQ(server->get(path).body, good.body);
}

TEST_F(Faults, BrokenTransfers) {
    start();
    std::string path = chunk_path();

    server->add_fault(json{{"path", path}, {"truncate", true}, {"times", 1}}.dump());
    HttpsResponse truncated = server->get(path);
    EXPECT_EQ(truncated.status, 0) << "a short body is no answer";
    EXPECT_FALSE(truncated.error.empty());

    server->add_fault(json{{"path", launcher}, {"close", true}, {"times", 1}}.dump());
    HttpsResponse closed = server->get(launcher);
    EXPECT_EQ(closed.status, 0);
    EXPECT_FALSE(closed.error.empty());

    // Oversized: a real error answer grown with white space, still one JSON value.
    server->add_fault(json{
        {"path", launcher},
        {"status", 404},
        {"body", R"({"error":"gone"})"},
        {"padTo", 9 * 1024 * 1024},
        {"times", 1}}.dump());
    HttpsResponse padded = server->get(launcher);
    EXPECT_EQ(padded.status, 404);
    EXPECT_EQ(padded.body.size(), 9u * 1024 * 1024);
    EXPECT_EQ(json::parse(padded.body)["error"], "gone");

    server->add_fault(json{{"path", launcher}, {"delayMs", 300}, {"times", 1}}.dump());
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(server->get(launcher).status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));

    EXPECT_EQ(server->get(path).body, std::string(5000, 'x'));
}

// A request held at a gate is answered once the test opens it, clears the rules or stops the
// server, and not before; an open gate lets later requests pass.
TEST_F(Faults, GatesHoldRequestsUntilOpened) {
    start();
    const std::string whole = server->get(launcher).body;
    const auto request = [&] {
        return std::async(std::launch::async,
                          [url = server->base_url() + launcher, ca = server->ca_file()] {
                              return https_request("GET", url, ca, {}, std::nullopt, 120'000);
                          });
    };
    const auto held_at = [&](const std::string& gate) {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(20)))
            if (server->waiting_at(gate) == 1) return true;
        return false;
    };

    server->add_fault(json{{"path", launcher}, {"gate", "opened"}}.dump());
    auto first = request();
    ASSERT_TRUE(held_at("opened"));
    EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    server->open_gate("opened");
    EXPECT_EQ(first.get().body, whole);
    EXPECT_EQ(server->get(launcher).body, whole) << "an open gate holds nothing";

    server->clear_faults();
    server->add_fault(json{{"path", launcher}, {"gate", "cleared"}}.dump());
    auto second = request();
    ASSERT_TRUE(held_at("cleared"));
    server->clear_faults();
    EXPECT_EQ(second.get().body, whole);

    server->add_fault(json{{"path", launcher}, {"gate", "stopped"}}.dump());
    auto third = request();
    ASSERT_TRUE(held_at("stopped"));
    server.reset();
    EXPECT_EQ(third.get().status, 200) << "answered before the server stopped";
}

TEST_F(Faults, ControlEndpointListsRefusesAndClears) {
    start();
    HttpsResponse listed = server->post(
        "/_dev/faults", R"([{"path": "/a", "times": 3}, {"path": "/b*", "close": true}])");
    ASSERT_EQ(listed.status, 200);
    EXPECT_EQ(json::parse(listed.body)["faults"].size(), 2u);

    for (const char* bad :
         {"{", R"({"path": "/a", "statsu": 500})", R"({"times": 1})",
          R"({"path": "/a", "status": 99})", R"({"path": "/a", "body": "x"})",
          R"({"path": "/a", "times": 0})", R"({"path": "/a", "delayMs": "5"})",
          R"({"path": "/a", "gate": ""})", R"({"path": "/a", "gate": 1})", "[1]"}) {
        HttpsResponse response = server->post("/_dev/faults", bad);
        EXPECT_EQ(response.status, 400) << bad;
        EXPECT_TRUE(json::parse(response.body)["error"].is_string()) << bad;
    }
    HttpsResponse cleared =
        https_request("DELETE", server->base_url() + "/_dev/faults", server->ca_file());
    EXPECT_EQ(json::parse(cleared.body), json::parse(R"({"faults":[]})"));
    EXPECT_THROW(server->add_fault("{}"), std::runtime_error);
}

TEST_F(Faults, BadStartFlagStopsTheServerWithAMessage) {
    EXPECT_THROW(start({R"({"path": "/a", "colour": "red"})"}), std::runtime_error);
}

}  // namespace
}  // namespace vorn::tools_test
