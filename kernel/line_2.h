#pragma once
#include "kernel/cartesian.h"
#include "kernel/handle.h"
#include "kernel/point_2.h"
#include "kernel/vector_2.h"

#include <cstdint>

namespace VELK {

template <class K>
struct Line_2_rep {
    // Zero until set: a default-constructed value is assigned before it is read.
    typename K::FT a = 0, b = 0, c = 0;
    std::uint32_t count = 1;
};

// The points with a*x + b*y + c = 0. The coefficients are kept as computed,
// never normalised.
template <class K>
class Line_2 : public Handle<Line_2_rep<K>> {
    using Base = Handle<Line_2_rep<K>>;

public:
    using FT = typename K::FT;

    // Coefficients unset: only ever assigned to before being read.
    Line_2() : Base(std::in_place) {}
    Line_2(FT a, FT b, FT c) : Base(std::in_place, a, b, c) {}
    // The line through p along v; its to_vector() is v again.
    Line_2(const Point_2<K>& p, const Vector_2<K>& v) : Line_2(-v.y(), v.x(), v.y() * p.x() - v.x() * p.y()) {}

    FT a() const { return this->rep().a; }
    FT b() const { return this->rep().b; }
    FT c() const { return this->rep().c; }

    // One point on the line: at x = 1, or at y = 1 for a vertical line.
    Point_2<K> point() const
    {
        if (b() != FT(0))
            return Point_2<K>(FT(1), -(a() + c()) / b());
        return Point_2<K>(-c() / a(), FT(1));
    }

    Vector_2<K> to_vector() const { return Vector_2<K>(b(), -a()); }
};

} // namespace VELK
