#pragma once
// The kernel: which number type the value types compute with.
#include <type_traits>

namespace VELK {

template <class NT>
struct Cartesian {
    static_assert(std::is_floating_point_v<NT>, "the kernel computes in floating point");
    using FT = NT;
};

} // namespace VELK
