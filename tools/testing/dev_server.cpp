// Starting vorn-devserver, reading the port it prints, and stopping it again.
#include "vorn_test_support/dev_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "vorn_test_support/dev_material.h"

namespace vorn::test_support {
namespace {

// A loaded machine may take long to start it; only its end or a silence past this is a fault.
constexpr auto start_limit = std::chrono::seconds(120);
constexpr const char* listening = "listening on https://127.0.0.1:";

void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Reads the child's first line, up to the time limit.
std::string first_line(int fd) {
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + start_limit;
    while (text.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text.substr(0, text.find('\n'));
}

}  // namespace

DevServer::DevServer(Options options) : options_(std::move(options)) {
    std::vector<std::string> args = {devserver_tool().string(), "--data", options_.data.string(),
                                     "--port", std::to_string(options_.port)};
    for (const std::string& fault : options_.faults) {
        args.push_back("--fault");
        args.push_back(fault);
    }
    if (options_.session_ttl) {
        args.push_back("--session-ttl");
        args.push_back(std::to_string(*options_.session_ttl));
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // A test that dies must not leave its server running (and holding CTest's output open).
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        ::dup2(out[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start vorn-devserver");
    }
    std::string line = first_line(out[0]);
    // Nothing else is printed; closing our end is safe.
    ::close(out[0]);
    if (line.rfind(listening, 0) == 0)
        port_ = std::atoi(line.c_str() + std::string(listening).size());
    if (port_ <= 0) {
        stop(pid_);
        throw std::runtime_error("vorn-devserver did not start: \"" + line + "\"");
    }
}

DevServer::~DevServer() {
    stop(pid_);
}

std::string DevServer::base_url() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

std::filesystem::path DevServer::ca_file() const {
    return dev_ca_file();
}

HttpsResponse DevServer::get(const std::string& path,
                             const std::optional<std::string>& token) const {
    return https_request("GET", base_url() + path, ca_file(), {}, token);
}

HttpsResponse DevServer::post(const std::string& path, const std::string& body,
                              const std::optional<std::string>& token) const {
    return https_request("POST", base_url() + path, ca_file(), body, token);
}

void DevServer::add_fault(const std::string& rule_json) const {
    HttpsResponse response = post("/_dev/faults", rule_json);
    if (response.status != 200)
        throw std::runtime_error("the dev server refused the fault: " + response.body +
                                 response.error);
}

void DevServer::clear_faults() const {
    HttpsResponse response = https_request("DELETE", base_url() + "/_dev/faults", ca_file());
    if (response.status != 200) throw std::runtime_error("the dev server kept its faults");
}

void DevServer::open_gate(const std::string& name) const {
    if (post("/_dev/gates/" + name, {}).status != 200)
        throw std::runtime_error("the dev server did not open the gate " + name);
}

unsigned DevServer::waiting_at(const std::string& name) const {
    using json = nlohmann::json;
    const json listed = json::parse(get("/_dev/gates").body, nullptr, false);
    if (!listed.is_object()) return 0;
    return listed.value("gates", json::object()).value(name, json::object()).value("waiting", 0u);
}

}  // namespace vorn::test_support
