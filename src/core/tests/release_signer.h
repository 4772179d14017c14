// Makes signed release envelopes for tests with a throwaway Ed25519 key.
#pragma once

#include <sodium.h>

#include <array>
#include <string>

#include "core/api_client.h"
#include "vorn_update/blake3.h"
#include "vorn_update/manifest.h"
#include "vorn_update/signed.h"

namespace vorn::launcher::testing {

// Each signer holds its own fresh libsodium key pair. Envelopes carry the base64 public key, the
// manifest text and a detached signature.
class ReleaseSigner {
public:
    ReleaseSigner() {
        // sodium_init must succeed before any other libsodium call. Without it no key can be made,
        // so the process aborts.
        if (sodium_init() < 0) std::abort();
        crypto_sign_keypair(public_.data(), secret_.data());
    }

    // The 44-character line the trusted-keys text takes.
    std::string public_line() const { return base64(public_.data(), public_.size()); }

    Json envelope(const update::Manifest& manifest) const {
        // The signature is over signed_message(body), not the body itself, and the envelope
        // carries the body text exactly as signed.
        std::string body = update::write_manifest_json(manifest);
        std::string message = update::signed_message(body);
        std::array<unsigned char, crypto_sign_BYTES> signature{};
        crypto_sign_detached(signature.data(), nullptr,
                             reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                             secret_.data());
        return Json{{"key", public_line()},
                    {"body", body},
                    {"signature", base64(signature.data(), signature.size())}};
    }

    // A valid one-file release: "run.sh", executable, one chunk.
    static update::Manifest release(update::Product product, std::uint64_t sequence) {
        // These are ten bytes in one chunk, so the file size and the chunk size are both
        // bytes.size(), and the chunk hash is the BLAKE3 of these bytes.
        const std::string_view bytes = "#!/bin/sh\n";
        auto hash =
            update::blake3({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        update::File file{
            "run.sh", bytes.size(), true, {{hash, static_cast<std::uint32_t>(bytes.size())}}};
        // The version string is "1." plus the sequence, so sequence 107 gives version "1.107".
        return {std::move(product),
                update::Platform::LinuxX86_64,
                "1." + std::to_string(sequence),
                sequence,
                "run.sh",
                {file}};
    }

private:
    static std::string base64(const unsigned char* bytes, std::size_t size) {
        // ENCODED_LEN counts the NUL that sodium_bin2base64 writes, so for 32 bytes the string has
        // 45 characters; popping the NUL leaves 44.
        std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
        text.pop_back();  // the terminating NUL
        return text;
    }

    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_{};
};

}  // namespace vorn::launcher::testing
