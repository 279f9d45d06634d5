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

// The bytes of a file descriptor at positions from base on, read by any
// thread; a failure ends the text there and is kept.
VELK::Positioned_source file_positions(int fd, std::uint64_t base, std::atomic<int>& failure)
{
    return [fd, base, &failure](char* buffer, std::size_t size, std::uint64_t offset) -> std::size_t {
        for (;;) {
            const ssize_t n = ::pread(fd, buffer, size, off_t(base + offset));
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

// Reads the regular file open at fd, as it was when opened, from start on:
// the threads read their parts themselves, at the parts' positions. False
// with error ("NAME: cause") when a read fails or the file changed while
// it was read.
bool read_at_positions(int fd, const struct stat& opened, std::uint64_t start, const QString& name,
                       const VELK::Point_file_options& options, const VELK::Parallel_sink& sink,
                       const VELK::Parallel_read_options& how, VELK::Point_file_result& result, QString& error)
{
    std::atomic<int> failure{0};
    result = VELK::read_in_parallel(file_positions(fd, start, failure), std::uint64_t(opened.st_size) - start, options,
                                    sink, how);
    const bool same = file_unchanged(fd, opened);
    if (failure != 0) {
        error = QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(std::strerror(failure.load())));
        return false;
    }
    if (!same) {
        error = QStringLiteral("%1: changed while it was read; read it again when it is written").arg(name);
        result = {};
        return false;
    }
    return true;
}

} // namespace

bool regular_file_beyond(std::FILE* stream, std::uint64_t bytes)
{
    struct stat st;
    const int fd = ::fileno(stream);
    const off_t at = ::ftello(stream);
    return fd >= 0 && at >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > at
           && std::uint64_t(st.st_size - at) > bytes;
}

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
    struct stat opened;
    const int stream_fd = from_stream ? ::fileno(stream) : -1;
    const off_t stream_at = from_stream ? ::ftello(stream) : -1;
    if (from_stream && stream_fd >= 0 && stream_at >= 0 && ::fstat(stream_fd, &opened) == 0 && S_ISREG(opened.st_mode)
        && opened.st_size >= stream_at) {
        // Standard input that is a regular file is read as a file is, from
        // where it stands: on every core, and refused when it changes while
        // it is read. Then it stands at its end, as if read through.
        if (!read_at_positions(stream_fd, opened, std::uint64_t(stream_at), QStringLiteral("standard input"), options,
                               sink, how, result, error))
            return false;
        ::fseeko(stream, 0, SEEK_END);
    } else if (from_stream) {
        bool failed = false;
        result = VELK::read_in_parallel(stream_blocks(stream, failed), options, sink, how);
        if (failed) {
            error = QStringLiteral("standard input: read error");
            return false;
        }
    } else {
        const int fd = open_regular_file(path, opened, error);
        if (fd < 0)
            return false;
        bool read = false;
        try {
            read = read_at_positions(fd, opened, 0, path, options, sink, how, result, error);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        if (!read)
            return false;
    }
    result.points = {};
    moments = result.ok() ? whole : VELK::Moments_2{};
    return true;
}
