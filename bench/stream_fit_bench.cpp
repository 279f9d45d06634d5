// The streamed fit of a point file as a whole process, for timing it
// against the floor and `cat`: stream_moments on every core, then the
// fit's numbers from the sums, printed in one line.
//
//     stream_fit_bench FILE|- [BLOCK_BYTES [THREADS]]
#include "app/stream_fit.h"
#include "kernel/cartesian.h"
#include "kernel/fit_from_moments.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: stream_fit_bench FILE|- [BLOCK_BYTES [THREADS]]\n");
        return 2;
    }
    const std::size_t block = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::size_t(1) << 20;
    const unsigned threads = argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 0;
    VELK::Moments_2 m;
    VELK::Point_file_result result;
    QString error;
    if (!stream_moments(QString::fromLocal8Bit(argv[1]), stdin, {}, m, result, error, block, threads)) {
        std::fprintf(stderr, "stream_fit_bench: %s\n", qPrintable(error));
        return 1;
    }
    if (!result.ok()) {
        std::fprintf(stderr, "stream_fit_bench: %zu errors, the first on line %zu\n", result.error_count,
                     result.errors.empty() ? std::size_t(0) : result.errors.front().line);
        return 1;
    }
    const auto s = VELK::fit_statistics_from_moments<VELK::Cartesian<double>>(m);
    std::printf("n %zu centroid %.17g %.17g angle %.17g l1 %.17g l2 %.17g\n", s.n, s.centroid.x(), s.centroid.y(),
                s.angle_degrees, s.l1, s.l2);
    return 0;
}
