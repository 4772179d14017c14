// Signing out: the server is told in the background, then the account file goes.
#pragma once

#include <memory>

#include "core/host.h"
#include "core/session.h"

namespace vorn::launcher {

// Blocks on HTTP; its result is ignored. Once the request has ended, deletes the account file if it
// still holds what it held when the job began.
void sign_out_job(std::shared_ptr<const Session> session, const Host& host);

}  // namespace vorn::launcher
