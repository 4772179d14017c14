// Install, update and repair: the bytes to expect, the label, and the background job that
// brings an edition's folder to a manifest.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/host.h"
#include "core/session.h"
#include "vorn_update/manifest.h"
#include "vorn_update/plan.h"
#include "vorn_update/result.h"

namespace vorn::launcher {

// What a plan downloads: each distinct chunk without a local copy once, at least 1.
std::uint64_t download_total(const update::Plan& plan);

// "REPAIRING", "INSTALLING" or "UPDATING".
std::string_view apply_label(bool repair, bool installed);

// "/api/releases/game/<edition>/chunks/<hash>"
std::string chunk_path(std::string_view edition, const update::ChunkHash& hash);

struct ApplyRequest {
    std::string edition;
    std::shared_ptr<const update::Manifest> manifest;
    std::shared_ptr<const Session> session;
    // Bytes downloaded so far; the game panel reads it.
    std::shared_ptr<std::atomic<std::uint64_t>> progress;
    bool repair = false;
};

// Blocks on HTTP and files; the error is the sentence to show.
Result<void, std::string> apply_job(const Host& host, const ApplyRequest& request);

}  // namespace vorn::launcher
