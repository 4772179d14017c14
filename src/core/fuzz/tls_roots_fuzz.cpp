// Fuzzes the reading of the built-in CA roots: a PEM bundle, given as the input or as the input
// repeated into a bundle of many certificates like the built-in one. Whatever it holds, reading it
// stays within a small multiple of its length, a TLS context takes every root it yields, and the
// same text gives the same roots without reading it again.
#include <openssl/ssl.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/config.h"
#include "core/tls_roots.h"
#include "heap_bound.h"

// OpenSSL sets up its tables on the first certificate it reads: the built-in bundle is read
// before any input, so that only an input's own cost is measured.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)vorn::launcher::tls_roots(vorn::launcher::built_in_config().ca_roots);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::launcher;
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string bundle;
    for (unsigned copies = data[0] % 16 + 1; copies > 0; --copies) bundle.append(input);

    // A certificate read is a few times its PEM text (a parsed X509 with its extensions), and the
    // table of bundles read keeps a copy of the text.
    const auto roots = vorn::fuzz::within_heap(bundle.size(), 16, [&] { return tls_roots(bundle); });
    if (!roots || tls_roots(bundle) != roots) std::abort();

    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr || !add_tls_roots(*roots, context)) std::abort();
    SSL_CTX_free(context);
    return 0;
}
