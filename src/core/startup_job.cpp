// The start-up job: the launcher's own update, then the resumed session.
#include "core/startup_job.h"

#include "core/account_file.h"
#include "core/api_client.h"
#include "core/self_update.h"

namespace vorn::launcher {

StartupOutcome startup_job(const Host& host) {
    if (self_update(host)) return {StartupOutcome::Restart{}};
    return resume_session(host);
}

StartupOutcome resume_session(const Host& host) {
    auto kept = read_saved_account(host.env);
    if (!kept) return {StartupOutcome::SignedOut{}};
    Json body = Json::object();
    body["token"] = kept->device;
    body["platform"] = "desktop";
    auto answer = api_post_json(*host.config, "/api/account/device", std::nullopt, std::move(body));
    if (!answer) {
        if (std::holds_alternative<api_error::Unreachable>(answer.error())) {
            return {StartupOutcome::Offline{}};
        }
        // The server no longer knows this device: its message is not shown.
        forget_saved_account_holding(*kept, host.env);
        return {StartupOutcome::SignedOut{}};
    }
    auto session = accept_sign_in(*answer, kept->username, kept->device, host.env);
    if (!session) return {StartupOutcome::Offline{std::move(session).error()}};
    return {StartupOutcome::SignedIn{std::move(*session)}};
}

}  // namespace vorn::launcher
