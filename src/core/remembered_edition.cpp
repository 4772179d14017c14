// Reading back the edition chosen in an earlier run.
#include "core/remembered_edition.h"

#include "core/account_file.h"
#include "core/white_space.h"
#include "vorn_update/manifest.h"

namespace vorn::launcher {

std::optional<std::string> read_remembered_edition(const GetEnv& env) {
    auto text = read_edition_file(env);
    if (!text) return std::nullopt;
    return read_edition_text(*text);
}

std::optional<std::string> read_edition_text(std::string_view text) {
    // Edition names are ASCII, so bytes that are not UTF-8 never pass the name rule.
    const std::string_view name = trim_white_space(text);
    if (!update::is_edition_name(name)) return std::nullopt;
    return std::string(name);
}

}  // namespace vorn::launcher
