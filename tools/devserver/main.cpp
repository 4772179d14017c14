// vorn-devserver: a local HTTPS server that speaks the launcher's API from a data folder, with
// fault injection for tests. Prints "listening on https://HOST:PORT" once it accepts requests.
#include <httplib.h>
#include <pthread.h>
#include <sys/socket.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "account_store.h"
#include "faults.h"
#include "service.h"

namespace {

using namespace vorn::devserver;

constexpr const char* usage =
    "usage: vorn-devserver --data DIR [--host 127.0.0.1] [--port 0] [--cert FILE] [--key FILE]\n"
    "                      [--session-ttl SECONDS] [--fault JSON]...\n"
    "  --port 0 picks any free port; --fault takes a rule as the control endpoint does\n";

struct Options {
    std::string data;
    std::string host = "127.0.0.1";
    int port = 0;
    std::string cert = VORN_DEV_DIR "/server.crt";
    std::string key = VORN_DEV_DIR "/server.key";
    long session_ttl = 3600;
    std::vector<std::string> faults;
};

int refuse(const std::string& message) {
    std::cerr << "vorn-devserver: " << message << "\n";
    return 1;
}

template <class T>
bool parse_number(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::optional<std::string> parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (i + 1 >= argc) return flag + " needs a value";
        std::string value = argv[++i];
        if (flag == "--data")
            options.data = value;
        else if (flag == "--host")
            options.host = value;
        else if (flag == "--cert")
            options.cert = value;
        else if (flag == "--key")
            options.key = value;
        else if (flag == "--fault")
            options.faults.push_back(value);
        else if (flag == "--port") {
            if (!parse_number(value, options.port) || options.port < 0 || options.port > 65535)
                return "--port takes 0 to 65535";
        } else if (flag == "--session-ttl") {
            if (!parse_number(value, options.session_ttl) || options.session_ttl < 1)
                return "--session-ttl takes a number of seconds";
        } else {
            return "unknown option " + flag;
        }
    }
    if (options.data.empty()) return std::string("--data is required");
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto error = parse_options(argc, argv, options)) return refuse(*error + "\n" + usage);

    FaultTable faults;
    for (const std::string& text : options.faults) {
        auto json = nlohmann::json::parse(text, nullptr, false);
        if (json.is_discarded()) return refuse("--fault takes JSON: " + text);
        auto parsed = parse_faults(json);
        if (!parsed) return refuse(parsed.error());
        faults.add(std::move(*parsed));
    }
    auto accounts = read_accounts(options.data);
    if (!accounts) return refuse(accounts.error());
    AccountStore store(options.data, std::move(*accounts),
                       std::chrono::seconds(options.session_ttl));

    httplib::SSLServer server(options.cert.c_str(), options.key.c_str());
    if (!server.is_valid()) return refuse("cannot load " + options.cert + " and " + options.key);
    // httplib binds with SO_REUSEPORT, which lets a second server share a port that one already
    // listens on, each then answering some of the requests. Only a port in TIME_WAIT is reused.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    Gates gates;
    Service service(options.data, store, faults, gates);
    service.install(server);

    // Writes to a dropped connection must fail, not kill the server (faults drop them on purpose).
    std::signal(SIGPIPE, SIG_IGN);
    // SIGTERM and SIGINT are taken by one thread that stops the server; the others never see them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    int port = options.port == 0
                   ? server.bind_to_any_port(options.host)
                   : (server.bind_to_port(options.host, options.port) ? options.port : -1);
    if (port < 0)
        return refuse("cannot listen on " + options.host + ":" + std::to_string(options.port));

    std::atomic<bool> listening_done{false};
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        // stop() does nothing until the listen loop runs, so repeat it until the loop has ended.
        // The loop ends once its connections have, so none may be left waiting at a gate.
        while (!listening_done) {
            gates.open_all();
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    std::cout << "listening on https://" << options.host << ":" << port << std::endl;
    bool clean = server.listen_after_bind();
    listening_done = true;
    if (!clean) pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}
