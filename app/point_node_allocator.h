#pragma once
// Where the point store's list nodes come from: the kernel's small blocks
// (kernel/small_blocks.h), from the same slabs as the points'
// representations, instead of one heap block per node. Stateless: every
// instance equals every other, so lists of points built on any thread can
// be spliced into one another. A list node of one handle (two links and
// the handle) fills a block; larger objects, and arrays, come from
// operator new.
#include "kernel/small_blocks.h"

#include <cstddef>
#include <new>
#include <type_traits>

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
            return static_cast<T*>(VELK::small_blocks::allocate(VELK::small_blocks::Kind::node));
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1 && from_slab)
            VELK::small_blocks::free(p);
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
    static constexpr bool from_slab = VELK::small_blocks::fits<T>;
};
