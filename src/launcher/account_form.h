// The account form's request pair: what a submit sends and what comes back.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/api_client.h"
#include "core/host.h"
#include "core/session.h"
#include "launcher/launcher.h"

namespace vorn::launcher {

// Copied from the form at submit: username and code trimmed, the password as typed.
struct AccountRequest {
    std::string username;
    std::string password;
    std::string code;
    AccountMode mode = AccountMode::SignIn;
};

struct AccountReply {
    struct Success {
        Session session;
        std::optional<std::string> recovery_code;
    };
    struct Failure {
        // None: the server could not be reached.
        std::optional<std::string> message;
    };
    std::variant<Success, Failure> value;
};

// The mode's request body: its members in the order the server's table lists them.
Json account_request_body(const AccountRequest& request);

// Blocks on HTTP; background threads only.
AccountReply account_job(const AccountRequest& request, const Host& host);

}  // namespace vorn::launcher
