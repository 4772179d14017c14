// A network namespace of the process's own, with its loopback interface brought up.
#include "own_network.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorn::testing {

namespace {

bool loopback_up() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP;
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    close(fd);
    return ok;
}

}  // namespace

std::string enter_own_network() {
    if (unshare(CLONE_NEWNET) != 0)
        return std::string("a network namespace of its own: ") + std::strerror(errno);
    if (!loopback_up()) return std::string("the loopback interface: ") + std::strerror(errno);
    return {};
}

}  // namespace vorn::testing
