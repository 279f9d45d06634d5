#pragma once
// Where the point store's list nodes come from. Stateless: every instance
// equals every other, so lists of points built anywhere can be spliced into
// one another.
#include <cstddef>
#include <memory>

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

    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>().deallocate(p, n); }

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
};
