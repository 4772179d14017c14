// Counts the heap a piece of code holds at its peak. The binary that links heap_count.cpp has its
// operator new and delete replaced by counting ones, so every C++ allocation counts.
#pragma once

#include <cstddef>
#include <utility>

namespace vorn::test_support {

namespace heap_detail {
std::size_t live();
void reset_peak();
std::size_t peak();
}  // namespace heap_detail

// Runs run() and returns the most heap it held at once beyond what was held before, in bytes.
template <class Run>
std::size_t peak_heap_of(Run&& run) {
    const std::size_t before = heap_detail::live();
    heap_detail::reset_peak();
    std::forward<Run>(run)();
    return heap_detail::peak() - before;
}

}  // namespace vorn::test_support
