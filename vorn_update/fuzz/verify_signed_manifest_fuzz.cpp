// Fuzzes the whole signed check. The first byte chooses: either the input carries its own key
// and signature texts (reaching the decoding and signature steps), or the body is signed here
// with a fixed key so that the reader, target, rollback and content steps are reached.
#include <sodium.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "heap_bound.h"
#include "vorn_update/signed.h"

namespace {

using namespace vorn::update;

struct Signer {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
    std::string key_text;
    TrustedKey trusted;

    Signer() {
        if (sodium_init() < 0) std::abort();
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed;
        seed.fill(0x5a);
        crypto_sign_seed_keypair(public_key.data(), secret_key.data(), seed.data());
        key_text = base64(public_key.data(), public_key.size());
        trusted = *parse_trusted_key(key_text);
    }

    static std::string base64(const unsigned char* data, std::size_t size) {
        std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
        text.pop_back();
        return text;
    }

    std::string sign(std::string_view body) const {
        const std::string message = signed_message(body);
        std::array<unsigned char, crypto_sign_BYTES> signature;
        crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                             message.size(), secret_key.data());
        return base64(signature.data(), signature.size());
    }
};

std::string_view take_line(std::string_view& rest) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Signer signer;
    if (size < 9) return 0;
    const std::uint8_t mode = data[0];
    std::uint64_t known = 0;
    for (int i = 0; i < 8; ++i) known |= std::uint64_t{data[1 + i]} << (8 * i);
    std::string_view rest(reinterpret_cast<const char*>(data + 9), size - 9);

    Expected expected;
    if (mode & 2) expected.known_sequence = known;
    if (mode & 4) expected.product = Product::game(Edition{"beta"});
    expected.platform = static_cast<Platform>((mode >> 3) & 3);

    std::vector<TrustedKey> trusted{signer.trusted};
    Signed envelope;
    if (mode & 1) {
        envelope = Signed{signer.key_text, std::string(rest), signer.sign(rest)};
    } else {
        envelope.key = take_line(rest);
        envelope.signature = take_line(rest);
        envelope.body = rest;
        if (const auto key = parse_trusted_key(envelope.key)) trusted.push_back(*key);
    }

    // The signed message is a copy of the body, and the body is read as a manifest (its own
    // bound is 16 a byte).
    const auto verified = vorn::fuzz::within_heap(
        size, 20, [&] { return verify_signed_manifest(envelope, trusted, expected); });
    if (verified) {
        // What passes is exactly the body read, for the target asked, and within the rules.
        const auto read = parse_manifest(envelope.body);
        if (!read || !(*read == *verified) || !validate_manifest(*verified) ||
            !(verified->product == expected.product) || verified->platform != expected.platform ||
            (expected.known_sequence && verified->sequence < *expected.known_sequence)) {
            std::abort();
        }
    }
    return 0;
}
