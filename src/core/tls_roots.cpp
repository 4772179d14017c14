// The built-in CA roots, parsed once per process and shared by every request's TLS context.
#include "core/tls_roots.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vorn::launcher {

class TlsRoots {
public:
    struct Free {
        void operator()(X509* cert) const { X509_free(cert); }
    };
    std::vector<std::unique_ptr<X509, Free>> certs;
};

namespace {

// Reads the bundle as libcurl reads an in-memory one: every certificate of every PEM block.
std::shared_ptr<const TlsRoots> parse(std::string_view pem) {
    auto roots = std::make_shared<TlsRoots>();
    // OpenSSL takes the length as an int, and a negative one as a C string's: no bundle comes
    // near that, and one that did would vouch for nothing.
    if (pem.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return roots;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr) return roots;
    STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (infos == nullptr) return roots;
    for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
        X509_INFO* info = sk_X509_INFO_value(infos, i);
        if (info->x509 == nullptr) continue;
        // Filled in now, so that requests on many threads only ever read it.
        X509_check_purpose(info->x509, -1, 0);
        roots->certs.emplace_back(std::exchange(info->x509, nullptr));
    }
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
    return roots;
}

}  // namespace

std::shared_ptr<const TlsRoots> tls_roots(std::string_view pem) {
    // A program has one bundle; tests have a few. Dropping the table now and then keeps it small
    // while the requests that hold a set keep it alive.
    constexpr std::size_t kept = 8;
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const TlsRoots>, std::less<>> parsed;

    std::lock_guard lock(mutex);
    if (auto found = parsed.find(pem); found != parsed.end()) return found->second;
    if (parsed.size() >= kept) parsed.clear();
    auto roots = parse(pem);
    parsed.emplace(std::string(pem), roots);
    return roots;
}

bool add_tls_roots(const TlsRoots& roots, void* ssl_ctx) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
    if (store == nullptr) return false;
    for (const auto& cert : roots.certs) {
        // Takes a reference: the certificate is shared, never copied or parsed again.
        if (X509_STORE_add_cert(store, cert.get()) != 1) return false;
    }
    return true;
}

}  // namespace vorn::launcher
