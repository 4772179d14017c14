// Dispatching requests and applying faults to their answers.
#include "service.h"

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <thread>
#include <utility>

#include "connection_threads.h"

namespace vorn::devserver {
namespace {

constexpr const char* control_path = "/_dev/faults";
constexpr std::string_view gates_path = "/_dev/gates";
// A request waits at a gate no longer than a fault may delay it.
constexpr std::chrono::minutes max_hold{10};
constexpr std::size_t body_limit = 1024 * 1024;

std::optional<std::string> bearer_token(const httplib::Request& request) {
    if (!request.has_header("Authorization")) return std::nullopt;
    std::string value = request.get_header_value("Authorization");
    if (value.rfind("Bearer ", 0) != 0) return std::nullopt;
    return value.substr(7);
}

}  // namespace

Reply error_reply(int status, const std::string& message) {
    return json_reply({{"error", message}}, status);
}

Reply json_reply(const nlohmann::ordered_json& json, int status) {
    return {status, json.dump(), "application/json"};
}

Service::Service(std::filesystem::path data, AccountStore& accounts, FaultTable& faults,
                 Gates& gates)
    : data_(std::move(data)), accounts_(accounts), faults_(faults), gates_(gates) {}

void Service::install(httplib::Server& server) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        respond(request, response);
    };
    server.Get(".*", handler);
    server.Delete(".*", handler);
    // POST bodies are read here: the payload limit sees only a Content-Length, not a chunked body.
    server.Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& read) {
        std::string body;
        const bool whole = read([&](const char* data, std::size_t length) {
            if (length > body_limit - body.size()) return false;
            body.append(data, length);
            return true;
        });
        if (!whole) {  // the error handler below says why
            response.status = 413;
            response.set_header("Connection", "close");  // the rest of the body is never read
            return;
        }
        httplib::Request with_body = request;
        with_body.body = std::move(body);
        respond(with_body, response);
    });
    server.set_payload_max_length(body_limit);
    // Each connection has a thread of its own and may idle for two seconds at most, so a few idle
    // ones cannot hold back the rest.
    server.new_task_queue = [] { return new ConnectionThreads; };
    server.set_read_timeout(std::chrono::seconds(2));
    server.set_keep_alive_timeout(2);
    // httplib writes headers and body apart; without this, delayed ACKs stall every answer.
    server.set_tcp_nodelay(true);
    // Answers the router never saw (other methods, oversized requests) still carry "error".
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) {
            Reply reply = error_reply(response.status, "The server cannot answer this request.");
            response.set_content(reply.body, reply.content_type);
        }
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            Reply reply = error_reply(500, "The server failed on this request.");
            response.status = reply.status;
            response.set_content(reply.body, reply.content_type);
        });
}

Reply Service::route(const std::string& method, const std::string& path,
                     const std::optional<std::string>& token, const std::string& body) {
    static const std::string accounts = "/api/account/", releases_prefix = "/api/releases/";
    if (path.rfind(accounts, 0) == 0) {
        if (method != "POST") return error_reply(405, "Use POST for account calls.");
        return account_call(path.substr(accounts.size()), token, body);
    }
    if (path.rfind(releases_prefix, 0) == 0) {
        if (method != "GET") return error_reply(405, "Use GET for releases.");
        return releases(path.substr(releases_prefix.size()), token);
    }
    return error_reply(404, "Not found.");
}

Reply Service::control(const std::string& method, const std::string& body) {
    if (method == "DELETE") {
        faults_.clear();
        gates_.open_all();
    }
    if (method == "POST") {
        auto json = nlohmann::json::parse(body, nullptr, false);
        if (json.is_discarded()) return error_reply(400, "The request is not valid JSON.");
        auto faults = parse_faults(json);
        if (!faults) return error_reply(400, faults.error());
        faults_.add(std::move(*faults));
    }
    return json_reply({{"faults", faults_.to_json()}});
}

// GET /_dev/gates lists them; POST /_dev/gates/NAME opens one.
Reply Service::gate_control(const std::string& method, const std::string& path) {
    if (path.size() > gates_path.size() + 1 && path[gates_path.size()] == '/' && method == "POST")
        gates_.open(path.substr(gates_path.size() + 1));
    else if (path != gates_path || method != "GET")
        return error_reply(404, "Not found.");
    return json_reply({{"gates", gates_.to_json()}});
}

void Service::respond(const httplib::Request& request, httplib::Response& response) {
    auto send = [&](Reply reply) {
        response.status = reply.status;
        if (!reply.file || reply.file->bytes().empty()) {
            response.body = std::move(reply.body);
            response.set_header("Content-Type", reply.content_type);
            return;
        }
        // Written to the connection straight from the mapping.
        const std::size_t size = reply.file->bytes().size();
        response.set_content_provider(
            size, reply.content_type,
            [file = std::move(reply.file)](std::size_t offset, std::size_t length,
                                           httplib::DataSink& sink) {
                return sink.write(file->bytes().data() + offset, length);
            });
    };
    if (request.path == control_path) return send(control(request.method, request.body));
    if (request.path.starts_with(gates_path))
        return send(gate_control(request.method, request.path));

    std::optional<Fault> fault = faults_.take(request.path);
    if (!fault)
        return send(route(request.method, request.path, bearer_token(request), request.body));

    if (!fault->gate.empty()) gates_.wait(fault->gate, max_hold);
    if (fault->delay_ms) std::this_thread::sleep_for(std::chrono::milliseconds(fault->delay_ms));
    if (fault->close) {
        // No answer at all: the client sees the connection end. httplib's own write then fails.
        if (request.ssl) ::shutdown(SSL_get_fd(request.ssl), SHUT_RDWR);
        return;
    }
    Reply reply = fault->status
                      ? Reply{*fault->status, fault->body, fault->content_type}
                      : route(request.method, request.path, bearer_token(request), request.body);
    // Faults change the bytes themselves.
    if (reply.file) reply.body = std::string(std::exchange(reply.file, nullptr)->bytes());
    if (fault->corrupt) {
        if (reply.body.empty())
            reply.body.push_back('?');
        else
            reply.body[reply.body.size() / 2] ^= 0x5a;
    }
    if (fault->pad_to && reply.body.size() < *fault->pad_to) reply.body.resize(*fault->pad_to, ' ');
    if (!fault->truncate) return send(std::move(reply));

    // Promise the whole body, send half of it, then make httplib drop the connection.
    std::size_t promised = std::max<std::size_t>(reply.body.size(), 1);
    response.status = reply.status;
    response.set_content_provider(
        promised, reply.content_type,
        [body = std::move(reply.body)](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset == 0 && body.size() / 2 > 0) sink.write(body.data(), body.size() / 2);
            return false;
        });
}

}  // namespace vorn::devserver
