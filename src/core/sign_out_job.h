// Signing out: the account file goes at once, then the server is told in the background.
#pragma once

#include <memory>

#include "core/host.h"
#include "core/session.h"

namespace vorn::launcher {

// Deletes the account file when it holds the session's device token, or any the file holds when
// the session has none (it then resumed or wrote no file of its own): whoever starts the launcher
// next must not be signed in, even when the server never hears of this sign-out. Small file work,
// done on the main thread before the request goes out.
void forget_signed_out_account(const Session& session, const GetEnv& env);

// Tells the server that this device is done with the account, with the tokens held in memory.
// Blocks on HTTP; its result is ignored.
void sign_out_job(std::shared_ptr<const Session> session, const Host& host);

}  // namespace vorn::launcher
