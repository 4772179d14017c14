// The built-in CA roots, parsed once per process and shared by every request's TLS context.
#pragma once

#include <memory>
#include <string_view>

namespace vorn::launcher {

class TlsRoots;

// The certificates of a PEM bundle, parsed on the first call for that text; later calls with
// the same text share them. Text that holds no certificate gives a set that vouches for nothing.
std::shared_ptr<const TlsRoots> tls_roots(std::string_view pem);

// Adds the roots to the certificate store of an OpenSSL SSL_CTX (given as libcurl hands it over)
// without parsing anything; false when the store refuses one.
bool add_tls_roots(const TlsRoots& roots, void* ssl_ctx);

}  // namespace vorn::launcher
