// Signing out in the background: the server is told, then the account file goes.
#include "core/sign_out_job.h"

#include "core/account_file.h"
#include "core/api_client.h"

namespace vorn::launcher {

void sign_out_job(std::shared_ptr<const Session> session, const Host& host) {
    // What the account file holds now is what this sign-out forgets; a sign-in made while the
    // request is under way writes a file of its own, which stays.
    const auto signed_out = read_saved_account(host.env);
    Json body = Json::object();
    body["token"] = session->device_token;
    // Whatever the answer, this device is done with the account.
    (void)api_post_json(*host.config, "/api/account/sign-out", session->session_token,
                        std::move(body));
    if (signed_out) forget_saved_account_holding(*signed_out, host.env);
}

}  // namespace vorn::launcher
