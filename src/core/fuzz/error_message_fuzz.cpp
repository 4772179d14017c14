// Fuzzes the reader of error answers against the tree reader: the message is the shown part of
// the "error" string of the one JSON object the body holds (its last, if given twice), else the
// fixed sentence. The reader builds no tree, so it takes bodies of any number of values: the
// tree it is checked against is built without the tree reader's cap.
#include <cstdlib>
#include <limits>
#include <string_view>

#include "core/api_client.h"
#include "core/json_text.h"
#include "core/messages.h"
#include "core/shown_text.h"
#include "heap_bound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::launcher;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string message =
        vorn::fuzz::within_heap(size, 2, [&] { return server_error_message(text); });

    std::string expected(messages::server_refused);
    if (const auto tree = read_json(text, std::numeric_limits<std::size_t>::max());
        tree && tree->is_object()) {
        if (const auto error = tree->find("error"); error != tree->end() && error->is_string())
            expected = shown_part(error->get_ref<const std::string&>());
    }
    if (message != expected) std::abort();
    return 0;
}
