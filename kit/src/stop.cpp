// The kit's stop for misuse.
#include "stop.h"

#include <cstdio>
#include <cstdlib>

namespace kit {

void stop(const char* message) {
    std::fprintf(stderr, "kit: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace kit
