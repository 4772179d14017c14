// The server API client over libcurl: a fresh handle for every request, nothing pooled.
#include "core/api_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "core/json_text.h"
#include "core/messages.h"
#include "core/stoppable_transfer.h"
#include "core/tls_roots.h"

namespace vorn::launcher {
namespace {

// Runs curl_global_init the first time exchange is reached, through the function-local static
// there.
struct CurlInit {
    CurlInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Headers = std::unique_ptr<curl_slist, SlistDeleter>;

// What append_body writes into: the handle for reading the declared length, the caller's buffer,
// and the most bytes allowed.
struct Body {
    CURL* handle = nullptr;
    Bytes& bytes;
    std::size_t limit = 0;
};

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& body = *static_cast<Body*>(user);
    std::size_t length = size * count;
    // Returning short makes curl fail the transfer: a body over the limit is no usable answer.
    if (length > body.limit - body.bytes.size()) return 0;
    if (body.bytes.empty()) {
        // One allocation for a body of declared length; never more than the limit on its word.
        curl_off_t declared = -1;
        // Only on the first chunk: a declared length of 5000 under a limit of 4096 reserves 4096,
        // and a missing or zero length reserves nothing.
        if (curl_easy_getinfo(body.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) ==
                CURLE_OK &&
            declared > 0) {
            body.bytes.reserve(std::min(static_cast<std::size_t>(declared), body.limit));
        }
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    body.bytes.insert(body.bytes.end(), bytes, bytes + length);
    return length;
}

// Hands the request's TLS context the roots parsed once for the process.
CURLcode add_roots(CURL*, void* ssl_ctx, void* roots) {
    // A false return becomes a curl error, so no handshake goes ahead without the roots.
    return add_tls_roots(*static_cast<const TlsRoots*>(roots), ssl_ctx) ? CURLE_OK
                                                                        : CURLE_SSL_CACERT_BADFILE;
}

bool append_header(Headers& headers, const std::string& line) {
    // curl_slist_append returns the list's head, the same node when the list was not empty, and
    // leaves the list as it was on failure; releasing before resetting keeps the unique_ptr from
    // freeing the list it is about to own again.
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown == nullptr) return false;
    headers.release();
    headers.reset(grown);
    return true;
}

// Sends one request and reads the answer's body into body; its status, or nothing when no
// whole answer within the limits arrived.
std::optional<long> exchange(const Config& config, std::string_view path,
                             std::optional<std::string_view> token, const std::string* post,
                             std::size_t body_limit, Bytes& body_bytes) {
    // A function-local static is initialised once even across threads, so the global init comes
    // before the first handle and happens only then.
    static CurlInit init;

    Easy easy(curl_easy_init());
    if (!easy) return std::nullopt;
    CURL* h = easy.get();

    std::string url = config.base_url;
    url.append(path);

    Headers headers;
    // ok turns false at the first failed append, and the appends after it are skipped by
    // short-circuit.
    bool ok = append_header(headers, "X-Vorn-Version: " + std::string(launcher_version));
    if (token) ok = ok && append_header(headers, "Authorization: Bearer " + std::string(*token));
    if (post) {
        ok = ok && append_header(headers, "Content-Type: application/json; charset=utf-8");
        // No "Expect: 100-continue" round trip for larger bodies.
        ok = ok && append_header(headers, "Expect:");
    }
    if (!ok) return std::nullopt;

    // roots is held until the function returns, so the raw pointer handed to curl as the TLS
    // context data stays valid for the whole transfer.
    const std::shared_ptr<const TlsRoots> roots = tls_roots(config.ca_roots);
    // Cleared so a reused buffer holds only this answer's bytes.
    body_bytes.clear();
    Body body{h, body_bytes, body_limit};

    // Every option must take, or the request ends with no status instead of going out with other
    // settings; a redirect is not followed, so a 3xx comes back as its own status and counts as a
    // refusal.
    bool set = curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
               // Connect directly: the environment decides nothing about where requests go.
               curl_easy_setopt(h, CURLOPT_PROXY, "") == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1) == CURLE_OK &&
               // Only the built-in roots: no default bundle file or folder is read.
               curl_easy_setopt(h, CURLOPT_CAINFO, nullptr) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_CAPATH, nullptr) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, add_roots) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, roots.get()) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                                static_cast<long>(config.time_limit.count())) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                                static_cast<curl_off_t>(body_limit)) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_WRITEDATA, &body) == CURLE_OK;
    // curl sends the body straight from the caller's string, which outlives the transfer; the size
    // is given, so the length does not depend on a terminator.
    if (post) {
        set = set && curl_easy_setopt(h, CURLOPT_POST, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(post->size())) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_POSTFIELDS, post->data()) == CURLE_OK;
    }
    // A failed transfer, including a body over the limit that append_body refused, ends with no
    // status.
    if (!set || perform_until_stopped(h, config.stop) != CURLE_OK) return std::nullopt;

    long status = 0;
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return std::nullopt;
    return status;
}

// Only 2xx counts: 204 succeeds, while a 301 or 304 is a refusal.
bool success(long status) {
    return status >= 200 && status <= 299;
}

}  // namespace

std::string api_base_url(const Config& config) {
    return config.base_url;
}

Result<void, ApiError> api_get_bytes(const Config& config, std::string_view path,
                                     std::optional<std::string_view> token, Bytes& bytes) {
    // No status means no whole answer within the limits arrived; a status outside 2xx carries the
    // body's error text.
    auto status = exchange(config, path, token, nullptr, get_body_limit, bytes);
    if (!status) return fail(api_error::Unreachable{});
    if (!success(*status)) return fail(api_error::Refused{server_error_message(as_text(bytes))});
    return {};
}

Result<Bytes, ApiError> api_get_bytes(const Config& config, std::string_view path,
                                      std::optional<std::string_view> token) {
    Bytes bytes;
    // Wraps the buffer-filling overload so the caller gets the bytes as the value.
    if (auto got = api_get_bytes(config, path, token, bytes); !got) return fail(got.error());
    return bytes;
}

Result<Bytes, ApiError> api_get_bytes(std::string_view path,
                                      std::optional<std::string_view> token) {
    return api_get_bytes(built_in_config(), path, token);
}

Result<Json, ApiError> api_post_json(const Config& config, std::string_view path,
                                     std::optional<std::string_view> token, Json body) {
    // Two spaces a level, one member a line, members in insertion order.
    const std::string text = body.dump(2, ' ', false, Json::error_handler_t::replace);
    Bytes bytes;
    auto status = exchange(config, path, token, &text, post_body_limit, bytes);
    if (!status) return fail(api_error::Unreachable{});
    std::string_view received = as_text(bytes);
    if (!success(*status)) return fail(api_error::Refused{server_error_message(received)});
    // A 2xx body that is not readable JSON comes back as a default Json value, so callers check
    // its shape, as accept_sign_in does.
    return read_answer(received);
}

Result<Json, ApiError> api_post_json(std::string_view path, std::optional<std::string_view> token,
                                     Json body) {
    return api_post_json(built_in_config(), path, token, std::move(body));
}

Json read_answer(std::string_view body) {
    return read_json(body).value_or(Json());
}

std::string server_error_message(std::string_view body) {
    // A refusal whose body names no error gets the generic server_refused sentence.
    return read_error_member(body).value_or(std::string(messages::server_refused));
}

}  // namespace vorn::launcher
