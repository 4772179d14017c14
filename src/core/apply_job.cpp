// Install, update and repair of an edition's folder, downloading chunks with the session.
#include "core/apply_job.h"

#include <type_traits>
#include <variant>

#include "core/api_client.h"
#include "core/messages.h"
#include "vorn_update/apply.h"

namespace vorn::launcher {

namespace {

// Turns an apply failure into the sentence the caller shows. A fetch failure keeps the message the
// fetch callback built, and a damaged chunk gets the fixed download sentence. Any other error is
// worded from its text().
std::string apply_message(update::ApplyError error) {
    return std::visit(
        [](auto&& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, update::apply_error::Fetch>)
                return std::move(e.message);
            else if constexpr (std::is_same_v<E, update::apply_error::Damaged>)
                return std::string(messages::download_damaged);
            else
                return "Vorn could not be written to this computer: " + e.text() + ".";
        },
        std::move(error));
}
}  // namespace

// Chunks the plan marks as local are not counted. Example: chunks of 300 and 700 bytes, with the
// 300 one local, give 700. A plan whose chunks are all local sums to 0, which is returned as 1.
std::uint64_t download_total(const update::Plan& plan) {
    std::uint64_t total = 0;
    for (const auto& [hash, source] : plan.chunks)
        if (!source.local) total += source.chunk.size;
    return total == 0 ? 1 : total;
}

// Repair wins over installed: (true, false) gives "REPAIRING".
std::string_view apply_label(bool repair, bool installed) {
    if (repair) return "REPAIRING";
    return installed ? "UPDATING" : "INSTALLING";
}

std::string chunk_path(std::string_view edition, const update::ChunkHash& hash) {
    std::string path = "/api/releases/game/";
    path += edition;
    path += "/chunks/";
    path += update::to_text(hash);
    return path;
}

// Fails before any request when the environment yields no data folder. Each chunk is fetched into
// the buffer apply_release hands over, through the in-place api_get_bytes.
Result<void, std::string> apply_job(const Host& host, const ApplyRequest& request) {
    auto folder = game_dir(request.edition, host.env);
    if (!folder) return fail(std::string(messages::no_game_folder));

    // Captures host and request by reference, so it is used only while apply_release runs below.
    const update::FetchChunk fetch =
        [&](const update::ChunkHash& hash,
            std::vector<std::uint8_t>& bytes) -> Result<void, std::string> {
        auto got = api_get_bytes(*host.config, chunk_path(request.edition, hash),
                                 std::string_view(request.session->session_token), bytes);
        if (!got) {
            // A refusal passes the server's own message through. Every unreachable case becomes
            // the one fixed sentence.
            if (auto* refused = std::get_if<api_error::Refused>(&got.error()))
                return fail(std::move(refused->message));
            return fail(std::string(messages::unreachable));
        }
        // Counted before the apply checks the bytes: a damaged answer was downloaded too.
        request.progress->fetch_add(bytes.size(), std::memory_order_relaxed);
        return {};
    };

    // The config's stop token goes to apply_release as well as to each request the callback sends.
    auto applied =
        update::apply_release(*folder, *request.manifest, request.repair, fetch, host.config->stop);
    if (!applied) return fail(apply_message(std::move(applied).error()));
    return {};
}

}  // namespace vorn::launcher
