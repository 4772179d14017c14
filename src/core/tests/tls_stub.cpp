// The recording server of the client tests, on OpenSSL and plain sockets.
#include "tls_stub.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "vorn_test_support/dev_material.h"

namespace vorn::launcher::testing {
namespace {

// Where the request's header block ends, and how long its body is.
bool request_complete(const std::string& bytes) {
    // Without the blank line ending the headers, nothing is complete. After it, the body must
    // reach end + 4 + Content-Length bytes. For example, a blank line at 100 with Content-Length:
    // 5 needs 109 bytes.
    std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    std::size_t length = 0;
    std::size_t line = bytes.find("\r\n");
    // line starts at the request line's CRLF. Each pass reads the header after it, matched without
    // regard to case, and the last header's next is end, which stops the loop.
    while (line < end) {
        std::size_t next = bytes.find("\r\n", line + 2);
        std::string header = bytes.substr(line + 2, next - line - 2);
        if (strncasecmp(header.c_str(), "content-length:", 15) == 0)
            length = std::stoul(header.substr(15));
        line = next;
    }
    return bytes.size() >= end + 4 + length;
}

}  // namespace

TlsStub::TlsStub(Handler handler, Speaks speaks, const char* address)
    : address_(address), handler_(std::move(handler)) {
    // A client that gives up mid-answer must not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);
    // A context exists only for TLS, and base_url picks https or http by whether ctx_ is set.
    if (speaks == Speaks::Tls) {
        const auto cert_chain = test_support::dev_dir() / "server.crt";
        const auto key = test_support::dev_dir() / "server.key";
        ctx_ = SSL_CTX_new(TLS_server_method());
        if (ctx_ == nullptr ||
            SSL_CTX_use_certificate_chain_file(ctx_, cert_chain.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx_, key.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("the stub's certificate loads");
    }

    // sin_port is left zero, so bind takes any free port, and getsockname reads the chosen one
    // back for port_.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in socket_address{};
    socket_address.sin_family = AF_INET;
    socklen_t size = sizeof socket_address;
    if (::inet_pton(AF_INET, address, &socket_address.sin_addr) != 1 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&socket_address), size) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&socket_address), &size) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error("the stub listens on loopback");
    port_ = ntohs(socket_address.sin_port);
    // The thread starts last, once the listener, the wake pipe and the context that serve and
    // handle use are all ready.
    thread_ = std::thread([this] { serve(); });
}

// stop_ is set first so a handle waiting out a reply delay returns at once. The pipe byte then
// wakes a serve blocked in poll, and only after both can join return.
TlsStub::~TlsStub() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopping_.notify_all();
    (void)!::write(wake_[1], "x", 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    SSL_CTX_free(ctx_);
}

std::string TlsStub::ca_roots() {
    std::ifstream in(test_support::dev_ca_file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TlsStub::base_url() const {
    return (ctx_ != nullptr ? "https://" : "http://") + address_ + ":" + std::to_string(port_);
}

std::vector<std::string> TlsStub::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

TlsStub::Reply TlsStub::answer(int status, std::string_view body) {
    return {"HTTP/1.1 " + std::to_string(status) + " Stub\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body),
            {}};
}

void TlsStub::serve() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A failed poll, such as one cut short by a signal, just retries.
        if (::poll(fds, 2, -1) < 0) continue;
        // The wake pipe wins over a waiting client, so shutting down never starts another
        // connection.
        if (fds[1].revents != 0) return;
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Clients are served one at a time: the next accept waits until this client has been
        // answered and closed.
        handle(client);
        ::close(client);
    }
}

void TlsStub::handle(int client) {
    // A client that sends part of a request and then waits would stall serve. After five seconds
    // the read fails, and what came is still recorded.
    timeval patience{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(nullptr, SSL_free);
    if (ctx_ != nullptr) {
        ssl.reset(SSL_new(ctx_));
        SSL_set_fd(ssl.get(), client);
        // A failed handshake returns before anything is recorded, so that connection adds no
        // request.
        if (SSL_accept(ssl.get()) != 1) return;
    }
    const auto receive = [&](char* into, int size) {
        return ssl ? SSL_read(ssl.get(), into, size)
                   : static_cast<int>(::recv(client, into, static_cast<std::size_t>(size), 0));
    };
    const auto send = [&](const char* from, int size) {
        return ssl ? SSL_write(ssl.get(), from, size)
                   : static_cast<int>(
                         ::send(client, from, static_cast<std::size_t>(size), MSG_NOSIGNAL));
    };

    std::string request;
    char buffer[16384];
    while (!request_complete(request)) {
        int got = receive(buffer, sizeof buffer);
        // Reading stops on close, error or timeout, and whatever arrived, even nothing, is
        // recorded and passed to the handler.
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    // The handler runs without the lock, so it may block, as the sign-out test's does, while other
    // threads call requests().
    Reply reply = handler_(request);
    std::unique_lock lock(mutex_);
    // This waits out reply.delay but wakes early once stop_ is set, and then sends nothing. A zero
    // delay just checks stop_.
    bool stopped = stopping_.wait_for(lock, reply.delay, [this] { return stop_; });
    lock.unlock();
    if (stopped) return;
    std::string_view rest = reply.bytes;
    // A send may take only part of the bytes, so the loop repeats until all are sent or a send
    // fails.
    while (!rest.empty()) {
        int sent = send(rest.data(), static_cast<int>(rest.size()));
        if (sent <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    // For TLS, this sends the close notice before the socket is closed in serve.
    if (ssl) SSL_shutdown(ssl.get());
}

}  // namespace vorn::launcher::testing
