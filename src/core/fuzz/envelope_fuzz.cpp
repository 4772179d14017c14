// Fuzzes the reader of signed envelopes. What it takes, written back as the server writes an
// envelope (an object) and as the array of three strings, reads back the same.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/release_fetch.h"
#include "heap_bound.h"

namespace {

bool same(const vorn::update::Signed& a, const vorn::update::Signed& b) {
    return a.key == b.key && a.body == b.body && a.signature == b.signature;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto envelope = fuzz::within_heap(size, 4, [&] { return launcher::read_envelope(text); });
    if (!envelope) return 0;

    using Json = nlohmann::ordered_json;
    const Json forms[] = {
        Json{{"key", envelope->key}, {"body", envelope->body}, {"signature", envelope->signature}},
        Json::array({envelope->key, envelope->body, envelope->signature}),
    };
    for (const Json& form : forms) {
        const auto again = launcher::read_envelope(form.dump());
        if (!again || !same(*again, *envelope)) std::abort();
    }
    return 0;
}
