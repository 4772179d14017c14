// The update check's background half: the editions list, the chosen edition, what is installed
// of it and what the server offers for it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/api_client.h"
#include "core/data_folder.h"
#include "core/editions.h"
#include "core/host.h"
#include "core/session.h"
#include "vorn_update/manifest.h"

namespace vorn::launcher {

namespace release_lookup {
// No edition was chosen, or it is not available: no release was asked for.
struct NoRelease {
    bool operator==(const NoRelease&) const = default;
};
struct Failed {
    ApiError error;
    bool operator==(const Failed&) const = default;
};
struct Found {
    update::Manifest manifest;
    bool operator==(const Found&) const = default;
};
}  // namespace release_lookup

using ReleaseLookup =
    std::variant<release_lookup::NoRelease, release_lookup::Failed, release_lookup::Found>;

struct UpdateCheck {
    std::optional<std::vector<Listed>> editions;  // none when the list could not be had
    std::optional<std::string> edition;           // the saved one when the list could not be had
    std::optional<update::Manifest> installed;
    ReleaseLookup release;
};

// The installed state of an edition's folder; none without an edition or a data folder.
std::optional<update::Manifest> installed_state(const std::optional<std::string>& edition,
                                                const GetEnv& env);

// Blocks on HTTP and files; runs on a background thread.
UpdateCheck update_check_job(const Host& host, std::shared_ptr<const Session> session,
                             std::optional<std::string> saved_edition);

}  // namespace vorn::launcher
