#pragma once
#include "kernel/cartesian.h"
#include "kernel/handle.h"

#include <cstdint>

namespace VELK {

template <class K>
struct Vector_2_rep {
    // Zero until set: a default-constructed value is assigned before it is read.
    typename K::FT x = 0, y = 0;
    std::uint32_t count = 1;
};

template <class K>
class Vector_2 : public Handle<Vector_2_rep<K>> {
    using Base = Handle<Vector_2_rep<K>>;

public:
    using FT = typename K::FT;

    // Coordinates unset: only ever assigned to before being read.
    Vector_2() : Base(std::in_place) {}
    Vector_2(FT x, FT y) : Base(std::in_place, x, y) {}

    static Vector_2 null_vector() { return Vector_2(FT(0), FT(0)); }

    FT x() const { return this->rep().x; }
    FT y() const { return this->rep().y; }
};

template <class K>
Vector_2<K> operator+(const Vector_2<K>& v, const Vector_2<K>& w)
{
    return Vector_2<K>(v.x() + w.x(), v.y() + w.y());
}

template <class K>
Vector_2<K> operator/(const Vector_2<K>& v, typename K::FT s)
{
    return Vector_2<K>(v.x() / s, v.y() / s);
}

} // namespace VELK
