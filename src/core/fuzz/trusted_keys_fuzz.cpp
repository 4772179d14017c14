// Fuzzes the walk over a trusted-keys text. It ends after at most one call a line, each call
// moving on; and every key it yields, printed as the release tool prints a key (one base64
// line), yields that same key again.
#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/trusted_keys.h"
#include "heap_bound.h"

namespace {

std::string key_line(const vorn::update::TrustedKey& key) {
    std::string text(sodium_base64_ENCODED_LEN(key.bytes.size(), sodium_base64_VARIANT_ORIGINAL),
                     '\0');
    sodium_bin2base64(text.data(), text.size(), key.bytes.data(), key.bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();  // the terminating zero
    return text + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vorn::launcher::next_trusted_key;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;

    std::string_view position = text;
    std::vector<vorn::update::TrustedKey> keys;
    for (std::size_t calls = 1;; ++calls) {
        if (calls > lines + 1) std::abort();
        const std::size_t left = position.size();
        // Each call on its own: the keys kept here are the harness's, not the reader's.
        const auto key =
            vorn::fuzz::within_heap(size, 2, [&] { return next_trusted_key(position); });
        if (!key) break;
        if (position.size() >= left) std::abort();
        keys.push_back(*key);
    }
    if (!position.empty()) std::abort();

    for (const auto& key : keys) {
        const std::string line = key_line(key);
        std::string_view rest = line;
        if (next_trusted_key(rest) != key || !rest.empty()) std::abort();
    }
    return 0;
}
