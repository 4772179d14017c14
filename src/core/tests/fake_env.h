// A fixed environment for the functions that read XDG_DATA_HOME and HOME.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/data_folder.h"

namespace vorn::launcher::testing {

inline GetEnv fake_env(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace vorn::launcher::testing
