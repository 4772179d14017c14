// One line of the trusted-keys text: a base64 Ed25519 public key that decodes to a curve point.
#include <array>

#include <sodium.h>

#include "base64.h"
#include "sodium_start.h"
#include "vorn_update/signed.h"
#include "vorn_update/white_space.h"

namespace vorn::update {
namespace {

// RFC 8032's point decoding: y below the field prime, x recoverable from y, and no sign bit on
// x = 0. libsodium's point addition decodes without the first and last checks, so they come first.
bool decodes_to_point(const std::array<std::uint8_t, 32>& key) {
    static constexpr std::array<std::uint8_t, 32> prime{
        0xed, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f};
    std::array<std::uint8_t, 32> y = key;
    y[31] &= 0x7f;
    const bool sign = key[31] & 0x80;
    // Little-endian compare: the most significant differing byte decides.
    for (int i = 31; i >= 0; --i) {
        if (y[i] != prime[i]) {
            if (y[i] > prime[i]) return false;
            break;
        }
        if (i == 0) return false;  // y equals the prime
    }
    // y = 1 and y = -1 are the two points with x = 0.
    std::array<std::uint8_t, 32> one{1};
    std::array<std::uint8_t, 32> minus_one = prime;
    minus_one[0] -= 1;
    if (sign && (y == one || y == minus_one)) return false;

    std::array<std::uint8_t, 32> sum;
    return crypto_core_ed25519_add(sum.data(), key.data(), key.data()) == 0;
}

}  // namespace

std::optional<TrustedKey> parse_trusted_key(std::string_view line) {
    start_sodium();
    const auto bytes = decode_base64(trim_white_space(line));
    if (!bytes || bytes->size() != 32) return std::nullopt;
    TrustedKey key;
    std::copy(bytes->begin(), bytes->end(), key.bytes.begin());
    if (!decodes_to_point(key.bytes)) return std::nullopt;
    return key;
}

}  // namespace vorn::update
