// The integer hash that places the drifting sprites: everything about a slot's crossing is a
// function of the slot number and the crossing count, so nothing per sprite is stored.
#pragma once

#include <cstdint>

namespace vorn::drift {

// A 32-bit finaliser in wrapping arithmetic.
constexpr std::uint32_t hash(std::uint32_t k) {
    k ^= 0x85ebca6bu;
    k ^= k >> 15;
    k *= 0x2c1b3c6du;
    k ^= k >> 12;
    k *= 0x297a2d39u;
    k ^= k >> 15;
    return k;
}

// hash(k) as a number from 0 to 1, in single precision.
inline float unit(std::uint32_t k) {
    return static_cast<float>(hash(k)) * 0x1p-32f;
}

// The hash input of channel j of slot i, wrapping at 32 bits.
constexpr std::uint32_t mix(std::uint32_t i, std::uint32_t j) {
    return (16 * i + j) * 0x9E3779B1u;
}

}  // namespace vorn::drift
