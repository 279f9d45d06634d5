#include "app/point_file_io.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Whether this thread reads files ahead of the window (app/early_read.h):
// what fails there is read again by the window, whose messages the user
// reads, and the translations may not be installed yet, so its messages
// are never looked up.
thread_local bool reading_ahead = false;

// A message of this file in the user's language.
QString io_text(const char* text)
{
    return reading_ahead ? QString::fromUtf8(text) : QCoreApplication::translate("Point_file_io", text);
}

} // namespace

Reading_ahead::Reading_ahead() { reading_ahead = true; }

Reading_ahead::~Reading_ahead() { reading_ahead = false; }

int open_regular_file(const QString& path, struct stat& st, QString& error)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? io_text(QT_TRANSLATE_NOOP("Point_file_io", "%1: no such file")).arg(path)
                                : QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = io_text(QT_TRANSLATE_NOOP("Point_file_io", "%1: not a regular file")).arg(path);
        return -1;
    }
    return fd;
}

bool file_unchanged(int fd, const struct stat& st)
{
    struct stat now;
    return ::fstat(fd, &now) == 0 && now.st_size == st.st_size && now.st_mtim.tv_sec == st.st_mtim.tv_sec
           && now.st_mtim.tv_nsec == st.st_mtim.tv_nsec;
}

namespace {

// A regular file of at most max_point_file_bytes, opened as
// open_regular_file opens it: larger files are refused before they are read.
int open_point_file(const QString& path, struct stat& st, QString& error)
{
    const int fd = open_regular_file(path, st, error);
    if (fd < 0)
        return -1;
    if (st.st_size > max_point_file_bytes) {
        ::close(fd);
        error = io_text(QT_TRANSLATE_NOOP("Point_file_io", "%1: too large (%2 bytes; at most %3)"))
                    .arg(path)
                    .arg(qint64(st.st_size))
                    .arg(max_point_file_bytes);
        return -1;
    }
    return fd;
}

// Reads up to size bytes; -1 with errno on failure.
ssize_t read_some(int fd, char* to, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, to, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// A file as it stood when its form was seen: a file changed since has to
// be read again.
struct File_identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;

    explicit File_identity(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size),
          modified_ns(std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)
    {
    }
    bool operator==(const File_identity& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified_ns == o.modified_ns;
    }
};

struct Known_form {
    File_identity identity;
    VELK::Point_file_format format;
    std::size_t skipped = 0; // rows that did not read, passed over
};

// The forms known, under known_forms_lock: a file read ahead of the window
// is remembered on the thread that reads it.
std::mutex known_forms_lock;

std::map<QString, Known_form>& known_forms()
{
    static std::map<QString, Known_form> forms;
    return forms;
}

QString form_key(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

void remember_form(const QString& path, const struct stat& st, const VELK::Point_file_format& format,
                   std::size_t skipped = 0)
{
    const QString key = form_key(path);
    const std::lock_guard<std::mutex> lock(known_forms_lock);
    auto& forms = known_forms();
    forms.erase(key);
    forms.emplace(key, Known_form{File_identity(st), format, skipped});
}

// The form a file written in layout reads back as: its header read with
// one line of data after it.
VELK::Point_file_format format_of(const VELK::Point_file_layout& layout)
{
    VELK::Point_file_layout sample = layout;
    sample.byte_order_mark = false;
    const std::vector<VELK::Point_xy> one{{0, 0}};
    VELK::Point_file_format format =
        VELK::read_points(VELK::write_points(
                              one.begin(), one.end(), [](const VELK::Point_xy& p) { return p; }, sample))
            .format;
    format.decimal_comma = layout.decimal_comma;
    format.byte_order_mark = layout.byte_order_mark;
    return format;
}

// Follows the lines of a text read block after block, to name the place
// of a NUL byte in a block as the reader would.
class Nul_finder {
public:
    // False, with error naming name and the place, when block holds a NUL
    // byte; block follows the ones seen before.
    bool check(const char* block, std::size_t size, const QString& name, QString& error)
    {
        const char* nul = static_cast<const char*>(std::memchr(block, '\0', size));
        const char* end = nul ? nul : block + size;
        for (const char* p = block; (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))); ++p) {
            ++lines;
            line_start = seen + std::size_t(p - block) + 1;
        }
        if (nul) {
            error = QCoreApplication::translate("Point_file_io", "%1:%2:%3: NUL byte: not a text file: '\\x00'")
                        .arg(name)
                        .arg(lines + 1)
                        .arg(seen + std::size_t(nul - block) - line_start + 1);
            return false;
        }
        seen += size;
        return true;
    }

private:
    std::size_t seen = 0;       // bytes before this block
    std::size_t lines = 0;      // line ends before the current line
    std::size_t line_start = 0; // offset of the current line
};

} // namespace

bool read_file_bytes(const QString& path, QByteArray& bytes, QString& error)
{
    struct stat st;
    const int fd = open_point_file(path, st, error);
    if (fd < 0)
        return false;
    QByteArray data;
    data.reserve(qsizetype(st.st_size) + 1);
    // On the stack: a large block from the heap would first have the C
    // library gather the small chunks a freed point list left.
    std::array<char, point_file_block_bytes> block;
    Nul_finder nul;
    for (;;) {
        const ssize_t n = read_some(fd, block.data(), block.size());
        if (n < 0) {
            error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
        if (n == 0) {
            ::close(fd);
            bytes = std::move(data);
            return true;
        }
        // Not text: the rest is not read.
        if (!nul.check(block.data(), std::size_t(n), path, error))
            break;
        // In case the file grew.
        if (data.size() + n > max_point_file_bytes) {
            error = QCoreApplication::translate("Point_file_io", "%1: too large (more than %2 bytes)")
                        .arg(path)
                        .arg(max_point_file_bytes);
            break;
        }
        data.append(block.data(), qsizetype(n));
    }
    ::close(fd);
    QByteArray().swap(data);
    give_memory_back();
    return false;
}

bool read_stream_bytes(std::FILE* stream, QByteArray& bytes, QString& error)
{
    QByteArray data;
    char buffer[1 << 16];
    Nul_finder nul;
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, stream);
        if (n > 0) {
            // Not text: the rest is not read.
            if (!nul.check(buffer, n, QStringLiteral("<stdin>"), error)) {
                QByteArray().swap(data);
                give_memory_back();
                return false;
            }
            if (data.size() + qint64(n) > max_point_file_bytes) {
                error = QStringLiteral("standard input: too large (more than %1 bytes)").arg(max_point_file_bytes);
                return false;
            }
            data.append(buffer, qsizetype(n));
        }
        if (n < sizeof buffer) {
            if (std::ferror(stream)) {
                error = QStringLiteral("standard input: read error");
                return false;
            }
            break;
        }
    }
    bytes = std::move(data);
    return true;
}

bool read_point_rows(const QString& path, const VELK::Point_file_options& options, const VELK::Row_sink& sink,
                     VELK::Point_file_result& result, QString& error, const Point_file_read_progress& progress,
                     std::string* text, const std::function<void()>& on_failure)
{
    struct stat st;
    const int fd = open_point_file(path, st, error);
    if (fd < 0)
        return false;
    if (text) {
        text->clear();
        text->reserve(std::size_t(st.st_size));
    }
    VELK::Point_file_reader reader(sink, std::size_t(st.st_size), options);
    // On the stack: a large block from the heap would first have the C
    // library gather the small chunks a freed point list left.
    std::array<char, point_file_block_bytes> block;
    qint64 done = 0, lines = 0;
    bool cancelled = false, failed = false;
    // Nothing of a file with an error is kept: the memory goes at once.
    const auto drop = [&] {
        if (failed)
            return;
        failed = true;
        if (text)
            std::string().swap(*text);
        if (on_failure)
            on_failure();
        give_memory_back();
    };
    const auto fail = [&](const QString& why) {
        ::close(fd);
        error = QStringLiteral("%1: %2").arg(path, why);
        drop();
        return false;
    };
    for (;;) {
        const ssize_t n = read_some(fd, block.data(), block.size());
        if (n < 0)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0)
            break;
        done += n;
        if (done > max_point_file_bytes)
            return fail(QCoreApplication::translate("Point_file_io", "too large (more than %1 bytes)")
                            .arg(max_point_file_bytes));
        // The lines of the first block tell about how many the file holds.
        if (done == n)
            lines = std::count(block.data(), block.data() + n, '\n');
        // Before the block is read: the rows it gives lie in the text.
        if (text && !failed)
            text->append(block.data(), std::size_t(n));
        const bool more = reader.feed(std::string_view(block.data(), std::size_t(n)));
        if (reader.failed())
            drop();
        if (!more)
            break;
        const qint64 total = std::max<qint64>(st.st_size, done);
        const qint64 first = std::min<qint64>(total, point_file_block_bytes);
        if (progress
            && !progress(done, total, qint64(double(lines) * double(total) / double(std::max<qint64>(first, 1))))) {
            cancelled = true;
            break;
        }
    }
    ::close(fd);
    result = reader.finish();
    if (cancelled)
        result.cancelled = true;
    if (!result.ok()) {
        drop();
        return true;
    }
    remember_form(path, st, result.format, result.skipped);
    return true;
}

namespace {

// Closes a file descriptor whatever the way out.
struct Fd_closer {
    int fd;
    ~Fd_closer() { ::close(fd); }
};

// Reads up to size bytes at offset, fewer only at the end; -1 with errno
// on failure.
ssize_t read_at(int fd, char* to, std::size_t size, std::uint64_t offset)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, to + got, size - got, off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return ssize_t(got);
}

unsigned point_file_threads(const Point_file_parts& parts)
{
    return parts.threads != 0 ? parts.threads : std::max(1u, std::thread::hardware_concurrency());
}

// The parallel read's options for a file of size bytes: no more threads
// than parts (a small file starts no threads it has no work for), and a
// number of slots that does not depend on the size.
VELK::Parallel_read_options parts_how(std::uint64_t size, const Point_file_parts& parts)
{
    VELK::Parallel_read_options how;
    how.block_size = std::max<std::size_t>(1, parts.block_size);
    how.in_flight = point_file_slots(parts);
    how.threads = unsigned(std::min<std::uint64_t>(point_file_threads(parts), size / how.block_size + 1));
    how.total = std::size_t(size);
    return how;
}

} // namespace

std::size_t point_file_slots(const Point_file_parts& parts) { return 8 * std::size_t(point_file_threads(parts)); }

bool read_point_parts(const QString& path, const VELK::Point_file_options& options, const VELK::Parallel_sink& sink,
                      VELK::Point_file_result& result, QString& error, const Point_file_read_progress& progress,
                      std::string* text, const Point_file_parts& parts)
{
    const auto changed_while_read = [] {
        return io_text(
            QT_TRANSLATE_NOOP("Point_file_io", "changed while it was read; read it again when it is written"));
    };
    struct stat st;
    const int fd = open_point_file(path, st, error);
    if (fd < 0)
        return false;
    const Fd_closer closer{fd};
    const std::uint64_t size = std::uint64_t(st.st_size);
    const auto fail = [&](const QString& why) {
        error = QStringLiteral("%1: %2").arg(path, why);
        if (text)
            std::string().swap(*text);
        give_memory_back();
        return false;
    };
    // The lines of the first block tell about how many the file holds.
    qint64 lines = 0;
    {
        std::array<char, point_file_block_bytes> block;
        const ssize_t n = read_at(fd, block.data(), block.size(), 0);
        if (n < 0)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        lines = qint64(std::count(block.data(), block.data() + n, '\n'));
        if (n > 0)
            lines = qint64(double(lines) * double(size) / double(n));
    }
    VELK::Parallel_read_options how = parts_how(size, parts);
    how.progress = [&](std::size_t done, std::size_t total) {
        return !progress || progress(qint64(done), qint64(std::max(total, done)), lines);
    };
    if (text) {
        // The text whole first, each row's line a view of it; a block with
        // a NUL byte ends it, as the reader refuses the text there.
        text->clear();
        text->reserve(std::size_t(size));
        std::array<char, point_file_block_bytes> block;
        for (;;) {
            const ssize_t n = read_some(fd, block.data(), block.size());
            if (n < 0)
                return fail(QString::fromLocal8Bit(std::strerror(errno)));
            if (n == 0)
                break;
            if (qint64(text->size()) + n > max_point_file_bytes)
                return fail(io_text(QT_TRANSLATE_NOOP("Point_file_io", "too large (more than %1 bytes)"))
                                .arg(max_point_file_bytes));
            text->append(block.data(), std::size_t(n));
            if (std::memchr(block.data(), '\0', std::size_t(n)))
                break;
        }
        if (!file_unchanged(fd, st))
            return fail(changed_while_read());
        how.total = text->size();
        result = VELK::read_in_parallel(std::string_view(*text), options, sink, how);
    } else {
        // The threads read their parts at their positions: the text is
        // never held.
        std::atomic<int> failure{0};
        const VELK::Positioned_source source = [fd, &failure](char* buffer, std::size_t n,
                                                              std::uint64_t offset) -> std::size_t {
            const ssize_t got = read_at(fd, buffer, n, offset);
            if (got >= 0)
                return std::size_t(got);
            failure = errno;
            return 0;
        };
        result = VELK::read_in_parallel(source, size, options, sink, how);
        if (failure != 0)
            return fail(QString::fromLocal8Bit(std::strerror(failure.load())));
        if (!file_unchanged(fd, st)) {
            result = {};
            return fail(changed_while_read());
        }
    }
    result.points = {};
    if (!result.ok()) {
        if (text)
            std::string().swap(*text);
        give_memory_back();
        return true;
    }
    remember_form(path, st, result.format, result.skipped);
    return true;
}

bool read_point_file(const QString& path, Point_list& points, VELK::Point_file_result& result, QString& error,
                     const Point_file_read_progress& progress)
{
    Point_list read;
    bool kept = true; // whether read still holds every point so far
    const bool done = read_point_rows(
        path, {},
        [&read, &kept](const VELK::Point_row& row) {
            if (kept)
                read.emplace_back(row.x, row.y);
        },
        result, error, progress, nullptr,
        [&] {
            kept = false;
            Point_list().swap(read);
        });
    if (done && result.ok())
        points.splice(points.end(), read);
    return done;
}

bool read_file_head(const QString& path, std::string& head, QString& error)
{
    struct stat st;
    const int fd = open_point_file(path, st, error);
    if (fd < 0)
        return false;
    head.assign(point_file_head_bytes, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = read_some(fd, head.data() + got, head.size() - got);
        if (n < 0) {
            error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    head.resize(got);
    head.resize(whole_lines(head, got == point_file_head_bytes));
    return true;
}

std::size_t whole_lines(std::string_view text, bool more)
{
    if (!more)
        return text.size();
    const std::size_t last = text.rfind('\n');
    return last == std::string_view::npos ? text.size() : last + 1;
}

void give_memory_back()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

bool point_file_format(const QString& path, VELK::Point_file_format& format)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    {
        const QString key = form_key(path);
        const std::lock_guard<std::mutex> lock(known_forms_lock);
        const auto known = known_forms().find(key);
        if (known != known_forms().end() && known->second.identity == File_identity(st)) {
            format = known->second.format;
            return true;
        }
    }
    // Changed since, or never read: read it now, keeping no points.
    VELK::Point_file_result result;
    QString error;
    VELK::Point_file_reader reader([](double, double) {}, std::size_t(st.st_size));
    const int fd = open_point_file(path, st, error);
    if (fd < 0)
        return false;
    // On the stack: a large block from the heap would first have the C
    // library gather the small chunks a freed point list left.
    std::array<char, point_file_block_bytes> block;
    for (;;) {
        const ssize_t n = read_some(fd, block.data(), block.size());
        if (n <= 0) {
            ::close(fd);
            if (n < 0)
                return false;
            break;
        }
        if (!reader.feed(std::string_view(block.data(), std::size_t(n)))) {
            ::close(fd);
            return false;
        }
    }
    result = reader.finish();
    if (!result.ok())
        return false;
    remember_form(path, st, result.format);
    format = result.format;
    return true;
}

std::size_t skipped_rows(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    const QString key = form_key(path);
    const std::lock_guard<std::mutex> lock(known_forms_lock);
    const auto known = known_forms().find(key);
    return known != known_forms().end() && known->second.identity == File_identity(st) ? known->second.skipped : 0;
}

void remember_written_form(const QString& path)
{
    std::string head;
    QString error;
    struct stat st;
    if (!read_file_head(path, head, error) || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    remember_form(path, st, VELK::read_rows(head, {}).format);
}

VELK::Point_file_result parse_points(const QByteArray& bytes, Point_list& points,
                                     const VELK::Point_file_progress& progress)
{
    Point_list read;
    const VELK::Point_file_result result = VELK::read_rows(
        std::string_view(bytes.constData(), std::size_t(bytes.size())),
        [&read](const VELK::Point_row& row) { read.emplace_back(row.x, row.y); }, {}, progress);
    if (result.ok())
        points.splice(points.end(), read);
    return result;
}

bool save_points(const QString& path, const Point_list& points, const VELK::Point_file_layout& layout, QString& error)
{
    const bool saved = write_in_blocks(
        path,
        [&](std::string& text, const std::function<bool()>& put_when_full) {
            if (layout.byte_order_mark)
                text += "\xEF\xBB\xBF";
            if (!layout.header.empty()) {
                text += layout.header;
                VELK::append_line_end(text, layout);
            }
            for (const Point& p : points) {
                VELK::append_point(text, VELK::Point_xy{p.x(), p.y()}, layout);
                if (!put_when_full())
                    return false;
            }
            return true;
        },
        error);
    if (!saved)
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        remember_form(path, st, format_of(layout));
    return true;
}
