// Holds an apply inside its first fetch until the test lets it go on, so that a test can act
// while the apply is known to be under way.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "vorn_update/apply.h"

namespace vorn::update::testing {

// Blocks the first fetch of an apply until told to go on, and says when it got there.
struct Gate {
    int reached[2]{};
    int go[2]{};
    Gate() {
        EXPECT_EQ(::pipe(reached), 0);
        EXPECT_EQ(::pipe(go), 0);
    }
    ~Gate() {
        for (int fd : {reached[0], reached[1], go[0], go[1]}) ::close(fd);
    }
    FetchChunk wrap(FetchChunk fetch) {
        return [this, fetch, first = true](const ChunkHash& hash,
                                           std::vector<std::uint8_t>& bytes) mutable {
            if (std::exchange(first, false)) {
                char byte = 'r';
                EXPECT_EQ(::write(reached[1], &byte, 1), 1);
                EXPECT_EQ(::read(go[0], &byte, 1), 1);
            }
            return fetch(hash, bytes);
        };
    }
    // False when the apply has not got there within a minute: it failed before, or hangs.
    bool wait_reached() {
        pollfd ready{reached[0], POLLIN, 0};
        char byte = 0;
        return ::poll(&ready, 1, 60'000) == 1 && ::read(reached[0], &byte, 1) == 1;
    }
    void open() {
        char byte = 'g';
        ASSERT_EQ(::write(go[1], &byte, 1), 1);
    }
};

}  // namespace vorn::update::testing
