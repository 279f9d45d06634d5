#pragma once
// The sums of a weighted point set that fix its least-squares line: the
// count, the sum of weights, the mean and the centred sums of squares and
// products. Points are added one at a time (a weighted Welford step) and
// the sums of two sets merge into those of their union (Chan, Golub and
// LeVeque), so that parts of a set read apart, on other threads or on
// other machines, give the sums of the whole.
//
// The mean and the sums are each kept as two doubles, a value and the part
// of it below the value's last digit: the offsets of the points from the
// mean are then taken exactly, and the sums hold the spread across a line
// even when it is far below the spread along it, which the plain sums lose
// (their rounding is of the order of the larger spread).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>

namespace VELK {

namespace internal {

// A value held as the unevaluated sum hi + lo, |lo| below half an ulp of hi.
struct Two_doubles {
    double hi = 0, lo = 0;
};

// a + b = s + e exactly (Knuth's two-sum).
inline Two_doubles two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// hi + lo brought back to |lo| below half an ulp of hi, when |hi| >= |lo|.
inline Two_doubles renormalised(double hi, double lo)
{
    const double s = hi + lo;
    return {s, lo - (s - hi)};
}

inline Two_doubles operator+(const Two_doubles& a, const Two_doubles& b)
{
    const Two_doubles s = two_sum(a.hi, b.hi);
    return renormalised(s.hi, s.lo + (a.lo + b.lo));
}

inline Two_doubles operator-(const Two_doubles& a, const Two_doubles& b)
{
    const Two_doubles s = two_sum(a.hi, -b.hi);
    return renormalised(s.hi, s.lo + (a.lo - b.lo));
}

// a·b = p + e exactly, for |a|, |b| below about 2^995 and products within
// the doubles: Dekker's product, whose splits are plain multiplications
// where std::fma, unless the machine's instruction is known at compile
// time, is a call into the C library.
inline Two_doubles two_product(double a, double b)
{
#ifdef FP_FAST_FMA
    const double p = a * b;
    return {p, std::fma(a, b, -p)};
#else
    constexpr double split = 134217729.0; // 2^27 + 1
    const double ca = split * a, cb = split * b;
    const double ah = ca - (ca - a), al = a - ah;
    const double bh = cb - (cb - b), bl = b - bh;
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
#endif
}

// The products below for the sums of add(), whose terms two_product holds.
inline Two_doubles product(const Two_doubles& a, const Two_doubles& b)
{
    const Two_doubles p = two_product(a.hi, b.hi);
    return renormalised(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline Two_doubles operator*(const Two_doubles& a, const Two_doubles& b)
{
    const double p = a.hi * b.hi;
    const double e = std::fma(a.hi, b.hi, -p);
    return renormalised(p, e + (a.hi * b.lo + a.lo * b.hi));
}

inline Two_doubles operator*(const Two_doubles& a, double b)
{
    const double p = a.hi * b;
    const double e = std::fma(a.hi, b, -p);
    return renormalised(p, e + a.lo * b);
}

// a/b in two doubles: the quotient and the share of its remainder.
inline Two_doubles quotient(double a, double b)
{
    const double q = a / b;
    const double r = std::fma(-q, b, a);
    return renormalised(q, r / b);
}

inline Two_doubles scaled(const Two_doubles& a, int e)
{
    if (e == 0)
        return a;
    return {std::scalbn(a.hi, e), std::scalbn(a.lo, e)};
}

// The exponent of an offset that is exactly 0.
constexpr int no_offset = INT_MIN;

// Offsets whose exponent (at an axis's scale) stays within ±this are
// squared as they are; the sums of up to 2^64 such squares stay within the
// doubles.
constexpr int offset_window = 400;

// Whether v − m can be taken directly: beyond this, the difference of two
// values may overflow, and the halves are taken instead (exact there).
inline bool direct(double v, double m)
{
    const double big = std::scalbn(1.0, std::numeric_limits<double>::max_exponent - 2);
    return std::abs(v) < big && std::abs(m) < big;
}

inline int exponent_of(const Two_doubles& d) { return d.hi == 0 ? no_offset : std::ilogb(d.hi); }

// The halves of b and a, whose difference is exact where b − a may overflow.
inline Two_doubles half_offset(const Two_doubles& b, const Two_doubles& a)
{
    return Two_doubles{b.hi * 0.5, b.lo * 0.5} - Two_doubles{a.hi * 0.5, a.lo * 0.5};
}

// The exponent of b − a at the true scale.
inline int offset_exponent(const Two_doubles& b, const Two_doubles& a)
{
    if (direct(b.hi, a.hi))
        return exponent_of(b - a);
    const Two_doubles half = half_offset(b, a);
    return half.hi == 0 ? no_offset : std::ilogb(half.hi) + 1;
}

// a moved by f·(b − a), 0 <= f <= 1; by twice f times the halves' offset
// where the means are too large to subtract, in two steps that stay between
// a and b.
inline Two_doubles moved_mean(const Two_doubles& a, const Two_doubles& b, const Two_doubles& f)
{
    if (direct(b.hi, a.hi))
        return a + (b - a) * f;
    const Two_doubles step = half_offset(b, a) * f;
    return a + step + step;
}

// b − a at the scale 2^−e, exactly but for its last rounding in two doubles.
inline Two_doubles scaled_offset(const Two_doubles& b, const Two_doubles& a, int e)
{
    if (direct(b.hi, a.hi))
        return scaled(b - a, -e);
    return scaled(half_offset(b, a), 1 - e);
}

} // namespace internal

// The sums of a weighted set of points that fix its fit: exact, centred.
struct Moments_2 {
    std::size_t rows = 0; // points added (with weight 0 too)
    double weight = 0;    // sum of weights (== rows when every weight is 1)
    double mean_x = 0, mean_y = 0;
    // The centred sums of squares and products, weighted:
    // Σ w·(x − mean_x)², Σ w·(x − mean_x)·(y − mean_y), Σ w·(y − mean_y)²,
    // at the scales below.
    double sxx = 0, sxy = 0, syy = 0;
    double min_x = std::numeric_limits<double>::infinity(), max_x = -std::numeric_limits<double>::infinity();
    double min_y = std::numeric_limits<double>::infinity(), max_y = -std::numeric_limits<double>::infinity();

    // The parts of the mean and of the sums below their last digits; 0 for
    // sums known only as doubles (read from a text, or from a database).
    double mean_x_low = 0, mean_y_low = 0;
    double sxx_low = 0, sxy_low = 0, syy_low = 0;
    // The sums are those of the offsets taken at the scale 2^−scale_x in x
    // and 2^−scale_y in y: the true sums are sxx·4^scale_x, sxy·2^(scale_x +
    // scale_y), syy·4^scale_y (sum_xx() … give them). Both are 0 except for
    // spreads whose squares no double holds (beyond about 1e120, or below
    // about 1e-120).
    int scale_x = 0, scale_y = 0;

    double sum_xx() const { return std::scalbn(sxx, 2 * scale_x); }
    double sum_xy() const { return std::scalbn(sxy, scale_x + scale_y); }
    double sum_yy() const { return std::scalbn(syy, 2 * scale_y); }

    // Adds the point (x, y) with weight w >= 0 (a weighted Welford step:
    // the offset from the mean so far moves the mean by w/W of it and adds
    // w·W_before/W of its square to the sums).
    void add(double x, double y, double w = 1)
    {
        ++rows;
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
        if (!(w > 0))
            return; // no share in the mean or the sums
        if (weight == 0) {
            weight = w;
            mean_x = x;
            mean_y = y;
            mean_x_low = mean_y_low = 0;
            return;
        }
        if (add_common(x, y, w))
            return;
        Moments_2 point;
        point.weight = w;
        point.mean_x = x;
        point.mean_y = y;
        merge_sums(point);
    }

    // Adds the sums of another set (Chan, Golub and LeVeque): with δ the
    // difference of the means, the mean moves by δ·W_b/W and the sums are
    // S_a + S_b + δ·δᵀ·W_a·W_b/W.
    void merge(const Moments_2& b)
    {
        rows += b.rows;
        min_x = std::min(min_x, b.min_x);
        max_x = std::max(max_x, b.max_x);
        min_y = std::min(min_y, b.min_y);
        max_y = std::max(max_y, b.max_y);
        if (!(b.weight > 0))
            return;
        if (!(weight > 0)) {
            const std::size_t r = rows;
            const double lx = min_x, hx = max_x, ly = min_y, hy = max_y;
            *this = b;
            rows = r;
            min_x = lx, max_x = hx, min_y = ly, max_y = hy;
            return;
        }
        merge_sums(b);
    }

private:
    using Two = internal::Two_doubles;

    // The step of add() for the common case, the one merge_sums takes for
    // a point, without its scales: both axes at scale 1 and staying there,
    // values that subtract directly. False, with nothing changed, otherwise.
    bool add_common(double x, double y, double w)
    {
        const double big = std::scalbn(1.0, internal::offset_window);
        const double small = std::scalbn(1.0, -internal::offset_window);
        // Weights and offsets within these bounds keep every product within
        // what two_product holds.
        if (scale_x != 0 || scale_y != 0 || !internal::direct(x, mean_x) || !internal::direct(y, mean_y)
            || !(weight + w < big))
            return false;
        const Two dx = Two{x, 0} - Two{mean_x, mean_x_low}, dy = Two{y, 0} - Two{mean_y, mean_y_low};
        const double ax = std::abs(dx.hi), ay = std::abs(dy.hi);
        if (!(ax < big && ay < big) || (ax < small && ax != 0 && sxx == 0) || (ay < small && ay != 0 && syy == 0))
            return false;
        // The shares w/W and W_before·w/W in two doubles, from one division.
        const double total = weight + w;
        const double inverse = 1 / total;
        const double q = w * inverse;
        const Two qt = internal::two_product(q, total);
        const Two f = internal::renormalised(q, ((w - qt.hi) - qt.lo) * inverse);
        const Two g = internal::product(f, Two{weight, 0});
        const Two gx = internal::product(dx, g), gy = internal::product(dy, g);
        const Two xx = Two{sxx, sxx_low} + internal::product(gx, dx);
        const Two xy = Two{sxy, sxy_low} + internal::product(gx, dy);
        const Two yy = Two{syy, syy_low} + internal::product(gy, dy);
        sxx = xx.hi, sxx_low = xx.lo;
        sxy = xy.hi, sxy_low = xy.lo;
        syy = yy.hi, syy_low = yy.lo;
        const Two mx = Two{mean_x, mean_x_low} + internal::product(dx, f);
        const Two my = Two{mean_y, mean_y_low} + internal::product(dy, f);
        mean_x = mx.hi, mean_x_low = mx.lo;
        mean_y = my.hi, mean_y_low = my.lo;
        weight = total;
        return true;
    }

    Two mean(double hi, double lo) const { return {hi, lo}; }

    // The scale of one axis for sums where `present` tells whether this
    // axis's sums hold anything and k is the exponent (at the true scale)
    // of the largest offset about to be added: kept, unless that offset's
    // square would leave the doubles.
    static int axis_scale(int scale, bool present, int k)
    {
        if (k == internal::no_offset)
            return present ? scale : 0;
        if (!present)
            return k > internal::offset_window || k < -internal::offset_window ? k : 0;
        return k - scale > internal::offset_window ? k : scale;
    }

    // Brings these sums to the scales (ex, ey); exact but for the shares
    // too small to show beside the others, which are lost.
    void rescale(int ex, int ey)
    {
        if (ex == scale_x && ey == scale_y)
            return;
        const int dx = scale_x - ex, dy = scale_y - ey;
        sxx = std::scalbn(sxx, 2 * dx);
        sxx_low = std::scalbn(sxx_low, 2 * dx);
        sxy = std::scalbn(sxy, dx + dy);
        sxy_low = std::scalbn(sxy_low, dx + dy);
        syy = std::scalbn(syy, 2 * dy);
        syy_low = std::scalbn(syy_low, 2 * dy);
        scale_x = ex;
        scale_y = ey;
    }

    void merge_sums(const Moments_2& b)
    {
        const Two ma = mean(mean_x, mean_x_low), na = mean(mean_y, mean_y_low);
        const Two mb = mean(b.mean_x, b.mean_x_low), nb = mean(b.mean_y, b.mean_y_low);
        const bool ax = sxx != 0, bx = b.sxx != 0, ay = syy != 0, by = b.syy != 0;
        const int sx = ax && bx ? std::max(scale_x, b.scale_x) : ax ? scale_x : b.scale_x;
        const int sy = ay && by ? std::max(scale_y, b.scale_y) : ay ? scale_y : b.scale_y;
        const int ex = axis_scale(sx, ax || bx, internal::offset_exponent(mb, ma));
        const int ey = axis_scale(sy, ay || by, internal::offset_exponent(nb, na));
        rescale(ex, ey);
        Moments_2 c = b;
        c.rescale(ex, ey);

        // The shares in two doubles too: rounded, they would change the
        // weight of each added square, which breaks the balance of an exactly
        // round set, and move the mean off by an ulp of the offsets.
        const double w = weight + b.weight;
        const Two f = internal::quotient(b.weight, w); // the share of b in the mean
        const Two g = f * weight;                      // W_a·W_b/W
        const Two dx = internal::scaled_offset(mb, ma, ex), dy = internal::scaled_offset(nb, na, ey);
        const Two gx = dx * g;
        const Two xx = Two{sxx, sxx_low} + Two{c.sxx, c.sxx_low} + gx * dx;
        const Two xy = Two{sxy, sxy_low} + Two{c.sxy, c.sxy_low} + gx * dy;
        const Two yy = Two{syy, syy_low} + Two{c.syy, c.syy_low} + dy * g * dy;
        sxx = xx.hi, sxx_low = xx.lo;
        sxy = xy.hi, sxy_low = xy.lo;
        syy = yy.hi, syy_low = yy.lo;

        const Two mx = internal::moved_mean(ma, mb, f), my = internal::moved_mean(na, nb, f);
        mean_x = mx.hi, mean_x_low = mx.lo;
        mean_y = my.hi, mean_y_low = my.lo;
        weight = w;
    }
};

// The sums of the union of two sets.
inline Moments_2 merged(const Moments_2& a, const Moments_2& b)
{
    Moments_2 m = a;
    m.merge(b);
    return m;
}

} // namespace VELK
