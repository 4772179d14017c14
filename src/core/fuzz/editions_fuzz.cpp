// Fuzzes the reader of the editions answer and the choice made from it. What the reader takes,
// written back as the server writes the list (and in the array forms), reads back the same; the
// edition chosen is an entry of the list, never "staff", and only a list of nothing but "staff"
// gives no choice.
#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/editions.h"
#include "heap_bound.h"

namespace {

using Json = nlohmann::ordered_json;
using vorn::launcher::Listed;

Json object_form(const std::vector<Listed>& list) {
    Json entries = Json::array();
    for (const Listed& entry : list)
        entries.push_back(
            {{"name", entry.name}, {"title", entry.title}, {"available", entry.available}});
    return {{"editions", entries}};
}

Json array_form(const std::vector<Listed>& list) {
    Json entries = Json::array();
    for (const Listed& entry : list)
        entries.push_back(Json::array({entry.name, entry.title, entry.available}));
    return Json::array({entries});
}

void check_choice(const std::vector<Listed>& list, const std::optional<std::string>& saved) {
    const Listed* chosen = vorn::launcher::choose_edition(list, saved);
    if (chosen == nullptr) {
        if (!std::all_of(list.begin(), list.end(),
                         [](const Listed& e) { return e.name == "staff"; }))
            std::abort();
        return;
    }
    if (chosen < list.data() || chosen >= list.data() + list.size() || chosen->name == "staff")
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::launcher;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // An entry may be as short as 13 bytes (["","",true],) against 72 of Listed, and the list's
    // growth holds the old and the new storage at once: 17 bytes of heap a byte at worst.
    const auto offers = vorn::fuzz::within_heap(size, 24, [&] { return read_offers(text); });
    if (!offers) return 0;

    for (const Json& form : {object_form(*offers), array_form(*offers)}) {
        if (read_offers(form.dump()) != offers) std::abort();
    }

    const std::vector<Listed> valid = keep_valid_names(*offers);
    check_choice(valid, std::nullopt);
    if (!valid.empty()) {
        check_choice(valid, valid.front().name);
        check_choice(valid, valid.back().name);
    }
    return 0;
}
