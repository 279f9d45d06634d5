#include "app/point_node_allocator.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define POINT_NODES_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POINT_NODES_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POINT_NODES_POISON(p, n) ((void)(p), (void)(n))
#define POINT_NODES_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace point_nodes {
namespace {

// A slab begins with its count; its nodes follow, up to its end. The count
// is of the nodes handed out and not yet freed, plus, while the slab is a
// thread's current one, the nodes it has not handed out (or was given back)
// and one for the thread itself. So handing out and giving back a node on
// the slab's own thread touch no shared memory, and the count reaches zero
// exactly when the thread has left the slab and the last node is freed.
struct Slab {
    std::atomic<std::size_t> count;
};

// The count alone on its cache line: the threads freeing nodes write it,
// not the nodes' neighbours.
constexpr std::size_t header_size = 64;
constexpr std::size_t slots = (slab_size - header_size) / slot_size;
static_assert(slab_size % 4096 == 0 && (slab_size & (slab_size - 1)) == 0, "a slab is its address rounded down");
static_assert(sizeof(Slab) <= header_size);

std::atomic<std::size_t> mapped{0};

// This thread's current slab. Trivially destructible, so that nodes freed
// while the thread's other objects are destroyed still find it.
struct Current {
    Slab* slab = nullptr;
    char* next = nullptr; // the first node never handed out
    char* end = nullptr;
    void* given_back = nullptr; // nodes of the slab freed on this thread, each holding the next
    std::size_t given_back_count = 0;
    bool thread_ended = false; // this thread keeps no slab any more
};
thread_local Current current;

// Leaves the thread's slab when the thread ends. Made the first time the
// thread takes a slab, so that a thread that only frees nodes has nothing
// to do at its end.
struct Thread_end {
    bool armed = false;
    ~Thread_end()
    {
        leave_slab();
        current.thread_ended = true;
    }
};
thread_local Thread_end thread_end;

Slab* slab_of(void* node)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(node) & ~std::uintptr_t(slab_size - 1));
}

char* first_node(Slab* s) { return reinterpret_cast<char*>(s) + header_size; }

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

// A new slab with count nodes counted.
Slab* map_slab(std::size_t count)
{
    Slab* s = new (reinterpret_cast<void*>(slab_room())) Slab{};
    s->count.store(count, std::memory_order_relaxed);
    POINT_NODES_POISON(first_node(s), slab_size - header_size);
    mapped.fetch_add(1, std::memory_order_relaxed);
    return s;
}

// Counts n nodes off s; the last thread to count unmaps it. Acquire and
// release: every write to its nodes, on any thread, comes before the unmap.
void count_off(Slab* s, std::size_t n) noexcept
{
    if (s->count.fetch_sub(n, std::memory_order_acq_rel) != n)
        return;
    POINT_NODES_UNPOISON(s, slab_size);
    s->~Slab();
    ::munmap(s, slab_size);
    mapped.fetch_sub(1, std::memory_order_relaxed);
}

// A node for a thread that has ended (its thread-local objects being
// destroyed): a slab of its own, left at once, so that nothing stays
// mapped once the node is freed.
void* lone_node()
{
    Slab* s = map_slab(1);
    POINT_NODES_UNPOISON(first_node(s), slot_size);
    return first_node(s);
}

} // namespace

void* allocate()
{
    Current& c = current;
    if (void* node = c.given_back) {
        POINT_NODES_UNPOISON(node, slot_size);
        c.given_back = *static_cast<void**>(node);
        --c.given_back_count;
        return node;
    }
    if (c.next == c.end) {
        if (c.thread_ended)
            return lone_node();
        leave_slab();
        c.slab = map_slab(slots + 1);
        c.next = first_node(c.slab);
        c.end = c.next + slots * slot_size;
        thread_end.armed = true;
    }
    void* node = c.next;
    c.next += slot_size;
    POINT_NODES_UNPOISON(node, slot_size);
    return node;
}

void free(void* node) noexcept
{
    Slab* s = slab_of(node);
    Current& c = current;
    if (s == c.slab) {
        // Handed out again, newest first: its cache line is likely warm.
        POINT_NODES_POISON(node, slot_size);
        POINT_NODES_UNPOISON(node, sizeof(void*));
        *static_cast<void**>(node) = c.given_back;
        c.given_back = node;
        ++c.given_back_count;
        return;
    }
    POINT_NODES_POISON(node, slot_size);
    count_off(s, 1);
}

void leave_slab() noexcept
{
    Current& c = current;
    Slab* s = c.slab;
    if (!s)
        return;
    const std::size_t unused = std::size_t(c.end - c.next) / slot_size + c.given_back_count;
    c.slab = nullptr;
    c.next = c.end = nullptr;
    c.given_back = nullptr;
    c.given_back_count = 0;
    count_off(s, unused + 1);
}

std::size_t slabs_in_use() noexcept { return mapped.load(std::memory_order_relaxed); }

} // namespace point_nodes
