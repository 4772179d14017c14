// The placement hash against values worked out apart from this code, with Python's
// arbitrary-precision integers masked to 32 bits after each multiplication:
//   def h(k): k ^= 0x85ebca6b; k ^= k >> 15; k = k * 0x2c1b3c6d & M; k ^= k >> 12;
//             k = k * 0x297a2d39 & M; return k ^ (k >> 15)
//   def mix(i, j): return (16 * i + j) * 0x9E3779B1 & M        (M = 2**32 - 1)
#include "drift/hash.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn::drift {
namespace {

TEST(DriftHash, MatchesIndependentlyComputedValues) {
    struct Case {
        std::uint32_t k, h;
    };
    const Case cases[] = {
        {0, 0x5191c1c6},          {1, 0x68e41014},        {0x85ebca6b, 0},
        {0xffffffff, 0x7db5836e}, {12345678, 0x9a903b19},
    };
    for (const Case& c : cases) EXPECT_EQ(hash(c.k), c.h) << std::hex << c.k;
}

TEST(DriftHash, MixWrapsAtThirtyTwoBits) {
    struct Case {
        std::uint32_t i, j, mixed, hashed;
    };
    const Case cases[] = {
        {0, 0, 0, 0x5191c1c6},
        {1, 0, 0xe3779b10, 0x878c61ce},
        {5, 7, 0xc4da5b27, 0xe8046742},
        {33, 5, 0x69805d85, 0x36616566},
        {0x10000000, 1, 0x9e3779b1, 0x1dec3226},  // 16 × i wraps to 0
        {3, 0xfffffffa, 0xf519f70a, 0x23f4c0a9},  // channel 7c + 1 for c = 2^32 - 1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mix(c.i, c.j), c.mixed) << c.i << ", " << c.j;
        EXPECT_EQ(hash(mix(c.i, c.j)), c.hashed) << c.i << ", " << c.j;
    }
}

TEST(DriftHash, UnitSpansZeroToOne) {
    EXPECT_EQ(unit(0x85ebca6b), 0.f);
    EXPECT_FLOAT_EQ(unit(0), 0x5191c1c6 / 4294967296.f);
    // The largest hashes round up to 2^32 in single precision: exactly 1.
    for (std::uint32_t k : {0u, 1u, 7u, 0xffffffffu}) {
        EXPECT_GE(unit(k), 0.f);
        EXPECT_LE(unit(k), 1.f);
    }
}

}  // namespace
}  // namespace vorn::drift
