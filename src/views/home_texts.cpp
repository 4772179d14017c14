// Home screen texts. Case mapping is ICU's, with the root locale's rules.
#include "views/home_texts.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <limits>

#include "core/white_space.h"

namespace vorn::views {

std::string upper_case(std::string_view text) {
    if (text.size() > std::size_t(std::numeric_limits<int32_t>::max())) return std::string(text);
    std::string upper;
    icu::StringByteSink<std::string> sink(&upper, static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToUpper("", 0, icu::StringPiece(text.data(), int32_t(text.size())), sink,
                              nullptr, status);
    if (U_FAILURE(status)) return std::string(text);
    return upper;
}

std::optional<std::string> edition_heading(const std::vector<launcher::Listed>& editions,
                                           const std::optional<std::string>& edition) {
    if (!edition) return std::nullopt;
    const auto entry = std::ranges::find(editions, *edition, &launcher::Listed::name);
    if (entry == editions.end()) return std::nullopt;
    std::string_view title = entry->title;
    if (title.starts_with("Vorn")) title.remove_prefix(4);
    title = launcher::trim_white_space(title);
    if (title.empty()) return std::nullopt;
    return upper_case(title);
}

}  // namespace vorn::views
