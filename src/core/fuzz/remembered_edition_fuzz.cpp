// Fuzzes the reader of the remembered edition's bytes. What it takes is a valid edition name
// found in the text; written back as the launcher writes it (the name alone), and with white
// space around it, it reads back the same.
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/remembered_edition.h"
#include "heap_bound.h"
#include "vorn_update/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::launcher;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto name = vorn::fuzz::within_heap(size, 2, [&] { return read_edition_text(text); });
    if (!name) return 0;
    if (!vorn::update::is_edition_name(*name) || text.find(*name) == std::string_view::npos)
        std::abort();
    for (const std::string& written : {*name, " \t" + *name + "\n", "\u3000" + *name + "\u2028"}) {
        if (read_edition_text(written) != name) std::abort();
    }
    return 0;
}
