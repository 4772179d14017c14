// C library calls that a test makes fail, to reach the self-update's failure paths: the flush of
// a new copy to the disk, and the rename that puts it in place.
#pragma once

#include <filesystem>
#include <optional>

namespace vorn::launcher::testing_support {

// While set, fsync of a file in this folder fails with EIO.
void fail_fsync_in(std::optional<std::filesystem::path> folder);
// While set, a rename onto this path fails with EBUSY, as onto a mount point.
void fail_rename_onto(std::optional<std::filesystem::path> target);

// Both unset when dropped, so that a failed assertion leaves no fault behind.
struct FailingCalls {
    FailingCalls() = default;
    FailingCalls(const FailingCalls&) = delete;
    FailingCalls& operator=(const FailingCalls&) = delete;
    ~FailingCalls() {
        fail_fsync_in(std::nullopt);
        fail_rename_onto(std::nullopt);
    }
};

}  // namespace vorn::launcher::testing_support
