// The robust orthogonal fit: least trimmed squares of the perpendicular
// distances (Rousseeuw 1984), searched as FAST-LTS does (Rousseeuw and Van
// Driessen 2006): lines through random pairs of points, each improved by
// concentration steps (fit the h points nearest the line, take the h
// nearest the new line, ...), the best few carried to convergence. The
// search runs on a seeded subsample of bounded size, the winner's last
// steps on all points; then the points within 2.5 robust standard
// deviations of the line are the inliers, and the line is their orthogonal
// fit.
#include "kernel/eigen_symmetric_2.h"
#include "kernel/fit_model_parts.h"
#include "kernel/normal_quantile.h"
#include "kernel/cartesian.h"
#include "kernel/vector_2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace VELK::internal {

namespace {

using K = Cartesian<double>;

// The points the candidates are searched on, and how many starts they get.
constexpr std::size_t subsample_size = 2000;
constexpr int starts = 500;
constexpr std::size_t kept_candidates = 10;
constexpr int steps_on_subsample = 50;
constexpr int steps_on_all = 8;

// splitmix64: the same numbers from the same seed on every machine and
// library (the standard distributions are not specified to the bit).
struct Random {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n), by the high bits of a 128-bit product.
    std::size_t below(std::size_t n) { return std::size_t((unsigned __int128)next() * n >> 64); }
};

// A line through (cx, cy) with unit normal (nx, ny).
struct Line {
    double cx = 0, cy = 0, nx = 0, ny = 1;
    double distance(double x, double y) const { return (x - cx) * nx + (y - cy) * ny; }
};

struct Candidate {
    double sum = INFINITY; // the sum of the h smallest squared distances
    Line line;
};

class Trimmed_search {
public:
    Trimmed_search(const double* x, const double* y) : xs(x), ys(y) {}

    // The orthogonal line of the points given: centred two-pass sums.
    bool fit(const std::vector<std::size_t>& set, std::size_t count, Line& line) const
    {
        double mx = 0, my = 0;
        for (std::size_t k = 0; k < count; ++k)
            mx += xs[set[k]], my += ys[set[k]];
        mx /= double(count), my /= double(count);
        double covariance[3] = {0, 0, 0};
        for (std::size_t k = 0; k < count; ++k) {
            const double dx = xs[set[k]] - mx, dy = ys[set[k]] - my;
            covariance[0] += dx * dx, covariance[1] += dx * dy, covariance[2] += dy * dy;
        }
        if (covariance[0] == 0 && covariance[2] == 0)
            return false;
        std::pair<Vector_2<K>, Vector_2<K>> vectors;
        std::pair<double, double> values(0.0, 0.0);
        eigen_symmetric_2(covariance, vectors, values);
        const double ux = vectors.first.x(), uy = vectors.first.y(), length = std::hypot(ux, uy);
        if (!(length > 0))
            return false;
        line = Line{mx, my, -uy / length, ux / length};
        return true;
    }

    // The h points of `set` nearest the line, first in `nearest` (ties by
    // index, so that the choice is the same with any sort), and their sum.
    double nearest(const Line& line, const std::vector<std::size_t>& set, std::size_t h, std::vector<std::size_t>& out)
    {
        keyed.resize(set.size());
        for (std::size_t k = 0; k < set.size(); ++k) {
            const double d = line.distance(xs[set[k]], ys[set[k]]);
            keyed[k] = {d * d, set[k]};
        }
        std::nth_element(keyed.begin(), keyed.begin() + std::ptrdiff_t(h - 1), keyed.end());
        out.resize(h);
        double sum = 0;
        for (std::size_t k = 0; k < h; ++k) {
            out[k] = keyed[k].second;
            sum += keyed[k].first;
        }
        return sum;
    }

    // Concentration steps from c over `set`, at most `most`, while the sum falls.
    Candidate concentrate(Candidate c, const std::vector<std::size_t>& set, std::size_t h, int most)
    {
        for (int step = 0; step < most; ++step) {
            Line next;
            if (!fit(subset, h, next))
                break;
            std::vector<std::size_t> chosen;
            const double sum = nearest(next, set, h, chosen);
            if (!(sum < c.sum)) {
                if (sum == c.sum)
                    c.line = next;
                break;
            }
            c = {sum, next};
            subset.swap(chosen);
        }
        return c;
    }

    std::vector<std::size_t> subset; // the h points of the current candidate

private:
    const double* xs;
    const double* ys;
    std::vector<std::pair<double, std::size_t>> keyed;
};

// The factor that makes the root mean square of the smallest share q of
// normal distances a standard deviation: E[t² | |t| <= z] = 1 − 2·z·φ(z)/q.
double consistency(double q)
{
    if (q >= 1)
        return 1;
    const double z = normal_quantile((1 + q) / 2);
    const double phi = std::exp(-z * z / 2) / std::sqrt(2 * 3.141592653589793);
    return 1 / std::sqrt(1 - 2 * z * phi / q);
}

Model_fit refused(std::string why)
{
    Model_fit f;
    f.model = Fit_model::robust;
    f.why = std::move(why);
    return f;
}

} // namespace

Model_fit robust_fit(const double* xs, const double* ys, const std::vector<std::size_t>& used,
                     const Model_options& options)
{
    const std::size_t n = used.size();
    if (n < 3)
        return refused("The robust fit needs at least three points.");
    const double share =
        std::clamp(std::isnan(options.outlier_fraction_max) ? 0.3 : options.outlier_fraction_max, 0.0, 0.5);
    const std::size_t h = std::min(n, std::max(n - std::size_t(std::floor(share * double(n))), (n + 3) / 2));

    Random random{options.seed};
    // The subsample: the first draws of a partial shuffle of the points.
    std::vector<std::size_t> sample = used;
    const std::size_t m = std::min(n, subsample_size);
    for (std::size_t k = 0; k < m && m < n; ++k)
        std::swap(sample[k], sample[k + random.below(n - k)]);
    sample.resize(m);
    const std::size_t h_sample = std::max<std::size_t>(2, (h * m + n - 1) / n);

    Trimmed_search search(xs, ys);
    std::vector<Candidate> best;
    for (int start = 0; start < starts; ++start) {
        const std::size_t i = sample[random.below(m)], j = sample[random.below(m)];
        const double dx = xs[j] - xs[i], dy = ys[j] - ys[i], length = std::hypot(dx, dy);
        if (!(length > 0))
            continue;
        Candidate c{INFINITY, Line{xs[i], ys[i], -dy / length, dx / length}};
        c.sum = search.nearest(c.line, sample, h_sample, search.subset);
        c = search.concentrate(c, sample, h_sample, 2);
        // The few best so far, by sum (ties: the earlier start first).
        const auto at = std::upper_bound(best.begin(), best.end(), c.sum,
                                         [](double sum, const Candidate& b) { return sum < b.sum; });
        best.insert(at, c);
        if (best.size() > kept_candidates)
            best.pop_back();
    }
    if (best.empty())
        return refused("All points lie at one place, which fixes no line.");

    Candidate winner;
    for (const Candidate& start : best) {
        Candidate c = start;
        c.sum = search.nearest(c.line, sample, h_sample, search.subset);
        c = search.concentrate(c, sample, h_sample, steps_on_subsample);
        if (c.sum < winner.sum)
            winner = c;
    }
    // On all points.
    winner.sum = search.nearest(winner.line, used, h, search.subset);
    winner = search.concentrate(winner, used, h, steps_on_all);

    // The inliers: within 2.5 robust standard deviations of the line (or,
    // when h points lie on it exactly, within rounding of it).
    const double q = double(h) / double(n);
    const double sd = std::sqrt(winner.sum / double(h)) * consistency(q);
    double spread = 0;
    for (std::size_t k = 0; k < h; ++k) {
        const double dx = xs[search.subset[k]] - winner.line.cx, dy = ys[search.subset[k]] - winner.line.cy;
        spread = std::max(spread, std::hypot(dx, dy));
    }
    const double cutoff = std::max(2.5 * sd, 1e-12 * spread);
    std::vector<std::size_t> inliers, outliers;
    for (std::size_t i : used)
        (std::abs(winner.line.distance(xs[i], ys[i])) <= cutoff ? inliers : outliers).push_back(i);

    Model_fit f = orthogonal_of_xy(xs, ys, inliers);
    f.model = Fit_model::robust;
    if (!f.ok)
        return f;
    f.n_used = inliers.size();
    f.outliers = std::move(outliers);
    return f;
}

} // namespace VELK::internal
