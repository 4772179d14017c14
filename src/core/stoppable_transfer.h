// One curl transfer that a stop request ends at once, from any thread.
#pragma once

#include <curl/curl.h>

#include <stop_token>

namespace vorn::launcher {

// curl_easy_perform, except that a stop requested before or during the transfer ends it with
// CURLE_ABORTED_BY_CALLBACK without waiting for the network.
CURLcode perform_until_stopped(CURL* easy, const std::stop_token& stop);

}  // namespace vorn::launcher
