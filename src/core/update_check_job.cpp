// The update check's background half.
#include "core/update_check_job.h"

#include "core/json_text.h"
#include "core/messages.h"
#include "core/release_fetch.h"
#include "vorn_update/plan.h"

namespace vorn::launcher {

// Gives none when there is no edition or game_dir finds no folder for it in the environment;
// otherwise it gives whatever read_installed_manifest finds in that folder, which may itself be
// none.
std::optional<update::Manifest> installed_state(const std::optional<std::string>& edition,
                                                const GetEnv& env) {
    if (!edition) return std::nullopt;
    auto folder = game_dir(*edition, env);
    if (!folder) return std::nullopt;
    return update::read_installed_manifest(*folder);
}

// saved_edition is taken by value so that a failure can move it into the result. The token is a
// view into the session, which the shared_ptr keeps alive for the whole call.
UpdateCheck update_check_job(const Host& host, std::shared_ptr<const Session> session,
                             std::optional<std::string> saved_edition) {
    const Config& config = *host.config;
    const GetEnv& env = host.env;
    const std::string_view token = session->session_token;
    // Every failure before an edition is chosen returns no list and keeps the saved edition. It
    // still reads that edition's installed state, so the caller can show what is on disk. Each
    // path calls this at most once, because it moves saved_edition.
    auto without_list = [&](ApiError error) {
        auto installed = installed_state(saved_edition, env);
        return UpdateCheck{std::nullopt, std::move(saved_edition), std::move(installed),
                           release_lookup::Failed{std::move(error)}};
    };

    // The path names the Linux x86-64 platform, which is fixed here.
    std::string path = "/api/releases/editions/";
    path += update::to_text(update::Platform::LinuxX86_64);
    auto body = api_get_bytes(config, path, token);
    if (!body) return without_list(std::move(body).error());
    auto offers = read_offers(as_text(*body));
    // A body that arrives but does not parse is reported as a refusal with the damaged-editions
    // message, not as a transport error.
    if (!offers) return without_list(api_error::Refused{std::string(messages::editions_damaged)});

    auto list = keep_valid_names(std::move(*offers));
    const Listed* chosen = choose_edition(list, saved_edition);
    // When no edition can be chosen, the list is still returned, but with no edition, no installed
    // state and no release lookup.
    if (!chosen) return {std::move(list), std::nullopt, std::nullopt, release_lookup::NoRelease{}};

    std::string edition = chosen->name;
    auto installed = installed_state(edition, env);
    ReleaseLookup release = release_lookup::NoRelease{};
    // An edition that is listed but not available still gets its installed state, and its release
    // stays NoRelease.
    if (chosen->available) {
        std::optional<std::uint64_t> known;
        // The installed manifest's sequence goes to the fetch as the known one; with nothing
        // installed, none is passed.
        if (installed) known = installed->sequence;
        auto found = fetch_signed_release(config, update::Product::game(update::Edition{edition}),
                                          token, known);
        if (found)
            release = release_lookup::Found{std::move(found).value()};
        else
            release = release_lookup::Failed{std::move(found).error()};
    }
    return {std::move(list), std::move(edition), std::move(installed), std::move(release)};
}

}  // namespace vorn::launcher
