// Fuzzes reading the recovery code of an account answer: the JSON reader every POST answer goes
// through, then recovery_code_of; and codes made from the input's text around the shown cap and
// up to the POST limit. A code is kept whole up to the cap, else cut at the last character
// boundary within it, and its reading holds no more heap than what it keeps.
#include <unicode/utf8.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/api_client.h"
#include "core/recovery_code.h"
#include "core/shown_text.h"
#include "heap_bound.h"

namespace {

using namespace vorn::launcher;

bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), i, text.size(), c);
        if (c < 0) return false;
    }
    return true;
}

// The code read from the answer against the "recovery" string the answer holds.
void check_code(const Json& answer, std::size_t size) {
    const auto code = vorn::fuzz::within_heap(size, 0, [&] { return recovery_code_of(answer); });
    const Json* member = nullptr;
    if (answer.is_object()) {
        const auto it = answer.find("recovery");
        if (it != answer.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
            member = &*it;
    }
    if (!member) {
        if (code) std::abort();
        return;
    }
    const std::string& whole = member->get_ref<const std::string&>();
    if (!code || code->size() > max_shown_text || whole.compare(0, code->size(), *code) != 0)
        std::abort();
    if (whole.size() <= max_shown_text) {
        if (*code != whole) std::abort();
        return;
    }
    // Cut where a character begins, and no further back than that character needs.
    if (U8_IS_TRAIL(static_cast<std::uint8_t>(whole[code->size()])) ||
        code->size() + U8_MAX_LENGTH <= max_shown_text)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (mode < 128) {
        check_code(read_answer(rest), size);
        return 0;
    }
    // A code of the input's text repeated to a length around the cap, or near the POST limit.
    if (rest.empty() || !is_utf8(rest)) return 0;
    const std::size_t length =
        mode & 1 ? post_body_limit - 16 * (mode & 0x3E) : max_shown_text - 8 + (mode & 0x3E) / 2;
    std::string code(rest);
    code.reserve(2 * length + rest.size());
    while (code.size() < length) code.append(code);
    Json answer = Json::object();
    answer["recovery"] = std::move(code);
    check_code(answer, 0);
    return 0;
}
