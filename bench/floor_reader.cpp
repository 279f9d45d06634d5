// The floor for reading big point files: the least a reader of "x,y" lines
// must do, done on every core. Each thread takes the next block of 1 MiB of
// the file, reads it with pread(2) (and on to the end of the line that
// crosses its end), parses the lines that begin in it with std::from_chars
// into sums of its own, and the sums are added up at the end. No checks
// beyond what parsing needs (a line that is not two numbers is counted as
// bad), no header, quotes, comments, line numbers or order: a floor, not
// a reader.
//
//     floor_reader FILE
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t block = std::size_t(1) << 20;

struct Sums {
    double n = 0, x = 0, y = 0, xx = 0, xy = 0, yy = 0;
    std::size_t bad = 0;
    void add(const Sums& o)
    {
        n += o.n, x += o.x, y += o.y, xx += o.xx, xy += o.xy, yy += o.yy;
        bad += o.bad;
    }
};

void parse(const char* p, const char* e, Sums& s)
{
    while (p < e) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', std::size_t(e - p)));
        if (!eol)
            eol = e;
        double x = 0, y = 0;
        const auto rx = std::from_chars(p, eol, x);
        if (rx.ec == std::errc() && rx.ptr < eol && *rx.ptr == ',') {
            const auto ry = std::from_chars(rx.ptr + 1, eol, y);
            if (ry.ec == std::errc() && (ry.ptr == eol || (*ry.ptr == '\r' && ry.ptr + 1 == eol))) {
                s.n += 1;
                s.x += x;
                s.y += y;
                s.xx += x * x;
                s.xy += x * y;
                s.yy += y * y;
                p = eol + 1;
                continue;
            }
        }
        ++s.bad;
        p = eol + 1;
    }
}

// Reads up to n bytes at offset into buffer from into on; returns the end.
std::size_t read_at(int fd, std::vector<char>& buffer, std::size_t into, std::uint64_t offset, std::size_t n)
{
    if (buffer.size() < into + n)
        buffer.resize(into + n);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t k = ::pread(fd, buffer.data() + into + got, n - got, off_t(offset + got));
        if (k <= 0)
            break;
        got += std::size_t(k);
    }
    return into + got;
}

// The lines that begin in block k.
void read_block(int fd, std::uint64_t size, std::uint64_t k, std::vector<char>& buffer, Sums& sums)
{
    const std::uint64_t from = k * block, to = std::min<std::uint64_t>(size, from + block);
    const std::uint64_t at = from == 0 ? 0 : from - 1;
    std::size_t n = read_at(fd, buffer, 0, at, std::size_t(to - at));
    std::size_t start = 0;
    if (from != 0) {
        const void* eol = std::memchr(buffer.data(), '\n', n);
        start = eol ? std::size_t(static_cast<const char*>(eol) - buffer.data()) + 1 : n;
    }
    std::size_t end = n;
    if (start < n && to < size && buffer[n - 1] != '\n')
        for (std::size_t searched = n;;) {
            const std::size_t before = n;
            n = read_at(fd, buffer, n, at + n, 4096);
            const void* eol = std::memchr(buffer.data() + searched, '\n', n - searched);
            if (eol || n == before) {
                end = eol ? std::size_t(static_cast<const char*>(eol) - buffer.data()) + 1 : n;
                break;
            }
            searched = n;
        }
    if (start < end)
        parse(buffer.data() + start, buffer.data() + end, sums);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor_reader FILE\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const std::uint64_t size = std::uint64_t(st.st_size);
    const std::uint64_t blocks = (size + block - 1) / block;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Sums> sums(threads);
    std::atomic<std::uint64_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::vector<char> buffer;
            buffer.reserve(block + 4096);
            for (std::uint64_t k; (k = next++) < blocks;)
                read_block(fd, size, k, buffer, sums[t]);
        });
    for (std::thread& w : workers)
        w.join();
    ::close(fd);

    Sums all;
    for (const Sums& s : sums)
        all.add(s);
    const double mx = all.x / all.n, my = all.y / all.n;
    std::printf("n %.0f bad %zu mean %.17g %.17g var %.17g %.17g %.17g\n", all.n, all.bad, mx, my,
                all.xx / all.n - mx * mx, all.xy / all.n - mx * my, all.yy / all.n - my * my);
    return 0;
}
