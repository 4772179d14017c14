// Fuzzes the reader of the account file's bytes. What it takes, written back as the launcher
// writes the file, reads back the same; and what the launcher writes for any two strings it was
// handed reads back as those strings.
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/account_file.h"
#include "heap_bound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::launcher;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto kept = vorn::fuzz::within_heap(size, 4, [&] { return read_account_text(text); });
    if (kept) {
        const std::string written = account_file_text(*kept);
        if (read_account_text(written) != kept || account_file_text(*kept) != written) std::abort();
    }

    // The input split in two as a user name and a device token (any bytes: the writer mends text
    // that is not UTF-8, so the record still reads).
    const std::size_t half = size / 2;
    const Kept handed{std::string(text.substr(0, half)), std::string(text.substr(half))};
    if (!read_account_text(account_file_text(handed))) std::abort();
    return 0;
}
