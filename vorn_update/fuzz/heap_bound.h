// Holds a reader to a memory bound: the most heap it holds at any one time while reading an input
// stays within a small multiple of the input's size. Counted through the sanitizer's allocation
// hooks, so every allocation counts, whichever library makes it.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vorn::fuzz {

namespace heap_detail {

// Signed: memory allocated before the hooks were installed may be freed while counting.
inline std::atomic<std::int64_t> live{0};
inline std::atomic<std::int64_t> peak{0};

inline void on_malloc(const volatile void*, std::size_t size) {
    const std::int64_t now =
        live.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed) +
        static_cast<std::int64_t>(size);
    std::int64_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

inline void on_free(const volatile void* pointer) {
    if (pointer == nullptr || !__sanitizer_get_ownership(pointer)) return;
    live.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(pointer)),
                   std::memory_order_relaxed);
}

inline const bool installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;

}  // namespace heap_detail

// Whatever a reader needs whatever its input (tables, a locale, the first growth of a buffer).
inline constexpr std::size_t heap_slack = 64 * 1024;

// Runs read() and returns what it returns; stops the fuzzer (so that the input is kept) when the
// heap held at the peak of it, beyond what was held before, passes per_byte bytes for each of the
// input's bytes plus the slack.
template <class Read>
auto within_heap(std::size_t input_size, std::size_t per_byte, std::size_t slack, Read&& read) {
    using namespace heap_detail;
    if (!installed) std::abort();
    const std::int64_t before = live.load(std::memory_order_relaxed);
    peak.store(before, std::memory_order_relaxed);
    auto result = read();
    const auto held = static_cast<std::uint64_t>(peak.load(std::memory_order_relaxed) - before);
    const std::uint64_t bound = std::uint64_t{per_byte} * input_size + slack;
    if (held > bound) {
        std::fprintf(stderr, "reading %zu bytes held %llu bytes of heap at once (bound %llu)\n",
                     input_size, static_cast<unsigned long long>(held),
                     static_cast<unsigned long long>(bound));
        std::abort();
    }
    return result;
}

template <class Read>
auto within_heap(std::size_t input_size, std::size_t per_byte, Read&& read) {
    return within_heap(input_size, per_byte, heap_slack, std::forward<Read>(read));
}

}  // namespace vorn::fuzz
