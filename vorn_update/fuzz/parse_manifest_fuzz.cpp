// Fuzzes the manifest reader and the content rules, each held to a heap of a small multiple of
// the input; whatever the reader accepts must write out and read back unchanged.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "heap_bound.h"
#include "vorn_update/manifest.h"
#include "vorn_update/signed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::update;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto manifest = vorn::fuzz::within_heap(size, 16, [&] { return parse_manifest(text); });
    if (!manifest) {
        if (manifest.error().empty()) std::abort();
        return 0;
    }
    // The content rules hold a view per file and nothing per folder, however deep the paths.
    (void)vorn::fuzz::within_heap(size, 4, [&] { return validate_manifest(*manifest); });

    const std::string written = write_manifest_json(*manifest);
    const auto again = parse_manifest(written);
    if (!again || !(*again == *manifest) || write_manifest_json(*again) != written) {
        std::fputs("manifest does not survive writing and reading back\n", stderr);
        std::abort();
    }
    return 0;
}
