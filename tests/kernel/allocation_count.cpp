/*
 * Replaces the global operator new and delete by malloc and free with two atomic counters, to
 * which the readers add this thread's small-block counts.
 */
#include "allocation_count.h"

#include "kernel/small_blocks.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> news{0};
std::atomic<std::size_t> deletes{0};
} // namespace

std::size_t velk_test::allocation_count() { return news + VELK::small_blocks::taken_on_this_thread(); }
std::size_t velk_test::deallocation_count() { return deletes + VELK::small_blocks::freed_on_this_thread(); }

void* operator new(std::size_t size)
{
    ++news;
    // malloc(0) may return null, which would look like exhausted memory, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }

void operator delete(void* p) noexcept
{
    if (p) {
        ++deletes;
        std::free(p);
    }
}

void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
