// Fuzzes how the API client reads a server's answer: its status line, its header lines and its
// body, over the real client (curl and TLS) against a server on loopback that sends exactly the
// input's bytes. Bodies are made from the input up to the request limits and past them. Whatever
// comes, no answer over the limit is taken, the heap the client holds beyond the body stays small,
// and an answer well formed by the harness is judged exactly: its body taken on a 2xx status,
// the message read from it on any other, nothing when it is over the limit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/api_client.h"
#include "heap_bound.h"

namespace {

using namespace vorn::launcher;

// The longest answer the harness sends: a head the fuzzer's length, a body past the POST limit.
constexpr std::size_t max_answer = post_body_limit + (1 << 20);

// What a request costs the client whatever its answer: curl's handle, a TLS context and session.
constexpr std::size_t request_slack = 2 << 20;

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "the client broke a rule: %s\n", what);
    std::abort();
}

// A key and a self-signed certificate for 127.0.0.1, the one root the client is given.
struct Identity {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    std::string pem;

    Identity() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        if (key == nullptr || cert == nullptr) broken("the harness makes its key");
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                                          std::pair{NID_subject_alt_name, "IP:127.0.0.1"}}) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            X509_add_ext(cert, extension, -1);
            X509_EXTENSION_free(extension);
        }
        if (X509_sign(cert, key, EVP_sha256()) == 0) broken("the harness signs its certificate");
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, cert);
        char* data = nullptr;
        const long length = BIO_get_mem_data(out, &data);
        pem.assign(data, static_cast<std::size_t>(length));
        BIO_free(out);
    }
};

// Where the request's head ends, and its body with it.
bool request_complete(const std::string& bytes) {
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    std::size_t length = 0;
    const std::size_t at = bytes.find("Content-Length: ");
    if (at != std::string::npos && at < end) length = std::strtoul(bytes.c_str() + at + 16, nullptr, 10);
    return bytes.size() >= end + 4 + length;
}

// The server, in a process of its own so that its heap is not the client's: for each answer
// placed in the shared buffer it takes one connection, reads the request, sends the answer's
// bytes and closes.
class Server {
public:
    Server() {
        shared_ = static_cast<char*>(
            ::mmap(nullptr, max_answer, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (shared_ == MAP_FAILED || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
            ::pipe(go_) != 0 || ::pipe(done_) != 0)
            broken("the harness listens on loopback");
        port_ = ntohs(address.sin_port);
        if (::fork() == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::signal(SIGPIPE, SIG_IGN);
            serve();
        }
    }

    std::string base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }
    const std::string& root() const { return identity_.pem; }

    // Sends answer to the next connection; call answered() once the request has ended.
    void answer_with(std::string_view answer) {
        std::memcpy(shared_, answer.data(), answer.size());
        const std::size_t length = answer.size();
        if (::write(go_[1], &length, sizeof length) != sizeof length) broken("the server takes work");
    }
    void answered() {
        char ack = 0;
        if (::read(done_[0], &ack, 1) != 1) broken("the server answers");
    }

private:
    [[noreturn]] void serve() {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (context == nullptr || SSL_CTX_use_certificate(context, identity_.cert) != 1 ||
            SSL_CTX_use_PrivateKey(context, identity_.key) != 1)
            std::_Exit(1);
        for (;;) {
            std::size_t length = 0;
            if (::read(go_[0], &length, sizeof length) != sizeof length) std::_Exit(0);
            pollfd waiting{listener_, POLLIN, 0};
            // A client that gave up before connecting is no reason to wait forever.
            if (::poll(&waiting, 1, 20'000) == 1) {
                const int client = ::accept(listener_, nullptr, nullptr);
                if (client >= 0) {
                    serve_one(context, client, std::string_view(shared_, length));
                    ::close(client);
                }
            }
            if (::write(done_[1], "x", 1) != 1) std::_Exit(0);
        }
    }

    static void serve_one(SSL_CTX* context, int client, std::string_view answer) {
        timeval patience{20, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, client);
        if (SSL_accept(ssl) == 1) {
            std::string request;
            std::array<char, 4096> buffer;
            while (!request_complete(request)) {
                const int got = SSL_read(ssl, buffer.data(), static_cast<int>(buffer.size()));
                if (got <= 0) break;
                request.append(buffer.data(), static_cast<std::size_t>(got));
            }
            while (!answer.empty()) {
                const int sent = SSL_write(ssl, answer.data(), static_cast<int>(std::min<std::size_t>(answer.size(), 1 << 20)));
                if (sent <= 0) break;
                answer.remove_prefix(static_cast<std::size_t>(sent));
            }
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
    }

    Identity identity_;
    char* shared_ = nullptr;
    int listener_ = -1;
    int go_[2] = {-1, -1};
    int done_[2] = {-1, -1};
    int port_ = 0;
};

Server* server = nullptr;

// The input read as an answer to send.
struct Answer {
    bool post = false;
    // Whether the harness wrote the head (a status line and a Content-Length or chunks) itself.
    bool well_formed = false;
    long status = 0;
    std::string body;
    std::string bytes;  // all that is sent
};

constexpr std::array<long, 8> statuses{200, 201, 299, 300, 401, 404, 500, 599};

std::string chunked(std::string_view body, std::size_t piece) {
    std::string out;
    out.reserve(body.size() + (body.size() / piece + 1) * 16);
    char size[32];
    while (!body.empty()) {
        const std::size_t length = std::min(piece, body.size());
        std::snprintf(size, sizeof size, "%zx\r\n", length);
        out.append(size).append(body.substr(0, length)).append("\r\n");
        body.remove_prefix(length);
    }
    return out + "0\r\n\r\n";
}

Answer read_answer_input(const std::uint8_t* data, std::size_t size) {
    Answer answer;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto byte = [&]() -> std::uint8_t {
        if (input.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(input.front());
        input.remove_prefix(1);
        return b;
    };
    const std::uint8_t flags = byte();
    answer.post = flags & 1;
    answer.well_formed = flags & 2;
    answer.status = statuses[byte() % statuses.size()];
    const std::size_t tweak = byte() | std::size_t{byte()} << 8;
    std::string head;
    if (!answer.well_formed) {
        const std::size_t length = std::min<std::size_t>(byte() | std::size_t{byte()} << 8, input.size());
        head = input.substr(0, length);
        input.remove_prefix(length);
    }

    // The body: the rest as it is, or repeated to just around the request's limit, or past it.
    const std::size_t limit = answer.post ? post_body_limit : get_body_limit;
    std::size_t length = input.size();
    switch ((flags >> 2) & 3) {
        case 1:
            length = limit - 128 + tweak % 256;
            break;
        case 2:
            length = limit + 1 + tweak * 16;
            break;
        default:
            break;
    }
    const std::string_view pattern = input.empty() ? std::string_view("x") : input;
    answer.body.reserve(2 * length + pattern.size());
    answer.body = pattern;
    while (answer.body.size() < length) answer.body.append(answer.body);
    answer.body.resize(length);

    if (answer.well_formed) {
        const bool chunks = flags & 16;
        head = "HTTP/1.1 " + std::to_string(answer.status) + " Fuzz\r\n" +
               (chunks ? std::string("Transfer-Encoding: chunked\r\n")
                       : "Content-Length: " + std::to_string(answer.body.size()) + "\r\n") +
               "\r\n";
        // Chunks of a few bytes for short bodies; a body near the limit in chunks of kilobytes.
        const std::size_t piece = answer.body.size() < (1 << 16) ? 1 + tweak % 64 : 4096 + tweak;
        answer.bytes = head + (chunks ? chunked(answer.body, piece) : answer.body);
    } else {
        answer.bytes = head + answer.body;
    }
    return answer;
}

bool success(long status) {
    return status >= 200 && status <= 299;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    server = new Server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Answer answer = read_answer_input(data, size);
    if (answer.bytes.size() > max_answer) return 0;
    const Config config{server->base_url(), server->root(), {}, std::chrono::seconds(20)};
    const std::size_t limit = answer.post ? post_body_limit : get_body_limit;
    const bool over = answer.body.size() > limit;

    server->answer_with(answer.bytes);
    if (answer.post) {
        const auto got = api_post_json(config, "/api/fuzz", std::nullopt, Json::object());
        server->answered();
        if (!answer.well_formed) return 0;
        const vorn::Result<Json, ApiError> expected =
            over ? vorn::Result<Json, ApiError>(vorn::fail(api_error::Unreachable{}))
            : success(answer.status)
                ? vorn::Result<Json, ApiError>(read_answer(answer.body))
                : vorn::Result<Json, ApiError>(vorn::fail(api_error::Refused{server_error_message(answer.body)}));
        if (got.has_value() != expected.has_value() ||
            (got ? *got != *expected : got.error() != expected.error()))
            broken("a well-formed answer to a POST is judged by its status and body");
        return 0;
    }

    // The body's room is the caller's and made beforehand: any growth past the limit, or any
    // copy of the body, shows as heap.
    Bytes bytes;
    bytes.reserve(get_body_limit);
    const auto got = vorn::fuzz::within_heap(answer.bytes.size(), 2, request_slack, [&] {
        return api_get_bytes(config, "/api/fuzz", std::nullopt, bytes);
    });
    server->answered();
    if (got && bytes.size() > get_body_limit) broken("no body over the limit is taken");
    if (!answer.well_formed) return 0;
    if (over) {
        if (got || got.error() != ApiError(api_error::Unreachable{}))
            broken("an answer over the limit is no answer");
    } else if (success(answer.status)) {
        if (!got || std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) != answer.body)
            broken("a 2xx answer gives its body exactly");
    } else if (got || got.error() != ApiError(api_error::Refused{server_error_message(answer.body)})) {
        broken("any other status is refused with the message its body holds");
    }
    return 0;
}
