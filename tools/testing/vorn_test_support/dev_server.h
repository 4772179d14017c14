// Runs vorn-devserver as a child process on a free port for the length of a test.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vorn_test_support/https_client.h"

namespace vorn::test_support {

class DevServer {
public:
    struct Options {
        std::filesystem::path data;       // the data folder (see tools/README.md)
        std::vector<std::string> faults;  // fault rules as JSON, set at start
        std::optional<long> session_ttl;  // seconds; the server's default is an hour
        int port = 0;                     // 0: any free port
    };

    // Starts the server and waits until it listens; throws std::runtime_error when it cannot
    // (also when a fixed port is taken).
    // Construct and destroy it on one thread that outlives it: the server is told to stop when
    // the thread that started it ends.
    explicit DevServer(Options options);
    ~DevServer();  // stops the server
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    int port() const { return port_; }
    std::string base_url() const;  // "https://127.0.0.1:PORT"
    std::filesystem::path ca_file() const;
    const std::filesystem::path& data() const { return options_.data; }

    // Requests to this server, trusting the dev CA.
    HttpsResponse get(const std::string& path,
                      const std::optional<std::string>& token = std::nullopt) const;
    HttpsResponse post(const std::string& path, const std::string& body,
                       const std::optional<std::string>& token = std::nullopt) const;

    // The control endpoint: add a rule (or an array of rules) as JSON, or remove them all.
    // Both throw std::runtime_error when the server refuses.
    void add_fault(const std::string& rule_json) const;
    void clear_faults() const;
    // Gates that rules name with "gate": open one (requests waiting there go on), or count the
    // requests waiting at one now. open_gate throws std::runtime_error when the server refuses.
    void open_gate(const std::string& name) const;
    unsigned waiting_at(const std::string& name) const;

private:
    Options options_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace vorn::test_support
