// run-isolated [--hold-port PORT]... -- PROGRAM [ARGS...]
//
// Runs PROGRAM in a network namespace of its own, with only its loopback up, so that a fixed
// port (the dev flavour's 8443) never meets another test's server. Each --hold-port listens on
// 127.0.0.1:PORT and never answers: a request there hangs until the program ends. Needs root.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "own_network.h"

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "run-isolated: %s: %s\n", what, std::strerror(errno));
    return 125;
}

// Left open across exec on purpose: the program inherits the listener and so keeps it.
bool hold_port(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 64) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> ports;
    int i = 1;
    for (; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (std::string_view(argv[i]) == "--hold-port" && i + 1 < argc) {
            ports.push_back(std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: run-isolated [--hold-port PORT]... -- PROGRAM [ARGS...]\n");
            return 125;
        }
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: run-isolated [--hold-port PORT]... -- PROGRAM [ARGS...]\n");
        return 125;
    }
    if (const std::string why = vorn::testing::enter_own_network(); !why.empty()) {
        std::fprintf(stderr, "run-isolated: %s\n", why.c_str());
        return 125;
    }
    for (int port : ports)
        if (!hold_port(port)) return fail("holding a port");
    execvp(argv[i + 1], argv + i + 1);
    return fail(argv[i + 1]);
}
