#pragma once
// Where the point store's list nodes come from: slabs of 2 MiB, each
// handed out node after node by one thread (so that threads building lists
// at once never wait on one another), instead of one heap block per node.
// A slab goes back to the system once the last of its nodes is freed, on
// whichever thread that is. Stateless: every instance equals every other,
// so lists of points built on any thread can be spliced into one another.
//
// What bounds the memory: a thread hands out again the nodes freed into
// its current slab, so points added and deleted one by one (and the steps
// that hold them dropped) take no new slab while the nodes alive fit in
// one. A slab the thread has left (filled, or the thread ended) is not
// handed out from again: it stays mapped while any one of its nodes lives,
// and goes with the last. So the slabs mapped are at most one a thread
// plus those that still hold a live node; a few long-lived nodes among
// many freed can keep their slabs, never more slabs than live nodes.
#include <cstddef>
#include <new>
#include <type_traits>

namespace point_nodes {

// The nodes a slab hands out: as large as a list node of one pointer (the
// point store's, whose points are handles), on pointer alignment. Larger
// objects, and arrays, come from operator new.
constexpr std::size_t slot_size = 3 * sizeof(void*);
constexpr std::size_t slot_align = alignof(void*);
// A slab's size and alignment: a node's slab is its address rounded down.
constexpr std::size_t slab_size = std::size_t(2) << 20;

// One node from this thread's slab; throws std::bad_alloc when no slab can
// be had.
void* allocate();
// Gives back a node allocate handed out, on any thread. A node freed on the
// thread whose current slab it is in is handed out again; any other is
// counted off its slab, which is unmapped when none of its nodes is left.
void free(void* node) noexcept;

// This thread stops taking nodes from its current slab (as when it ends):
// the slab goes as soon as its nodes are freed. The next node comes from a
// new slab.
void leave_slab() noexcept;

// The slabs mapped now, of every thread.
std::size_t slabs_in_use() noexcept;

} // namespace point_nodes

template <class T>
struct Point_node_allocator {
    using value_type = T;
    using is_always_equal = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;

    Point_node_allocator() noexcept = default;
    template <class U>
    Point_node_allocator(const Point_node_allocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n == 1 && from_slab)
            return static_cast<T*>(point_nodes::allocate());
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1 && from_slab)
            point_nodes::free(p);
        else
            ::operator delete(p, n * sizeof(T), std::align_val_t(alignof(T)));
    }

    template <class U>
    bool operator==(const Point_node_allocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const Point_node_allocator<U>&) const noexcept
    {
        return false;
    }

private:
    static constexpr bool from_slab = sizeof(T) <= point_nodes::slot_size && alignof(T) <= point_nodes::slot_align;
};
