// Signing out: the account file goes at once, then the server is told in the background.
#include "core/sign_out_job.h"

#include "core/account_file.h"
#include "core/api_client.h"

namespace vorn::launcher {

void forget_signed_out_account(const Session& session, const GetEnv& env) {
    const auto kept = read_saved_account(env);
    if (kept && (session.device_token.empty() || kept->device == session.device_token))
        forget_saved_account_holding(*kept, env);
}

void sign_out_job(std::shared_ptr<const Session> session, const Host& host) {
    Json body = Json::object();
    body["token"] = session->device_token;
    // Whatever the answer, this device is done with the account.
    (void)api_post_json(*host.config, "/api/account/sign-out", session->session_token,
                        std::move(body));
}

}  // namespace vorn::launcher
