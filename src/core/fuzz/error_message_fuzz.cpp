// Fuzzes the reader of error answers against the tree reader: the message is the "error" string
// of the one JSON object the body holds (its last, if given twice), else the fixed sentence. Up
// to the tree reader's cap of values, far above what an input of the fuzzer's length can hold,
// the two readers agree on every body.
#include <cstdlib>
#include <string_view>

#include "core/api_client.h"
#include "core/json_text.h"
#include "core/messages.h"
#include "heap_bound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::launcher;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string message =
        vorn::fuzz::within_heap(size, 2, [&] { return server_error_message(text); });

    std::string expected(messages::server_refused);
    if (const auto tree = read_json(text); tree && tree->is_object()) {
        if (const auto error = tree->find("error"); error != tree->end() && error->is_string())
            expected = error->get<std::string>();
    }
    if (message != expected) std::abort();
    return 0;
}
