// The dev server's request handling: the launcher's endpoints, the fault layer in front of
// them, and the control endpoints under "/_dev/" that only this server has.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "account_store.h"
#include "faults.h"
#include "gates.h"
#include "mapped_file.h"

namespace vorn::devserver {

// One answer before faults are applied: its body, or a file whose bytes are the body.
struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    std::shared_ptr<const MappedFile> file = nullptr;
};

Reply error_reply(int status, const std::string& message);
Reply json_reply(const nlohmann::ordered_json& json, int status = 200);

class Service {
public:
    Service(std::filesystem::path data, AccountStore& accounts, FaultTable& faults, Gates& gates);

    // Registers every route on the server; all answers go through the fault layer.
    void install(httplib::Server& server);

    // The answer without faults, for a method, path, bearer token and body.
    Reply route(const std::string& method, const std::string& path,
                const std::optional<std::string>& token, const std::string& body);

private:
    void respond(const httplib::Request& request, httplib::Response& response);
    Reply control(const std::string& method, const std::string& body);
    Reply gate_control(const std::string& method, const std::string& path);
    Reply account_call(const std::string& call, const std::optional<std::string>& token,
                       const std::string& body);
    Reply releases(const std::string& rest, const std::optional<std::string>& token);

    std::filesystem::path data_;
    AccountStore& accounts_;
    FaultTable& faults_;
    Gates& gates_;
};

}  // namespace vorn::devserver
