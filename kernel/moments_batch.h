#pragma once
// Moments_2 of many points, summed a batch at a time: the points of a batch
// are taken about the batch's own mean in two passes, their exact offsets'
// products summed in two doubles, and the batch's sums merged into the
// whole. The same sums as adding the points one at a time (Moments_2::add),
// to the precision of two doubles, at a fraction of the cost: a point no
// longer waits for the mean that the one before it moved, and the points
// of weight 1 are summed eight at a time, in eight lanes of sums merged at
// the batch's end (on the machine's wide vectors where it has them).
#include "kernel/moments_2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#include <immintrin.h>
#define VELK_MOMENTS_MACHINE_FMA 1
#endif

namespace VELK {

class Moments_2_batch {
public:
    void add(double x, double y, double w = 1)
    {
        if (w != 1 && !weighted) {
            // The points before were of weight 1, their weights not kept.
            std::fill(ws, ws + n, 1.0);
            weighted = true;
        }
        xs[n] = x;
        ys[n] = y;
        ws[n] = w;
        if (++n == batch)
            flush();
    }

    // Adds count points of weight 1: the same as add(x[i], y[i]) for each
    // in turn.
    void add_points(const double* x, const double* y, std::size_t count)
    {
        while (count > 0) {
            const std::size_t k = std::min(count, batch - n);
            std::memcpy(xs + n, x, k * sizeof(double));
            std::memcpy(ys + n, y, k * sizeof(double));
            if (weighted)
                std::fill(ws + n, ws + n + k, 1.0);
            n += k;
            x += k;
            y += k;
            count -= k;
            if (n == batch)
                flush();
        }
    }

    // The sums of every point added.
    const Moments_2& sums()
    {
        flush();
        return total;
    }

    // As new.
    void clear()
    {
        n = 0;
        weighted = false;
        total = Moments_2{};
    }

    // The instructions the sums may use where the machine has them: plain
    // ones alone, or also fused multiply-add on vectors of 4 doubles, or
    // also vectors of 8. The sums are the same to the bit whichever are
    // used (the tests compare them); less than all only for those tests.
    enum class Instructions { plain, fma, wide };
    static inline Instructions most_instructions = Instructions::wide;

private:
    using Two = internal::Two_doubles;
    static constexpr std::size_t batch = 512;
    static constexpr std::size_t lanes = 8;

    // Vectors of 2, 4 and 8 doubles: the plain instructions' (SSE2, NEON),
    // and those of the machine's wide vectors. A vector of W doubles holds
    // W of the 8 lanes; the loops take 8 / W of them a step, so that point
    // i goes to lane i mod 8 whichever vectors are used. Only ever passed
    // by reference: a vector passed by value would be passed otherwise
    // where the machine's wide vectors are not used.
    typedef double Lanes2 __attribute__((vector_size(2 * sizeof(double))));
    typedef double Lanes4 __attribute__((vector_size(4 * sizeof(double))));
    typedef double Lanes8 __attribute__((vector_size(8 * sizeof(double))));

    // The batch's ranges, from one pass.
    struct Ranges {
        double lo_x, hi_x, lo_y, hi_y;
    };

    // A running sum in two doubles of terms given as value and error.
    struct Sum {
        double hi = 0, lo = 0;
        void add(double v, double e)
        {
            const Two s = internal::two_sum(hi, v);
            hi = s.hi;
            lo += s.lo + e;
        }
        // The sum of both: exact in hi, the errors added.
        void add(const Sum& o)
        {
            const Two s = internal::two_sum(hi, o.hi);
            hi = s.hi;
            lo = s.lo + (lo + o.lo);
        }
    };

    // What the lanes of the unit loop sum, lane by lane.
    struct Lane_sums {
        double dx_hi[lanes], dx_lo[lanes], dy_hi[lanes], dy_lo[lanes];
        double xx_hi[lanes], xx_lo[lanes], xy_hi[lanes], xy_lo[lanes], yy_hi[lanes], yy_lo[lanes];
    };

    // The batch's sums, merged into the whole.
    void flush()
    {
        if (n == 0)
            return;
        Ranges r;
        double sx, sy;
        scan(r, sx, sy);
        if (!plain(r)) {
            // Values beyond the common range: point by point, with the scales.
            for (std::size_t i = 0; i < n; ++i)
                total.add(xs[i], ys[i], weighted ? ws[i] : 1);
        } else {
            Moments_2 b = weighted ? weighted_sums(r) : unit_sums(sx, sy);
            b.min_x = r.lo_x, b.max_x = r.hi_x, b.min_y = r.lo_y, b.max_y = r.hi_y;
            total.merge(b);
        }
        n = 0;
        weighted = false;
    }

    // Whether every value lies within the range where the products of the
    // offsets and their rounding errors are normal doubles (NaN does not),
    // and every weight is positive and not too large.
    bool plain(const Ranges& r) const
    {
        const double big = std::scalbn(1.0, 300);
        if (!(std::max({-r.lo_x, r.hi_x, -r.lo_y, r.hi_y}) < big))
            return false;
        if (weighted)
            for (std::size_t i = 0; i < n; ++i)
                if (!(ws[i] > 0 && ws[i] < big))
                    return false;
        // Offsets far below the values' own size may fall below the normal
        // doubles' squares: the step by step sums take them at their scale.
        const double small = std::scalbn(1.0, -300);
        const auto spread_ok = [small](double lo, double hi) { return lo == hi || hi - lo > small; };
        return spread_ok(r.lo_x, r.hi_x) && spread_ok(r.lo_y, r.hi_y);
    }

    template <class V>
    static inline __attribute__((always_inline)) void load(V& v, const double* p)
    {
        std::memcpy(&v, p, sizeof v);
    }
    template <class V>
    static inline __attribute__((always_inline)) void splat(V& v, double a)
    {
        for (std::size_t k = 0; k < sizeof(V) / sizeof(double); ++k)
            v[k] = a;
    }
    // The lanes added pairwise.
    static double lane_sum(const double* v)
    {
        return ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7]));
    }

    // The ranges of the batch, and the sums of its x and of its y (in
    // lanes, whose order of addition is of no matter: the sums give the
    // point the offsets are taken about). The ranges as std::min and
    // std::max give them point by point: a NaN first stays, one later is
    // passed over.
    template <class V>
    static inline __attribute__((always_inline)) void scan_loop(const double* xs, const double* ys, std::size_t n,
                                                                Ranges& r, double& sx, double& sy)
    {
        constexpr std::size_t width = sizeof(V) / sizeof(double), groups = lanes / width;
        V lo_x[groups], hi_x[groups], lo_y[groups], hi_y[groups], sum_x[groups], sum_y[groups];
        for (std::size_t g = 0; g < groups; ++g) {
            splat(lo_x[g], xs[0]);
            splat(lo_y[g], ys[0]);
            hi_x[g] = lo_x[g], hi_y[g] = lo_y[g];
            splat(sum_x[g], 0);
            splat(sum_y[g], 0);
        }
        std::size_t i = 0;
        for (; i + lanes <= n; i += lanes) {
#pragma GCC unroll 4
            for (std::size_t g = 0; g < groups; ++g) {
                V x, y;
                load(x, xs + i + g * width);
                load(y, ys + i + g * width);
                lo_x[g] = x < lo_x[g] ? x : lo_x[g];
                hi_x[g] = hi_x[g] < x ? x : hi_x[g];
                lo_y[g] = y < lo_y[g] ? y : lo_y[g];
                hi_y[g] = hi_y[g] < y ? y : hi_y[g];
                sum_x[g] += x;
                sum_y[g] += y;
            }
        }
        double l[4][lanes], t[2][lanes];
        for (std::size_t g = 0; g < groups; ++g) {
            std::memcpy(l[0] + g * width, &lo_x[g], sizeof(V));
            std::memcpy(l[1] + g * width, &hi_x[g], sizeof(V));
            std::memcpy(l[2] + g * width, &lo_y[g], sizeof(V));
            std::memcpy(l[3] + g * width, &hi_y[g], sizeof(V));
            std::memcpy(t[0] + g * width, &sum_x[g], sizeof(V));
            std::memcpy(t[1] + g * width, &sum_y[g], sizeof(V));
        }
        r = {l[0][0], l[1][0], l[2][0], l[3][0]};
        for (std::size_t j = 1; j < lanes; ++j) {
            r.lo_x = std::min(r.lo_x, l[0][j]), r.hi_x = std::max(r.hi_x, l[1][j]);
            r.lo_y = std::min(r.lo_y, l[2][j]), r.hi_y = std::max(r.hi_y, l[3][j]);
        }
        sx = lane_sum(t[0]);
        sy = lane_sum(t[1]);
        for (; i < n; ++i) {
            r.lo_x = std::min(r.lo_x, xs[i]), r.hi_x = std::max(r.hi_x, xs[i]);
            r.lo_y = std::min(r.lo_y, ys[i]), r.hi_y = std::max(r.hi_y, ys[i]);
            sx += xs[i];
            sy += ys[i];
        }
    }

    static void scan_plain(const double* xs, const double* ys, std::size_t n, Ranges& r, double& sx, double& sy)
    {
        scan_loop<Lanes2>(xs, ys, n, r, sx, sy);
    }

    // What one vector of lanes of the unit loop sums.
    template <class V>
    struct Lane_group {
        V sx_hi, sx_lo, sy_hi, sy_lo, xx_hi, xx_lo, xy_hi, xy_lo, yy_hi, yy_lo;
    };

    // The offsets' sums of the batch about (cx, cy), point i in lane i mod
    // 8, with product giving a product exactly as value and error. The
    // batch is padded to whole lanes with (cx, cy), whose offsets, products
    // and their errors are exactly 0.
    template <class V, class Product>
    static inline __attribute__((always_inline)) void unit_loop(const double* xs, const double* ys, std::size_t n,
                                                                double cx, double cy, Product product, Lane_sums& out)
    {
        constexpr std::size_t width = sizeof(V) / sizeof(double), groups = lanes / width;
        V mcx, mcy, two;
        splat(mcx, -cx);
        splat(mcy, -cy);
        splat(two, 2);
        Lane_group<V> s[groups];
        for (Lane_group<V>& a : s)
            for (V* v :
                 {&a.sx_hi, &a.sx_lo, &a.sy_hi, &a.sy_lo, &a.xx_hi, &a.xx_lo, &a.xy_hi, &a.xy_lo, &a.yy_hi, &a.yy_lo})
                splat(*v, 0);
        // Knuth's two-sum, a + b = s + e exactly.
        const auto two_sum = [](const V& a, const V& b, V& sum, V& e) {
            sum = a + b;
            const V bb = sum - a;
            e = (a - (sum - bb)) + (b - bb);
        };
        // Sum::add, lane by lane.
        const auto add = [&two_sum](V& hi, V& lo, const V& v, const V& e) {
            V sum, sum_lo;
            two_sum(hi, v, sum, sum_lo);
            hi = sum;
            lo += sum_lo + e;
        };
        for (std::size_t i = 0; i < n; i += lanes) {
#pragma GCC unroll 4
            for (std::size_t g = 0; g < groups; ++g) {
                Lane_group<V>& a = s[g];
                V x, y;
                load(x, xs + i + g * width);
                load(y, ys + i + g * width);
                // The offsets exactly, as value and error.
                V dx, dx_lo, dy, dy_lo;
                two_sum(x, mcx, dx, dx_lo);
                two_sum(y, mcy, dy, dy_lo);
                add(a.sx_hi, a.sx_lo, dx, dx_lo);
                add(a.sy_hi, a.sy_lo, dy, dy_lo);
                V pxx, exx, pxy, exy, pyy, eyy;
                product(dx, dx, pxx, exx);
                product(dx, dy, pxy, exy);
                product(dy, dy, pyy, eyy);
                add(a.xx_hi, a.xx_lo, pxx, exx + two * dx * dx_lo);
                add(a.xy_hi, a.xy_lo, pxy, exy + (dx * dy_lo + dx_lo * dy));
                add(a.yy_hi, a.yy_lo, pyy, eyy + two * dy * dy_lo);
            }
        }
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t at = g * width;
            const Lane_group<V>& a = s[g];
            std::memcpy(out.dx_hi + at, &a.sx_hi, sizeof(V));
            std::memcpy(out.dx_lo + at, &a.sx_lo, sizeof(V));
            std::memcpy(out.dy_hi + at, &a.sy_hi, sizeof(V));
            std::memcpy(out.dy_lo + at, &a.sy_lo, sizeof(V));
            std::memcpy(out.xx_hi + at, &a.xx_hi, sizeof(V));
            std::memcpy(out.xx_lo + at, &a.xx_lo, sizeof(V));
            std::memcpy(out.xy_hi + at, &a.xy_hi, sizeof(V));
            std::memcpy(out.xy_lo + at, &a.xy_lo, sizeof(V));
            std::memcpy(out.yy_hi + at, &a.yy_hi, sizeof(V));
            std::memcpy(out.yy_lo + at, &a.yy_lo, sizeof(V));
        }
    }

    // Dekker's product, lane by lane: exact for the offsets that plain()
    // lets through.
    static void unit_loop_plain(const double* xs, const double* ys, std::size_t n, double cx, double cy, Lane_sums& out)
    {
        const auto product = [](const Lanes2& a, const Lanes2& b, Lanes2& p, Lanes2& e) {
            Lanes2 split;
            splat(split, 134217729.0); // 2^27 + 1
            const Lanes2 ca = split * a, cb = split * b;
            const Lanes2 ah = ca - (ca - a), al = a - ah;
            const Lanes2 bh = cb - (cb - b), bl = b - bh;
            p = a * b;
            e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
        };
        unit_loop<Lanes2>(xs, ys, n, cx, cy, product, out);
    }

#ifdef VELK_MOMENTS_MACHINE_FMA
    // The same loops on the machine's vectors of 4 or 8 doubles, with its
    // fused multiply-add giving each product's error: the same exact error
    // as Dekker's product, in two instructions instead of seventeen, so the
    // same sums to the bit. No other operation may be fused, or the sums
    // would round otherwise.
    __attribute__((target("avx,fma"), optimize("fp-contract=off"))) static void
    unit_loop_fma(const double* xs, const double* ys, std::size_t n, double cx, double cy, Lane_sums& out)
    {
        const auto product = [](const Lanes4& a, const Lanes4& b, Lanes4& p, Lanes4& e) {
            p = a * b;
            e = _mm256_fmadd_pd(a, b, -p);
        };
        unit_loop<Lanes4>(xs, ys, n, cx, cy, product, out);
    }

    __attribute__((target("avx512f"), optimize("fp-contract=off"))) static void
    unit_loop_wide(const double* xs, const double* ys, std::size_t n, double cx, double cy, Lane_sums& out)
    {
        const auto product = [](const Lanes8& a, const Lanes8& b, Lanes8& p, Lanes8& e) {
            p = a * b;
            e = _mm512_fmadd_pd(a, b, -p);
        };
        unit_loop<Lanes8>(xs, ys, n, cx, cy, product, out);
    }

    __attribute__((target("avx,fma"))) static void scan_fma(const double* xs, const double* ys, std::size_t n,
                                                            Ranges& r, double& sx, double& sy)
    {
        scan_loop<Lanes4>(xs, ys, n, r, sx, sy);
    }

    __attribute__((target("avx512f"))) static void scan_wide(const double* xs, const double* ys, std::size_t n,
                                                             Ranges& r, double& sx, double& sy)
    {
        scan_loop<Lanes8>(xs, ys, n, r, sx, sy);
    }
#endif

    // The instructions the sums use.
    static Instructions instructions()
    {
#ifdef VELK_MOMENTS_MACHINE_FMA
        static const Instructions machine = __builtin_cpu_supports("avx512f") ? Instructions::wide
                                            : __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma")
                                                ? Instructions::fma
                                                : Instructions::plain;
        return std::min(machine, most_instructions);
#else
        return Instructions::plain;
#endif
    }

    void scan(Ranges& r, double& sx, double& sy) const
    {
        switch (instructions()) {
#ifdef VELK_MOMENTS_MACHINE_FMA
        case Instructions::wide:
            scan_wide(xs, ys, n, r, sx, sy);
            break;
        case Instructions::fma:
            scan_fma(xs, ys, n, r, sx, sy);
            break;
#endif
        default:
            scan_plain(xs, ys, n, r, sx, sy);
        }
        // A range that ends at 0 may end at either of 0 and -0, the first
        // of them met: the lanes meet them in another order.
        if (r.lo_x == 0 || r.hi_x == 0 || r.lo_y == 0 || r.hi_y == 0) {
            r = {xs[0], xs[0], ys[0], ys[0]};
            for (std::size_t i = 1; i < n; ++i) {
                r.lo_x = std::min(r.lo_x, xs[i]), r.hi_x = std::max(r.hi_x, xs[i]);
                r.lo_y = std::min(r.lo_y, ys[i]), r.hi_y = std::max(r.hi_y, ys[i]);
            }
        }
    }

    Moments_2 unit_sums(double sx, double sy)
    {
        Moments_2 b;
        const double count = double(n);
        const double cx = sx / count, cy = sy / count;
        for (std::size_t i = n; i % lanes != 0; ++i)
            xs[i] = cx, ys[i] = cy;
        const std::size_t padded = (n + lanes - 1) / lanes * lanes;
        Lane_sums l;
        switch (instructions()) {
#ifdef VELK_MOMENTS_MACHINE_FMA
        case Instructions::wide:
            unit_loop_wide(xs, ys, padded, cx, cy, l);
            break;
        case Instructions::fma:
            unit_loop_fma(xs, ys, padded, cx, cy, l);
            break;
#endif
        default:
            unit_loop_plain(xs, ys, padded, cx, cy, l);
        }
        // The lanes merged pairwise.
        const auto merged = [](const double* hi, const double* lo) {
            Sum s[lanes];
            for (std::size_t j = 0; j < lanes; ++j)
                s[j] = Sum{hi[j], lo[j]};
            for (std::size_t step = 1; step < lanes; step *= 2)
                for (std::size_t j = 0; j + step < lanes; j += 2 * step)
                    s[j].add(s[j + step]);
            return s[0];
        };
        finish(b, count, cx, cy, merged(l.dx_hi, l.dx_lo), merged(l.dy_hi, l.dy_lo), merged(l.xx_hi, l.xx_lo),
               merged(l.xy_hi, l.xy_lo), merged(l.yy_hi, l.yy_lo));
        return b;
    }

    Moments_2 weighted_sums(const Ranges& r) const
    {
        Moments_2 b;
        double sw = 0, sx = 0, sy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sw += ws[i];
            sx += ws[i] * xs[i];
            sy += ws[i] * ys[i];
        }
        const double cx = std::clamp(sx / sw, r.lo_x, r.hi_x), cy = std::clamp(sy / sw, r.lo_y, r.hi_y);
        Sum dx_sum, dy_sum, xx, xy, yy;
        // w·p exactly (but for the rounding of the error terms), p = value + error.
        const auto weighted_term = [](Sum& s, double w, const Two& p) {
            const Two q = internal::two_product(w, p.hi);
            s.add(q.hi, q.lo + w * p.lo);
        };
        for (std::size_t i = 0; i < n; ++i) {
            const double w = ws[i];
            const Two dx = internal::two_sum(xs[i], -cx), dy = internal::two_sum(ys[i], -cy);
            weighted_term(dx_sum, w, dx);
            weighted_term(dy_sum, w, dy);
            const Two pxx = internal::two_product(dx.hi, dx.hi);
            const Two pxy = internal::two_product(dx.hi, dy.hi);
            const Two pyy = internal::two_product(dy.hi, dy.hi);
            weighted_term(xx, w, {pxx.hi, pxx.lo + 2 * dx.hi * dx.lo});
            weighted_term(xy, w, {pxy.hi, pxy.lo + (dx.hi * dy.lo + dx.lo * dy.hi)});
            weighted_term(yy, w, {pyy.hi, pyy.lo + 2 * dy.hi * dy.lo});
        }
        finish(b, sw, cx, cy, dx_sum, dy_sum, xx, xy, yy);
        return b;
    }

    // The batch's moments from the sums about (cx, cy): the mean moved by
    // the offsets' mean d, and n·d·dᵀ taken off the products (second order:
    // (cx, cy) is near the mean). The offsets are summed, and their mean
    // taken, in two doubles: a mean off by the rounding of a plain sum
    // would move the batch's sums, once merged with others, by that error
    // times the offset of the means, more than the spread across the line
    // of points within 1e-9 of it holds.
    void finish(Moments_2& b, double weight, double cx, double cy, const Sum& dx_sum, const Sum& dy_sum, const Sum& xx,
                const Sum& xy, const Sum& yy) const
    {
        b.rows = n;
        b.weight = weight;
        const Two sum_x = internal::renormalised(dx_sum.hi, dx_sum.lo);
        const Two sum_y = internal::renormalised(dy_sum.hi, dy_sum.lo);
        const auto offset_mean = [weight](const Two& sum) {
            const Two q = internal::quotient(sum.hi, weight);
            return internal::renormalised(q.hi, q.lo + sum.lo / weight);
        };
        const Two mx = offset_mean(sum_x), my = offset_mean(sum_y);
        const Two mean_x = Two{cx, 0} + mx, mean_y = Two{cy, 0} + my;
        b.mean_x = mean_x.hi, b.mean_x_low = mean_x.lo;
        b.mean_y = mean_y.hi, b.mean_y_low = mean_y.lo;
        const Two sxx = internal::renormalised(xx.hi, xx.lo) - Two{sum_x.hi * mx.hi, 0};
        const Two sxy = internal::renormalised(xy.hi, xy.lo) - Two{sum_x.hi * my.hi, 0};
        const Two syy = internal::renormalised(yy.hi, yy.lo) - Two{sum_y.hi * my.hi, 0};
        b.sxx = std::max(0.0, sxx.hi), b.sxx_low = sxx.hi > 0 ? sxx.lo : 0;
        b.sxy = sxy.hi, b.sxy_low = sxy.lo;
        b.syy = std::max(0.0, syy.hi), b.syy_low = syy.hi > 0 ? syy.lo : 0;
    }

    // Room for the padding of the last lanes.
    double xs[batch + lanes], ys[batch + lanes], ws[batch];
    std::size_t n = 0;
    bool weighted = false; // a weight other than 1 in this batch; ws holds the weights only then
    Moments_2 total;
};

} // namespace VELK

#undef VELK_MOMENTS_MACHINE_FMA
