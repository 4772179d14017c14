// A one-connection-at-a-time HTTPS server on loopback that records each request's raw bytes and
// answers with raw bytes the test chooses, so the client's exact wire behaviour can be checked.
// It presents the dev server's certificate, made by the build, which names 127.0.0.1 and
// localhost. It can also speak plain HTTP, for what the client must never talk to.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace vorn::launcher::testing {

class TlsStub {
public:
    struct Reply {
        std::string bytes;                   // the whole answer, status line included
        std::chrono::milliseconds delay{0};  // waited before answering
    };
    using Handler = std::function<Reply(const std::string& request)>;
    enum class Speaks { Tls, PlainHttp };

    // address: a loopback address to listen on; one other than 127.0.0.1 is a host the
    // certificate does not name.
    explicit TlsStub(Handler handler, Speaks speaks = Speaks::Tls,
                     const char* address = "127.0.0.1");
    ~TlsStub();
    TlsStub(const TlsStub&) = delete;
    TlsStub& operator=(const TlsStub&) = delete;

    std::string base_url() const;
    // Every connection's request, also an empty or partial one; a TLS connection whose
    // handshake failed sent none.
    std::vector<std::string> requests() const;

    // An answer with this status and body, and a Content-Length.
    static Reply answer(int status, std::string_view body);

    // The PEM of the CA that vouches for the stub (and the dev server).
    static std::string ca_roots();

private:
    void serve();
    void handle(int client);

    SSL_CTX* ctx_ = nullptr;  // none when speaking plain HTTP
    std::string address_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    Handler handler_;

    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stop_ = false;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace vorn::launcher::testing
