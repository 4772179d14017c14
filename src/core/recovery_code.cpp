// The recovery code of an account answer.
#include "core/recovery_code.h"

#include "core/shown_text.h"

namespace vorn::launcher {

std::optional<std::string> recovery_code_of(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    const auto it = answer.find("recovery");
    if (it == answer.end() || !it->is_string()) return std::nullopt;
    const auto& code = it->get_ref<const std::string&>();
    if (code.empty()) return std::nullopt;
    // A code longer than max_shown_text (4096) bytes is cut to its longest start ending on a
    // character boundary; shorter codes come back unchanged.
    return std::string(shown_part(code));
}

}  // namespace vorn::launcher
