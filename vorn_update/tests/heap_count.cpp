// Counting replacements of the global operator new and delete, for peak_heap_of.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "heap_count.h"

namespace vorn::test_support::heap_detail {
namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> most{0};

void* counted(std::size_t size, std::size_t alignment) {
    void* pointer = alignment <= alignof(std::max_align_t)
                        ? std::malloc(size == 0 ? 1 : size)
                        : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (pointer == nullptr) throw std::bad_alloc();
    // What the allocator reports for the block, so that freeing subtracts exactly what was added.
    const std::size_t now = held.fetch_add(malloc_usable_size(pointer)) + malloc_usable_size(pointer);
    std::size_t seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    return pointer;
}

void uncounted(void* pointer) noexcept {
    if (pointer == nullptr) return;
    held.fetch_sub(malloc_usable_size(pointer));
    std::free(pointer);
}

}  // namespace

std::size_t live() {
    return held.load();
}

void reset_peak() {
    most.store(held.load());
}

std::size_t peak() {
    return most.load();
}

}  // namespace vorn::test_support::heap_detail

using vorn::test_support::heap_detail::counted;
using vorn::test_support::heap_detail::uncounted;

void* operator new(std::size_t size) {
    return counted(size, 0);
}
void* operator new[](std::size_t size) {
    return counted(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return counted(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return counted(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* pointer) noexcept {
    uncounted(pointer);
}
void operator delete[](void* pointer) noexcept {
    uncounted(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    uncounted(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    uncounted(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept {
    uncounted(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
    uncounted(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
    uncounted(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
    uncounted(pointer);
}
