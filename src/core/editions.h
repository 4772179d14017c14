// The editions the server offers: reading its answer and choosing the edition to use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::launcher {

// One edition of the server's list.
struct Listed {
    std::string name;
    std::string title;
    bool available = false;

    bool operator==(const Listed&) const = default;
};

// The most entries an editions answer may list: far above any product's list of editions, and
// small enough that a hostile answer's list stays a few hundred KiB however short its entries.
inline constexpr std::size_t max_editions = 1000;

// The editions answer: {"editions": [...]} (or [[...]]), each entry {"name", "title",
// "available"} (or [name, title, available]). Nothing when the text has any other shape, or
// lists more than max_editions entries.
std::optional<std::vector<Listed>> read_offers(std::string_view text);

// The entries whose names are valid edition names, in their order.
std::vector<Listed> keep_valid_names(std::vector<Listed> list);

// The saved edition when offered and available, else the first available one, else the saved
// one, else the first; "staff" is never chosen. Null when nothing fits.
const Listed* choose_edition(const std::vector<Listed>& list,
                             const std::optional<std::string>& saved);

}  // namespace vorn::launcher
