// C library calls that a test makes fail, to reach the self-update's failure paths: the writes
// and the flush of a new copy, and the rename that puts it in place; and a rename a test acts
// on, to reach the moment just after it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace vorn::launcher::testing_support {

// While set, fsync of a file in this folder fails with EIO.
void fail_fsync_in(std::optional<std::filesystem::path> folder);
// While set, a write to a file in this folder fails with ENOSPC, as on a full disk.
void fail_writes_in(std::optional<std::filesystem::path> folder);
// While set, a rename onto this path fails with EBUSY, as onto a mount point.
void fail_rename_onto(std::optional<std::filesystem::path> target);
// While set, then runs (on the renaming thread) each time a rename onto this path has succeeded.
void after_rename_onto(std::optional<std::filesystem::path> target, std::function<void()> then);

// All unset when dropped, so that a failed assertion leaves no fault behind.
struct FailingCalls {
    FailingCalls() = default;
    FailingCalls(const FailingCalls&) = delete;
    FailingCalls& operator=(const FailingCalls&) = delete;
    ~FailingCalls() { clear(); }
    static void clear() {
        fail_fsync_in(std::nullopt);
        fail_writes_in(std::nullopt);
        fail_rename_onto(std::nullopt);
        after_rename_onto(std::nullopt, {});
    }
};

}  // namespace vorn::launcher::testing_support
