// Writes staged files on a thread of its own, in the order given, so that the disk works while
// the apply gets the next chunk.
#include "staged_writer.h"

#include <sys/stat.h>

#include <system_error>

namespace vorn::update {

StagedWriter::StagedWriter(StagedSync& durable) : durable_(durable) {
    try {
        thread_ = std::thread([this] { serve(); });
    } catch (const std::system_error&) {
        // No thread to be had: the steps run where they are asked for, one after another.
    }
}

StagedWriter::~StagedWriter() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::vector<std::uint8_t> StagedWriter::write(int fd, std::vector<std::uint8_t> bytes) {
    Job job;
    job.fd = fd;
    job.bytes = std::move(bytes);
    return post(std::move(job));
}

void StagedWriter::finish(files::Fd file, mode_t mode, std::filesystem::path path) {
    Job job;
    job.finish = true;
    job.fd = file.get();
    job.file = std::move(file);
    job.mode = mode;
    job.path = std::move(path);
    post(std::move(job));
}

bool StagedWriter::failed() {
    std::lock_guard lock(mutex_);
    return failure_.has_value();
}

Result<void, files::Io> StagedWriter::drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
    if (failure_) return fail(*failure_);
    return {};
}

std::vector<std::uint8_t> StagedWriter::post(Job job) {
    const bool chunk = !job.finish;
    if (!thread_.joinable()) {
        if (!failure_) failure_ = run(job);
        return std::move(job.bytes);
    }
    std::vector<std::uint8_t> written;
    {
        std::unique_lock lock(mutex_);
        // One chunk in the writer's hands at a time bounds the memory to two chunks' buffers,
        // which go back and forth without being allocated again.
        if (chunk) {
            changed_.wait(lock, [&] { return !writing_; });
            written = std::move(written_);
            writing_ = true;
        }
        queue_.push_back(std::move(job));
    }
    changed_.notify_all();
    return written;
}

void StagedWriter::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        const bool skip = failure_.has_value();
        lock.unlock();

        std::optional<files::Io> failure;
        if (!skip) failure = run(job);
        const bool chunk = !job.finish;
        std::vector<std::uint8_t> bytes = std::move(job.bytes);
        job = Job();  // a finished file is let go outside the lock

        lock.lock();
        if (failure && !failure_) failure_ = std::move(failure);
        busy_ = false;
        if (chunk) {
            writing_ = false;
            written_ = std::move(bytes);
        }
        changed_.notify_all();
    }
}

std::optional<files::Io> StagedWriter::run(Job& job) {
    if (!job.finish) {
        if (auto written = files::write_all(job.fd, job.bytes); !written) return written.error();
        return std::nullopt;
    }
    // Exact bits, whatever the umask.
    if (files::retry_interrupted([&] { return ::fchmod(job.fd, job.mode); }) != 0) {
        return files::Io::from_errno(errno);
    }
    durable_.add(std::move(job.file), std::move(job.path));
    return std::nullopt;
}

}  // namespace vorn::update
