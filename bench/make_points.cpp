// Writes a point file of N rows for the benchmarks of big files: a header
// "x,y", then "x,y" per row in %.17g form (about 40 bytes a row), points
// scattered about a line, the same for the same seed. Never committed: the
// files it makes are for the machine that measures.
//
//     make_points N [FILE] [SEED]      (FILE "-" or none: standard output)
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: make_points N [FILE] [SEED]\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long long n = std::strtoull(argv[1], &end, 10);
    if (!end || *end != '\0') {
        std::fprintf(stderr, "make_points: not a count: %s\n", argv[1]);
        return 2;
    }
    const bool to_stdout = argc < 3 || std::strcmp(argv[2], "-") == 0;
    std::FILE* out = to_stdout ? stdout : std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    const unsigned long long seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal;
    std::vector<char> buffer;
    buffer.reserve(std::size_t(1) << 20);
    const char header[] = "x,y\n";
    buffer.insert(buffer.end(), header, header + 4);
    char row[64];
    for (unsigned long long i = 0; i < n; ++i) {
        const double u = 100 * normal(rng), v = 3 * normal(rng);
        const double x = 1000 + 0.8 * u - 0.6 * v, y = -500 + 0.6 * u + 0.8 * v;
        char* p = std::to_chars(row, row + 32, x, std::chars_format::general, 17).ptr;
        *p++ = ',';
        p = std::to_chars(p, p + 32, y, std::chars_format::general, 17).ptr;
        *p++ = '\n';
        buffer.insert(buffer.end(), row, p);
        if (buffer.size() > (std::size_t(1) << 20) - 64) {
            if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) {
                std::perror("make_points");
                return 1;
            }
            buffer.clear();
        }
    }
    if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size() || std::fflush(out) != 0) {
        std::perror("make_points");
        return 1;
    }
    if (!to_stdout && std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
