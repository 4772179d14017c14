// Writes staged files on a thread of its own, in the order given, so that the disk works while
// the apply gets the next chunk. Besides the chunk the apply holds, at most one chunk waits or
// is being written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "file_ops.h"
#include "staged_sync.h"

namespace vorn::update {

class StagedWriter {
public:
    // Finished files go to durable, from the writer's thread.
    explicit StagedWriter(StagedSync& durable);
    // Waits for what is queued, then stops the thread.
    ~StagedWriter();
    StagedWriter(const StagedWriter&) = delete;
    StagedWriter& operator=(const StagedWriter&) = delete;

    // Appends the bytes to the open file fd; first waits until the chunk before is written,
    // and hands back that chunk's buffer to fill next (empty the first time). The file must stay
    // open until finish() takes it or drain() has returned.
    std::vector<std::uint8_t> write(int fd, std::vector<std::uint8_t> bytes);

    // Gives the file its permission bits, then hands it with its path to the sync.
    void finish(files::Fd file, mode_t mode, std::filesystem::path path);

    // True once a queued step has failed; nothing after it runs.
    bool failed();

    // Waits until everything queued has run; the first failure among it.
    Result<void, files::Io> drain();

private:
    // A chunk to write, or the last step of a file.
    struct Job {
        bool finish = false;
        int fd = -1;
        std::vector<std::uint8_t> bytes;
        files::Fd file;
        mode_t mode = 0;
        std::filesystem::path path;
    };

    // Queues the job; a chunk first waits for the one before, whose buffer comes back.
    std::vector<std::uint8_t> post(Job job);
    void serve();
    std::optional<files::Io> run(Job& job);

    StagedSync& durable_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    bool busy_ = false;
    bool writing_ = false;  // a chunk is queued or being written
    bool stopping_ = false;
    std::optional<files::Io> failure_;
    std::vector<std::uint8_t> written_;  // the buffer of the last chunk written
    std::thread thread_;                 // not running: every step runs on the caller's thread
};

}  // namespace vorn::update
