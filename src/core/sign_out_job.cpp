// Signing out in the background: the server is told, then the account file goes.
#include "core/sign_out_job.h"

#include "core/account_file.h"
#include "core/api_client.h"

namespace vorn::launcher {

void sign_out_job(std::shared_ptr<const Session> session, const Host& host) {
    Json body = Json::object();
    body["token"] = session->device_token;
    // Whatever the answer, this device is done with the account.
    (void)api_post_json(*host.config, "/api/account/sign-out", session->session_token,
                        std::move(body));
    forget_saved_account(host.env);
}

}  // namespace vorn::launcher
