#pragma once
// Small blocks of one size (three pointers) from slabs of 2 MiB, each slab
// handed out block after block by one thread, for one kind of block (so
// that threads making points and lists at once never wait on one another),
// instead of one heap block each. A point's representation and a list node of one handle are
// such blocks. A slab goes back to the system once the last of its blocks
// is freed, on whichever thread that is.
//
// What bounds the memory: a thread hands out again the blocks freed into
// its current slab, so points added and deleted one by one take no new
// slab while the blocks alive fit in one. A slab the thread has left
// (filled, or the thread ended) is not handed out from again: it stays
// mapped while any one of its blocks lives, and goes with the last. So the
// slabs mapped are at most one a thread and kind plus those that still
// hold a live block; a few long-lived blocks among many freed can keep their slabs,
// never more slabs than live blocks.
#include <cstddef>
#include <new>

namespace VELK {
namespace small_blocks {

// The blocks a slab hands out: three pointers, on pointer alignment.
constexpr std::size_t block_size = 3 * sizeof(void*);
constexpr std::size_t block_align = alignof(void*);
// A slab's size and alignment: a block's slab is its address rounded down.
constexpr std::size_t slab_size = std::size_t(2) << 20;

// True when an object of type T fits a block.
template <class T>
constexpr bool fits = sizeof(T) <= block_size && alignof(T) <= block_align;

// What a block holds. A thread hands out each kind from a slab of its own,
// so that blocks of one kind made one after another lie side by side: a
// walk of a list follows its nodes from one to the next densely (as many to
// a cache line as fit), its points' representations likewise, instead of
// every other block.
enum class Kind : unsigned char {
    node,          // a container's node (a list's links and its element)
    representation // what a handle points to
};

// One block of kind from this thread's slab of that kind; throws
// std::bad_alloc when no slab can be had.
void* allocate(Kind kind);
// Gives back a block allocate handed out, on any thread. A block freed on
// the thread whose current slab it is in is handed out again; any other is
// counted off its slab, which is unmapped when none of its blocks is left.
void free(void* block) noexcept;

// This thread stops taking blocks from its current slabs (as when it
// ends): each goes as soon as its blocks are freed. The next block of each
// kind comes from a new slab.
void leave_slab() noexcept;

// The slabs mapped now, of every thread.
std::size_t slabs_in_use() noexcept;

// The blocks this thread has taken and freed since it began (a test counts
// them beside the heap's allocations).
std::size_t taken_on_this_thread() noexcept;
std::size_t freed_on_this_thread() noexcept;

// A class's own operator new and delete for objects of type T, one at a
// time: from a block of kind when T fits one, else from the heap.
template <class T, Kind kind>
void* allocate_one(std::size_t bytes)
{
    if constexpr (fits<T>) {
        (void)bytes;
        return small_blocks::allocate(kind);
    } else {
        return ::operator new(bytes);
    }
}
template <class T>
void free_one(void* p, std::size_t bytes) noexcept
{
    if constexpr (fits<T>) {
        (void)bytes;
        small_blocks::free(p);
    } else {
        ::operator delete(p, bytes);
    }
}

} // namespace small_blocks
} // namespace VELK
