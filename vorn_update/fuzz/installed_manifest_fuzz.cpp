// Fuzzes the reading of an installed-state file: the manifest reader and the rules after it. What
// it takes, written as an update writes it, reads back the same; and an install planned from it
// to its own files has nothing to write, remove or fetch.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "heap_bound.h"
#include "vorn_update/manifest.h"
#include "vorn_update/plan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::update;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto installed =
        vorn::fuzz::within_heap(size, 16, [&] { return read_installed_text(text); });
    if (!installed) return 0;

    const std::string written = write_manifest_json(*installed);
    const auto again = read_installed_text(written);
    if (!again || !(*again == *installed)) {
        std::fputs("an installed state does not survive writing and reading back\n", stderr);
        std::abort();
    }
    const Plan plan = plan_install(*installed, installed->files, /*repair=*/false);
    if (!plan.write.empty() || !plan.remove.empty() || !plan.chunks.empty()) {
        std::fputs("an installed state planned against itself has work to do\n", stderr);
        std::abort();
    }
    return 0;
}
