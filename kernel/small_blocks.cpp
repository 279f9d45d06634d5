#include "kernel/small_blocks.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SMALL_BLOCKS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SMALL_BLOCKS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SMALL_BLOCKS_POISON(p, n) ((void)(p), (void)(n))
#define SMALL_BLOCKS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace VELK {
namespace small_blocks {
namespace {

// A slab begins with its count; its blocks follow, up to its end. The count
// is of the blocks handed out and not yet freed, plus, while the slab is a
// thread's current one, the blocks it has not handed out (or was given back)
// and one for the thread itself. So handing out and giving back a block on
// the slab's own thread touch no shared memory, and the count reaches zero
// exactly when the thread has left the slab and the last block is freed.
struct Slab {
    std::atomic<std::size_t> count;
};

// The count alone on its cache line: the threads freeing blocks write it,
// not the blocks' neighbours.
constexpr std::size_t header_size = 64;
constexpr std::size_t slab_blocks = (slab_size - header_size) / block_size;
static_assert(slab_size % 4096 == 0 && (slab_size & (slab_size - 1)) == 0, "a slab is its address rounded down");
static_assert(sizeof(Slab) <= header_size);

std::atomic<std::size_t> mapped{0};

// One of this thread's current slabs, that of one kind of block.
struct Current {
    Slab* slab = nullptr;
    char* next = nullptr; // the first block never handed out
    char* end = nullptr;
    void* given_back = nullptr; // blocks of the slab freed on this thread, each holding the next
    std::size_t given_back_count = 0;
};
// What this thread keeps: a current slab for each kind. Trivially
// destructible, so that blocks freed while the thread's other objects are
// destroyed still find it.
constexpr std::size_t kinds = 2;
static_assert(std::size_t(Kind::representation) + 1 == kinds);
struct Thread_slabs {
    Current current[kinds];
    bool thread_ended = false;        // this thread keeps no slab any more
    std::size_t taken = 0, freed = 0; // blocks, since the thread began
};
thread_local Thread_slabs here;

// Leaves a slab, counting off its blocks not handed out and the thread's
// own reference.
void leave(Current& c) noexcept;

// Leaves the thread's slabs when the thread ends. Made the first time the
// thread takes a slab, so that a thread that only frees blocks has nothing
// to do at its end.
struct Thread_end {
    bool armed = false;
    ~Thread_end()
    {
        leave_slab();
        here.thread_ended = true;
    }
};
thread_local Thread_end thread_end;

Slab* slab_of(void* block)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(slab_size - 1));
}

char* first_block(Slab* s) { return reinterpret_cast<char*>(s) + header_size; }

// The address space slabs are cut from, chunk_slabs slabs mapped at once:
// the threads that fill slabs at once then seldom wait for the system's
// lock of the address space, which mapping a region takes (one mapping a
// slab, the threads reading a file of 10^7 points waited there 230 times).
// Memory is only taken as it is first written. The slabs do not ask for
// huge pages: on the virtual machines measured, a huge page first written
// after a pause took the host's time for its every small page (0.29 s to
// the first frame of 10^7 points instead of 0.24), and gained nothing
// when written again soon after.
constexpr std::size_t chunk_slabs = 32;
std::mutex chunk_lock;
std::uintptr_t chunk_next = 0, chunk_end = 0; // under chunk_lock

// The room for a slab, aligned: the rest of the current chunk, or a new
// chunk (mapped a slab larger, the part before and after the aligned
// chunk within unmapped again).
std::uintptr_t slab_room()
{
    const std::lock_guard<std::mutex> lock(chunk_lock);
    if (chunk_next == chunk_end) {
        constexpr std::size_t bytes = chunk_slabs * slab_size;
        void* p = ::mmap(nullptr, bytes + slab_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t chunk = (at + slab_size - 1) & ~std::uintptr_t(slab_size - 1);
        if (chunk > at)
            ::munmap(p, chunk - at);
        if (at + bytes + slab_size > chunk + bytes)
            ::munmap(reinterpret_cast<void*>(chunk + bytes), at + bytes + slab_size - (chunk + bytes));
        chunk_next = chunk;
        chunk_end = chunk + bytes;
    }
    const std::uintptr_t slab = chunk_next;
    chunk_next += slab_size;
    return slab;
}

// A new slab with count blocks counted.
Slab* map_slab(std::size_t count)
{
    Slab* s = new (reinterpret_cast<void*>(slab_room())) Slab{};
    s->count.store(count, std::memory_order_relaxed);
    SMALL_BLOCKS_POISON(first_block(s), slab_size - header_size);
    mapped.fetch_add(1, std::memory_order_relaxed);
    return s;
}

// Counts n blocks off s; the last thread to count unmaps it. Acquire and
// release: every write to its blocks, on any thread, comes before the unmap.
void count_off(Slab* s, std::size_t n) noexcept
{
    if (s->count.fetch_sub(n, std::memory_order_acq_rel) != n)
        return;
    SMALL_BLOCKS_UNPOISON(s, slab_size);
    s->~Slab();
    ::munmap(s, slab_size);
    mapped.fetch_sub(1, std::memory_order_relaxed);
}

// A block for a thread that has ended (its thread-local objects being
// destroyed): a slab of its own, left at once, so that nothing stays
// mapped once the block is freed.
void* lone_block()
{
    Slab* s = map_slab(1);
    SMALL_BLOCKS_UNPOISON(first_block(s), block_size);
    return first_block(s);
}

void leave(Current& c) noexcept
{
    Slab* s = c.slab;
    if (!s)
        return;
    const std::size_t unused = std::size_t(c.end - c.next) / block_size + c.given_back_count;
    c = Current();
    count_off(s, unused + 1);
}

} // namespace

void* allocate(Kind kind)
{
    Thread_slabs& t = here;
    Current& c = t.current[std::size_t(kind)];
    ++t.taken;
    if (void* block = c.given_back) {
        SMALL_BLOCKS_UNPOISON(block, block_size);
        c.given_back = *static_cast<void**>(block);
        --c.given_back_count;
        return block;
    }
    if (c.next == c.end) {
        if (t.thread_ended)
            return lone_block();
        leave(c);
        c.slab = map_slab(slab_blocks + 1);
        c.next = first_block(c.slab);
        c.end = c.next + slab_blocks * block_size;
        thread_end.armed = true;
    }
    void* block = c.next;
    c.next += block_size;
    SMALL_BLOCKS_UNPOISON(block, block_size);
    return block;
}

void free(void* block) noexcept
{
    Slab* s = slab_of(block);
    Thread_slabs& t = here;
    ++t.freed;
    for (Current& c : t.current)
        if (s == c.slab) {
            // Handed out again, newest first: its cache line is likely warm.
            SMALL_BLOCKS_POISON(block, block_size);
            SMALL_BLOCKS_UNPOISON(block, sizeof(void*));
            *static_cast<void**>(block) = c.given_back;
            c.given_back = block;
            ++c.given_back_count;
            return;
        }
    SMALL_BLOCKS_POISON(block, block_size);
    count_off(s, 1);
}

void leave_slab() noexcept
{
    for (Current& c : here.current)
        leave(c);
}

std::size_t slabs_in_use() noexcept { return mapped.load(std::memory_order_relaxed); }

std::size_t taken_on_this_thread() noexcept { return here.taken; }
std::size_t freed_on_this_thread() noexcept { return here.freed; }

} // namespace small_blocks
} // namespace VELK
