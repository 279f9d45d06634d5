#pragma once
// An input iterator over random points uniformly distributed in a disc
// centred at the origin.
#include "kernel/point_2.h"
#include "kernel/random_source.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace VELK {

template <class K>
class Disc_point_generator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Point_2<K>;
    using difference_type = std::ptrdiff_t;
    using pointer = const Point_2<K>*;
    using reference = const Point_2<K>&;
    using FT = typename K::FT;

    // Draws the first point at once: the generator is dereferenceable from
    // construction on. The source is not owned.
    Disc_point_generator(double disc_radius, Random_source& random_source) : radius(disc_radius), source(&random_source)
    {
        draw_next();
    }

    const Point_2<K>& operator*() const { return current; }
    const Point_2<K>* operator->() const { return &current; }

    Disc_point_generator& operator++()
    {
        draw_next();
        return *this;
    }

    // The copy returned shares the point drawn before; the new point goes
    // into this generator only.
    Disc_point_generator operator++(int)
    {
        Disc_point_generator before = *this;
        draw_next();
        return before;
    }

private:
    double uniform() { return 0.0 + source->draw() * (1.0 - 0.0) / source->rand_max_plus_1; }

    void draw_next()
    {
        // Angle first, then distance: two draws a point.
        const double u = uniform();
        const double angle = (u + u) * 3.141592653589793;
        const double v = uniform();
        // The square root spreads the points evenly over the disc's area.
        const double d = std::sqrt(v) * radius;
        current = Point_2<K>(FT(d * std::cos(angle)), FT(d * std::sin(angle)));
    }

    Point_2<K> current;
    double radius;
    Random_source* source;
};

} // namespace VELK
