// Through the local dev server: a request with the built-in roots against one with a single
// root, and a 1 GiB install (release, 256 chunks, apply) against curl fetching the same chunks
// on one kept-alive connection.
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/api_client.h"
#include "core/apply_job.h"
#include "core/release_fetch.h"
#include "install_rows.h"
#include "vorn_test_support/dev_material.h"
#include "vorn_test_support/dev_server.h"
#include "vorn_test_support/seed.h"

namespace vorn::bench {
namespace {

// User plus system CPU time of the whole process in seconds, counting every thread, from
// getrusage. Only the difference between two calls is used, so time spent before the install does
// not matter.
double cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads a whole file through read_whole and returns its bytes as a string; used to pass the dev
// CA's text into the configs below.
std::string text_of(const fs::path& path) {
    const auto bytes = read_whole(path);
    return {bytes.begin(), bytes.end()};
}

// curl's list of the release's chunk URLs, each written to /dev/null, or to a file of its own
// in `to` when it is given.
fs::path write_curl_config(const fs::path& path, const std::string& base_url,
                           const Release& release, const std::optional<fs::path>& to) {
    // Each chunk adds a url line and an output line, so curl fetches every chunk of every file in
    // manifest order. With `to`, each output file is named by its chunk's hash text, so chunks
    // that share a hash are written to the same file.
    std::string text;
    for (const auto& file : release.manifest.files)
        for (const auto& chunk : file.chunks)
            text += "url = \"" + base_url + launcher::chunk_path(release.edition, chunk.hash) +
                    "\"\noutput = \"" +
                    (to ? (*to / update::to_text(chunk.hash)).string() : "/dev/null") + "\"\n";
    // The file must open and take every byte of the text, or the check fails with this message.
    FILE* out = std::fopen(path.c_str(), "w");
    check(out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size(),
          "write curl's config");
    std::fclose(out);
    // Returning the path lets the caller build and name the config in one expression.
    return path;
}

}  // namespace

// Returns the finished table rows as one string: the request row, three install rows and a CPU
// time row. `rounds` sets both the install rounds and ten times as many request pairs.
std::string server_rows(const fs::path& root, const Release& big, int rounds) {
    const std::string password = "a bench password long enough";
    // The account is seeded into the release's data folder, and the server is built over that same
    // folder; the login below uses the same name and password.
    test_support::seed_account(big.data, {"bench", password});
    test_support::DevServer server({big.data, {}, std::nullopt});
    const auto login = server.post("/api/account/login", nlohmann::json{{"username", "bench"},
                                                                        {"password", password},
                                                                        {"device", "bench"},
                                                                        {"platform", "desktop"}}
                                                             .dump());
    // The session token from the login's JSON is the credential for every later request, ours and
    // curl's alike.
    check(login.status == 200, "sign in to the dev server: " + login.body);
    const std::string token = nlohmann::json::parse(login.body).at("session");

    const std::string dev_ca = text_of(test_support::dev_ca_file());
    const std::string keys = test_support::release_public_key() + "\n";
    // one_root trusts only the dev CA. built_in appends the dev CA to the built-in roots so it can
    // still verify the dev server, and the request rows compare the two.
    const launcher::Config one_root{server.base_url(), dev_ca, keys};
    const auto built_in = std::make_shared<const launcher::Config>(launcher::Config{
        server.base_url(), launcher::built_in_config().ca_roots + "\n" + dev_ca, keys});
    const auto product = update::Product::game(update::Edition{big.edition});
    const std::string envelope = launcher::release_path(product);

    // One small request each, alternating which goes first.
    Paired request;
    const auto get = [&](const launcher::Config& config) {
        const auto start = Clock::now();
        check(static_cast<bool>(launcher::api_get_bytes(config, envelope, token)),
              "GET the release");
        return seconds_since(start) * 1e3;
    };
    // Pairs alternate which config goes first, but each pair is stored as (built-in, one root).
    // For example, at i = 1 one_root runs first, so the call is add(second, first), which still
    // puts built-in first.
    for (int i = 0; i < rounds * 10; ++i) {
        const double first = get(i % 2 == 0 ? *built_in : one_root);
        const double second = get(i % 2 == 0 ? one_root : *built_in);
        if (i % 2 == 0)
            request.add(first, second);
        else
            request.add(second, first);
    }

    const fs::path xdg = root / "xdg";
    // The environment lookup answers only XDG_DATA_HOME, with root/xdg, so each install lands
    // under a folder this function wipes; every other name and the third callback answer nothing.
    const launcher::Host host{built_in,
                              [xdg](const char* name) -> std::optional<std::string> {
                                  if (std::string_view(name) == "XDG_DATA_HOME")
                                      return xdg.string();
                                  return std::nullopt;
                              },
                              [] { return std::nullopt; }};
    const fs::path curl_out = root / "curl-out";
    const fs::path curl_config =
        write_curl_config(root / "curl-chunks.txt", server.base_url(), big, std::nullopt);
    const fs::path curl_disk_config =
        write_curl_config(root / "curl-chunks-to-disk.txt", server.base_url(), big, curl_out);
    Paired install, install_disk, downloads;
    Figures cpu;
    // Each round runs ours, the bare downloads and curl. Odd rounds reverse the order, so neither
    // side always meets a warm or a cold disk first.
    for (int r = 0; r < rounds; ++r) {
        double ours = 0, ours_downloads = 0, curl = 0, curl_disk = 0;
        const auto run_ours = [&] {
            // Removing xdg makes every install start from an empty folder rather than repair the
            // previous one.
            fs::remove_all(xdg);
            sync_all();
            const double cpu_before = cpu_seconds();
            const auto start = Clock::now();
            auto manifest = launcher::fetch_signed_release(*built_in, product, token, std::nullopt);
            check(static_cast<bool>(manifest), "fetch the signed release");
            // The manifest and session are shared pointers built per run; the atomic counter
            // starts at zero each time.
            const launcher::ApplyRequest request{
                big.edition, std::make_shared<const update::Manifest>(std::move(*manifest)),
                std::make_shared<const launcher::Session>(launcher::Session{"bench", token, ""}),
                std::make_shared<std::atomic<std::uint64_t>>(0), false};
            const auto installed = launcher::apply_job(host, request);
            // The error text is read only when the install failed.
            check(static_cast<bool>(installed), "install: " + (installed ? "" : installed.error()));
            ours = seconds_since(start);
            cpu.add(cpu_seconds() - cpu_before);
        };
        // The install's chunk requests alone, as it makes them (a new client each, one at a
        // time), without the apply: the wire's share of the install.
        const auto run_downloads = [&] {
            // One byte buffer is reused for every chunk request.
            std::vector<std::uint8_t> bytes;
            const auto start = Clock::now();
            for (const auto& file : big.manifest.files)
                for (const auto& chunk : file.chunks)
                    check(static_cast<bool>(launcher::api_get_bytes(
                              *built_in, launcher::chunk_path(big.edition, chunk.hash), token,
                              bytes)),
                          "GET a chunk");
            ours_downloads = seconds_since(start);
        };
        const auto fetch_with_curl = [&](const fs::path& config) {
            // --fail makes an HTTP error a failing exit. --http1.1 and the dev CA match what the
            // dev server serves, and the Bearer header carries the same session token.
            return timed_run({"curl", "--silent", "--fail", "--http1.1", "--cacert",
                              test_support::dev_ca_file().string(), "--header",
                              "Authorization: Bearer " + token, "--config", config.string()});
        };
        // The same bytes to the wire alone, and to disk as well (as the install writes them).
        const auto run_curl = [&] {
            sync_all();
            // The /dev/null run is timed by timed_run alone, with no sync inside the span.
            curl = fetch_with_curl(curl_config);
            fs::remove_all(curl_out);
            fs::create_directories(curl_out);
            sync_all();
            const auto start = Clock::now();
            fetch_with_curl(curl_disk_config);
            // This sync is inside the timed span, so curl_disk includes getting the written chunks
            // to disk, like the fsyncs an install makes.
            sync_all();
            curl_disk = seconds_since(start);
            fs::remove_all(curl_out);
        };
        if (r % 2 == 0) {
            run_ours();
            run_downloads();
            run_curl();
        } else {
            run_curl();
            run_downloads();
            run_ours();
        }
        // Install is set against both curl runs; the bare downloads only against curl to
        // /dev/null, since they write nothing.
        install.add(ours, curl);
        downloads.add(ours_downloads, curl);
        install_disk.add(ours, curl_disk);
    }
    fs::remove_all(xdg);

    std::string lines;
    char line[512];
    // Positive when the built-in roots are slower. For example, medians of 5.10 ms and 3.60 ms
    // give +1.50 ms, which is within 2 ms, so the row says met.
    const double extra_ms = request.ours.median() - request.peer.median();
    std::snprintf(line, sizeof line,
                  "| request, built-in roots (launcher) vs one root (peer) | %.2f ms | %.2f ms | "
                  "%.2f / %.2f / %.2f | within 2 ms: %+.2f ms | %s |\n",
                  request.ours.median(), request.peer.median(), request.ratio.min(),
                  request.ratio.median(), request.ratio.max(), extra_ms,
                  extra_ms <= 2 ? "met" : "missed");
    lines += line;
    // The row passes when the inverse of the median ratio is at least 0.8: a median ratio of 1.2
    // gives 0.83 and passes, 1.3 gives 0.77 and misses.
    lines += table_line("1 GiB install through the dev server vs curl (rate)", install, "s",
                        "at least 0.8", 1 / install.ratio.median() >= 0.8, true);
    lines +=
        table_line("1 GiB install through the dev server vs curl to disk + sync (rate)",
                   install_disk, "s", "at least 0.8", 1 / install_disk.ratio.median() >= 0.8, true);
    lines += table_line("its 256 chunk requests alone (no apply) vs curl (rate)", downloads, "s",
                        "at least 0.8", 1 / downloads.ratio.median() >= 0.8, true);
    // The median CPU seconds of the installs; the row leaves the other columns empty.
    std::snprintf(line, sizeof line, "| (install CPU time) | %.2f s | | | | |\n", cpu.median());
    lines += line;
    return lines;
}

}  // namespace vorn::bench
