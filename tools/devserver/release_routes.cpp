// The downloads under "/api/releases/": the editions list, signed envelopes and chunks, read
// from the data folder on every request so that tests can publish while the server runs.
#include <nlohmann/json.hpp>

#include "../common/data_layout.h"
#include "../common/files.h"
#include "service.h"
#include "vorn_update/manifest.h"

namespace vorn::devserver {

Reply Service::releases(const std::string& rest, const std::optional<std::string>& token) {
    auto require_session = [&]() -> std::optional<Reply> {
        auto session = accounts_.check_session(token);
        if (session) return std::nullopt;
        return error_reply(session.error().status, session.error().message);
    };

    if (rest.rfind("editions/", 0) == 0) {
        auto platform = update::parse_platform(rest.substr(9));
        if (!platform) return error_reply(404, "Unknown platform.");
        if (auto refused = require_session()) return *refused;
        nlohmann::ordered_json editions = nlohmann::ordered_json::array();
        if (auto text = tools::read_file(tools::editions_path(data_))) {
            auto file = nlohmann::ordered_json::parse(*text, nullptr, false);
            if (!file.is_object())
                return error_reply(500, "The server's editions file is damaged.");
            editions = file.value(std::string(update::to_text(*platform)), editions);
        }
        return json_reply({{"editions", editions}});
    }

    // "PRODUCT/PLATFORM" or "PRODUCT/chunks/NAME", where PRODUCT is "launcher" or "game/EDITION"
    // (an edition may itself be called "chunks").
    std::size_t last = rest.rfind('/');
    if (last == std::string::npos) return error_reply(404, "Not found.");
    std::string head = rest.substr(0, last), tail = rest.substr(last + 1);
    static const std::string chunks = "/chunks";
    std::optional<update::Product> chunk_product;
    if (head.size() > chunks.size() && head.ends_with(chunks))
        if (auto p = update::parse_product(head.substr(0, head.size() - chunks.size())))
            chunk_product = *p;
    bool chunk = chunk_product.has_value();
    auto product =
        chunk ? Result<update::Product, std::string>(*chunk_product) : update::parse_product(head);
    if (!product) return error_reply(404, "Unknown product.");
    if (!product->is_launcher())
        if (auto refused = require_session()) return *refused;

    std::filesystem::path file;
    if (chunk) {
        auto hash = update::parse_chunk_hash(tail);
        if (!hash) return error_reply(404, "Not a chunk's name.");
        file = tools::chunk_path(data_, *product, *hash);
    } else {
        auto platform = update::parse_platform(tail);
        if (!platform) return error_reply(404, "Unknown platform.");
        file = tools::envelope_path(data_, *product, *platform);
    }
    auto mapped = MappedFile::open(file);
    if (!mapped)
        return error_reply(404, chunk ? "No such chunk." : "There is no release of this yet.");
    return {200, {}, chunk ? "application/octet-stream" : "application/json", std::move(mapped)};
}

}  // namespace vorn::devserver
