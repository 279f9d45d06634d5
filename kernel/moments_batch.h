#pragma once
// Moments_2 of many points, summed a batch at a time: the points of a batch
// are taken about the batch's own mean in two passes, their exact offsets'
// products summed in two doubles, and the batch's sums merged into the
// whole. The same sums as adding the points one at a time (Moments_2::add),
// to the precision of two doubles, at a fraction of the cost: a point no
// longer waits for the mean that the one before it moved.
#include "kernel/moments_2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace VELK {

class Moments_2_batch {
public:
    void add(double x, double y, double w = 1)
    {
        xs[n] = x;
        ys[n] = y;
        ws[n] = w;
        weighted = weighted || w != 1;
        if (++n == batch)
            flush();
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

private:
    using Two = internal::Two_doubles;
    static constexpr std::size_t batch = 512;

    // The batch's sums, merged into the whole.
    void flush()
    {
        if (n == 0)
            return;
        if (!plain()) {
            // Values beyond the common range: point by point, with the scales.
            for (std::size_t i = 0; i < n; ++i)
                total.add(xs[i], ys[i], ws[i]);
        } else {
            total.merge(weighted ? weighted_sums() : unit_sums());
        }
        n = 0;
        weighted = false;
    }

    // Whether every value lies within the range where the products of the
    // offsets and their rounding errors are normal doubles, and every weight
    // is 1 or positive and not too large.
    bool plain() const
    {
        const double big = std::scalbn(1.0, 300);
        double largest = 0;
        for (std::size_t i = 0; i < n; ++i)
            largest = std::max({largest, std::abs(xs[i]), std::abs(ys[i])});
        if (!(largest < big))
            return false;
        if (weighted)
            for (std::size_t i = 0; i < n; ++i)
                if (!(ws[i] > 0 && ws[i] < big))
                    return false;
        // Offsets far below the values' own size may fall below the normal
        // doubles' squares: the step by step sums take them at their scale.
        double lo_x = xs[0], hi_x = xs[0], lo_y = ys[0], hi_y = ys[0];
        for (std::size_t i = 1; i < n; ++i) {
            lo_x = std::min(lo_x, xs[i]), hi_x = std::max(hi_x, xs[i]);
            lo_y = std::min(lo_y, ys[i]), hi_y = std::max(hi_y, ys[i]);
        }
        const double small = std::scalbn(1.0, -300);
        const auto spread_ok = [small](double lo, double hi) { return lo == hi || hi - lo > small; };
        return spread_ok(lo_x, hi_x) && spread_ok(lo_y, hi_y);
    }

    // A running sum in two doubles of terms given as value and error.
    struct Sum {
        double hi = 0, lo = 0;
        void add(double v, double e)
        {
            const Two s = internal::two_sum(hi, v);
            hi = s.hi;
            lo += s.lo + e;
        }
    };

    Moments_2 unit_sums() const
    {
        Moments_2 b;
        double sx = 0, sy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sx += xs[i];
            sy += ys[i];
        }
        const double count = double(n);
        const double cx = sx / count, cy = sy / count;
        double dx_sum = 0, dy_sum = 0;
        Sum xx, xy, yy;
        for (std::size_t i = 0; i < n; ++i) {
            // The offsets exactly, as value and error.
            const Two dx = internal::two_sum(xs[i], -cx), dy = internal::two_sum(ys[i], -cy);
            dx_sum += dx.hi + dx.lo;
            dy_sum += dy.hi + dy.lo;
            const Two pxx = internal::two_product(dx.hi, dx.hi);
            const Two pxy = internal::two_product(dx.hi, dy.hi);
            const Two pyy = internal::two_product(dy.hi, dy.hi);
            xx.add(pxx.hi, pxx.lo + 2 * dx.hi * dx.lo);
            xy.add(pxy.hi, pxy.lo + (dx.hi * dy.lo + dx.lo * dy.hi));
            yy.add(pyy.hi, pyy.lo + 2 * dy.hi * dy.lo);
        }
        finish(b, count, cx, cy, dx_sum, dy_sum, xx, xy, yy);
        return b;
    }

    Moments_2 weighted_sums() const
    {
        Moments_2 b;
        double sw = 0, sx = 0, sy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sw += ws[i];
            sx += ws[i] * xs[i];
            sy += ws[i] * ys[i];
        }
        const double cx = std::clamp(sx / sw, *std::min_element(xs, xs + n), *std::max_element(xs, xs + n));
        const double cy = std::clamp(sy / sw, *std::min_element(ys, ys + n), *std::max_element(ys, ys + n));
        double dx_sum = 0, dy_sum = 0;
        Sum xx, xy, yy;
        // w·p exactly (but for the rounding of the error terms), p = value + error.
        const auto weighted_term = [](Sum& s, double w, const Two& p) {
            const Two q = internal::two_product(w, p.hi);
            s.add(q.hi, q.lo + w * p.lo);
        };
        for (std::size_t i = 0; i < n; ++i) {
            const double w = ws[i];
            const Two dx = internal::two_sum(xs[i], -cx), dy = internal::two_sum(ys[i], -cy);
            dx_sum += w * (dx.hi + dx.lo);
            dy_sum += w * (dy.hi + dy.lo);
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
    // (cx, cy) is near the mean).
    void finish(Moments_2& b, double weight, double cx, double cy, double dx_sum, double dy_sum, const Sum& xx,
                const Sum& xy, const Sum& yy) const
    {
        b.rows = n;
        b.weight = weight;
        const double mx = dx_sum / weight, my = dy_sum / weight;
        const Two mean_x = internal::two_sum(cx, mx), mean_y = internal::two_sum(cy, my);
        b.mean_x = mean_x.hi, b.mean_x_low = mean_x.lo;
        b.mean_y = mean_y.hi, b.mean_y_low = mean_y.lo;
        const Two sxx = internal::renormalised(xx.hi, xx.lo) - Two{dx_sum * mx, 0};
        const Two sxy = internal::renormalised(xy.hi, xy.lo) - Two{dx_sum * my, 0};
        const Two syy = internal::renormalised(yy.hi, yy.lo) - Two{dy_sum * my, 0};
        b.sxx = std::max(0.0, sxx.hi), b.sxx_low = sxx.hi > 0 ? sxx.lo : 0;
        b.sxy = sxy.hi, b.sxy_low = sxy.lo;
        b.syy = std::max(0.0, syy.hi), b.syy_low = syy.hi > 0 ? syy.lo : 0;
        b.min_x = *std::min_element(xs, xs + n), b.max_x = *std::max_element(xs, xs + n);
        b.min_y = *std::min_element(ys, ys + n), b.max_y = *std::max_element(ys, ys + n);
    }

    double xs[batch], ys[batch], ws[batch];
    std::size_t n = 0;
    bool weighted = false;
    Moments_2 total;
};

} // namespace VELK
