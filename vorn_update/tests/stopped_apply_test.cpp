// A stop, as the program ends: the apply ends soon, wherever it waits or works, leaves the install
// folder as it was and takes what it staged with it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stop_token>
#include <thread>

#include "fetch_gate.h"
#include "release_fixture.h"
#include "vorn_update/apply.h"

namespace vorn::update {
namespace {

using namespace testing;

const Release one = make_release({{"vorn", {"engine"}, true}, {"data/a.pak", {"alpha"}}});
const Release two =
    make_release({{"vorn", {"engine-2"}, true}, {"data/a.pak", {"alpha-2", "beta-2"}}}, 2);

bool cancelled(const Result<void, ApplyError>& applied) {
    const auto* io = applied ? nullptr : std::get_if<apply_error::Io>(&applied.error());
    return io != nullptr && io->code.value() == ECANCELED;
}

TEST(StoppedApply, EndsWithoutWaitingForAnotherApplyOnTheFolder) {
    Scratch scratch;
    ChunkServer server(one);
    server.add(two);
    Gate gate;
    const FetchChunk held = gate.wrap(server.fetch());
    std::thread first(
        [&] { EXPECT_TRUE(apply_release(scratch.folder(), one.manifest, false, held)); });
    ASSERT_TRUE(gate.wait_reached());

    // The program ends while its apply waits for the folder another apply holds.
    std::stop_source ending;
    ending.request_stop();
    ChunkServer second_server(two);
    auto second = std::async(std::launch::async, [&] {
        return apply_release(scratch.folder(), two.manifest, false, second_server.fetch(),
                             ending.get_token());
    });
    const bool ended = second.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    gate.open();
    first.join();
    ASSERT_TRUE(ended) << "the stopped apply waited for the other one";
    EXPECT_TRUE(cancelled(second.get()));
    EXPECT_EQ(second_server.total_calls, 0);
    EXPECT_TRUE(holds_exactly(scratch, one));
}

TEST(StoppedApply, DuringADownloadLeavesTheFolderAsItWasAndNoStaging) {
    Scratch scratch;
    ChunkServer server(one);
    server.add(two);
    ASSERT_TRUE(apply_release(scratch.folder(), one.manifest, false, server.fetch()));

    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repair" : "update");
        std::stop_source ending;
        const FetchChunk fetch = [&, honest = server.fetch()](const ChunkHash& hash,
                                                              std::vector<std::uint8_t>& bytes) {
            ending.request_stop();
            return honest(hash, bytes);
        };
        server.total_calls = 0;
        // A repair finds one file damaged, so it has something to download.
        if (repair) write_text(scratch.folder() / "data/a.pak", "alphA");
        const auto before = snapshot(scratch.folder());

        const auto applied = apply_release(scratch.folder(), repair ? one.manifest : two.manifest,
                                           repair, fetch, ending.get_token());
        EXPECT_TRUE(cancelled(applied));
        EXPECT_EQ(server.total_calls, 1);
        EXPECT_EQ(snapshot(scratch.folder()), before);
        EXPECT_EQ(read_all(scratch.state()), write_manifest_json(one.manifest));
        EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.staging())));
        EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.next_state())));
    }
}

}  // namespace
}  // namespace vorn::update
