#pragma once
// Counts the global operator new calls of this test executable, and the
// small blocks (kernel/small_blocks.h: a point's representation) this
// thread took, so a test can tell whether a stretch of code allocated.
#include <cstddef>

namespace velk_test {

std::size_t allocation_count();
std::size_t deallocation_count();

// The allocations and deallocations made while it lived.
class Allocation_probe {
public:
    Allocation_probe() : news(allocation_count()), deletes(deallocation_count()) {}
    std::size_t allocations() const { return allocation_count() - news; }
    std::size_t deallocations() const { return deallocation_count() - deletes; }

private:
    std::size_t news;
    std::size_t deletes;
};

} // namespace velk_test
