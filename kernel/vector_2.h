#pragma once
#include "kernel/cartesian.h"
#include "kernel/handle.h"

namespace VELK {

template <class K>
struct Vector_2_rep : Ref_counted {
    typename K::FT x, y;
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
