#include "app/stream_fit.h"
#include "app/point_file_io.h"

#include "kernel/moments_batch.h"
#include "pointfile/parallel_read.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes of a file descriptor at positions, read by any thread; a
// failure ends the text there and is kept.
VELK::Positioned_source file_positions(int fd, std::atomic<int>& failure)
{
    return [fd, &failure](char* buffer, std::size_t size, std::uint64_t offset) -> std::size_t {
        for (;;) {
            const ssize_t n = ::pread(fd, buffer, size, off_t(offset));
            if (n >= 0)
                return std::size_t(n);
            if (errno != EINTR) {
                failure = errno;
                return 0;
            }
        }
    };
}

// The bytes of a stream; a failure ends the text and is kept.
VELK::Block_source stream_blocks(std::FILE* stream, bool& failed)
{
    return [stream, &failed](char* buffer, std::size_t size) -> std::size_t {
        const std::size_t n = std::fread(buffer, 1, size, stream);
        if (n == 0 && std::ferror(stream))
            failed = true;
        return n;
    };
}

} // namespace

bool stream_moments(const QString& path, std::FILE* stream, const VELK::Point_file_options& options,
                    VELK::Moments_2& moments, VELK::Point_file_result& result, QString& error)
{
    return stream_moments(path, stream, options, moments, result, error, std::size_t(1) << 20, 0);
}

bool stream_moments(const QString& path, std::FILE* stream, const VELK::Point_file_options& options,
                    VELK::Moments_2& moments, VELK::Point_file_result& result, QString& error, std::size_t block_size,
                    unsigned threads, const std::function<void()>& after_first_part)
{
    VELK::Parallel_read_options how;
    how.block_size = block_size;
    how.threads = threads;
    // Each part's sums, merged into the whole in the text's order: the
    // same sums whichever thread finished first.
    std::vector<VELK::Moments_2_batch> parts(VELK::parallel_slots(how));
    VELK::Moments_2 whole;
    VELK::Parallel_sink sink;
    sink.row = [&parts](std::size_t slot, const VELK::Point_row& row, std::size_t) {
        if (!row.excluded)
            parts[slot].add(row.x, row.y, row.weight);
    };
    // The rows of a file of x and y alone, a run at a time.
    sink.points = [&parts](std::size_t slot, const double* x, const double* y, std::size_t n) {
        parts[slot].add_points(x, y, n);
    };
    bool first_part = true;
    sink.merge = [&](std::size_t slot, std::size_t, std::size_t, const VELK::Point_file_result&) {
        whole.merge(parts[slot].sums());
        parts[slot].clear();
        if (first_part && after_first_part)
            after_first_part();
        first_part = false;
    };

    const bool from_stream = path == QLatin1String("-");
    if (from_stream) {
        bool failed = false;
        result = VELK::read_in_parallel(stream_blocks(stream, failed), options, sink, how);
        if (failed) {
            error = QStringLiteral("standard input: read error");
            return false;
        }
    } else {
        struct stat opened;
        const int fd = open_regular_file(path, opened, error);
        if (fd < 0)
            return false;
        // The threads read their parts themselves, at the parts' positions.
        std::atomic<int> failure{0};
        bool same = false;
        try {
            result =
                VELK::read_in_parallel(file_positions(fd, failure), std::uint64_t(opened.st_size), options, sink, how);
            same = file_unchanged(fd, opened);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        if (failure != 0) {
            error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(failure.load())));
            return false;
        }
        if (!same) {
            error = QStringLiteral("%1: changed while it was read; read it again when it is written").arg(path);
            result = {};
            return false;
        }
    }
    result.points = {};
    moments = result.ok() ? whole : VELK::Moments_2{};
    return true;
}
