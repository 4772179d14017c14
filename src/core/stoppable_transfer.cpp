// The transfer runs on a multi handle of its own, which a stop wakes from its wait for the
// network (curl_multi_wakeup is the one call curl allows from another thread).
#include "core/stoppable_transfer.h"

#include <memory>

namespace vorn::launcher {
namespace {

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using Multi = std::unique_ptr<CURLM, MultiDeleter>;

// Removes the easy handle before the multi handle goes.
struct Attached {
    CURLM* multi;
    CURL* easy;
    ~Attached() { curl_multi_remove_handle(multi, easy); }
};

}  // namespace

CURLcode perform_until_stopped(CURL* easy, const std::stop_token& stop) {
    if (!stop.stop_possible()) return curl_easy_perform(easy);
    if (stop.stop_requested()) return CURLE_ABORTED_BY_CALLBACK;
    Multi multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_FAILED_INIT;
    const Attached attached{multi.get(), easy};
    // Declared after the handles, so gone before them: a wake-up never meets a freed handle.
    const std::stop_callback wake(stop, [m = multi.get()] { curl_multi_wakeup(m); });

    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) return CURLE_FAILED_INIT;
        if (running == 0) break;
        if (stop.stop_requested()) return CURLE_ABORTED_BY_CALLBACK;
        if (curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (stop.stop_requested()) return CURLE_ABORTED_BY_CALLBACK;
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            return message->data.result;
    }
    return CURLE_FAILED_INIT;
}

}  // namespace vorn::launcher
