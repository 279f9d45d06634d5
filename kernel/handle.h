#pragma once
// A handle holds one pointer to an immutable, reference-counted
// representation. Copies share the representation; the last handle to let go
// frees it. Points, vectors and lines are handles, so they go by value
// everywhere at the cost of one count update.
#include <cstdint>
#include <utility>

namespace VELK {

// Rep is an aggregate of the values followed by `std::uint32_t count = 1`.
template <class Rep>
class Handle {
public:
    Handle(const Handle& other) noexcept : ptr(other.ptr) { ++ptr->count; }

    Handle& operator=(const Handle& other) noexcept
    {
        // Count the source first, then release the old one: assigning a
        // handle to itself, or to a handle of the same representation,
        // never frees what it is about to keep.
        ++other.ptr->count;
        Rep* old = ptr;
        ptr = other.ptr;
        release(old);
        return *this;
    }

    ~Handle() { release(ptr); }

    // How many handles share this representation.
    std::uint32_t use_count() const noexcept { return ptr->count; }
    // True when both handles share one representation.
    bool identical(const Handle& other) const noexcept { return ptr == other.ptr; }

protected:
    template <class... Args>
    explicit Handle(std::in_place_t, Args&&... args) : ptr(new Rep{std::forward<Args>(args)...})
    {
    }

    const Rep& rep() const noexcept { return *ptr; }

private:
    static void release(Rep* r) noexcept
    {
        if (r->count > 1)
            --r->count;
        else
            destroy(r);
    }

    // Out of line: inlined, the delete lets GCC's use-after-free analysis,
    // which cannot follow the count, warn about every later handle copy.
    [[gnu::noinline]] static void destroy(Rep* r) noexcept { delete r; }

    Rep* ptr;
};

} // namespace VELK
