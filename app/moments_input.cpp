/*
 * Reads a whole text from a file or an already open stream into memory, refusing one with too many
 * bytes or lines. A path of "-" picks the stream. Both readers take blocks of up to 64 KiB and
 * test the byte limit before a block is kept; the lines are counted afterwards. The caller's text
 * is assigned once all of that has passed, so a failure sets error and leaves text as it was.
 */
#include "app/moments_input.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno, so it has to run before another call can change it.
QString cause() { return QString::fromLocal8Bit(std::strerror(errno)); }

QString too_large(const QString& what)
{
    return QStringLiteral("%1: too large (more than %2 bytes)").arg(what).arg(max_moments_bytes);
}

bool read_stream(std::FILE* stream, std::string& text, QString& error)
{
    std::string data;
    char block[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, stream);
        // Tested before the append, so data cannot pass the limit: 4096 full blocks make exactly
        // 268435456 bytes and are accepted, one byte more is refused.
        if (data.size() + n > max_moments_bytes) {
            error = too_large(QStringLiteral("standard input"));
            return false;
        }
        data.append(block, n);
        // fread gives a short block only at the end of the stream or on an error; ferror tells the
        // two apart.
        if (n < sizeof block) {
            if (std::ferror(stream)) {
                error = QStringLiteral("standard input: read error");
                return false;
            }
            break;
        }
    }
    text = std::move(data);
    return true;
}

bool read_file(const QString& path, std::string& text, QString& error)
{
    // Opened without waiting (a FIFO without a writer would hold the
    // program), then refused unless it is a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? QStringLiteral("%1: no such file").arg(path)
                                : QStringLiteral("%1: %2").arg(path, cause());
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = QStringLiteral("%1: not a regular file").arg(path);
        return false;
    }
    if (std::size_t(st.st_size) > max_moments_bytes) {
        ::close(fd);
        error = too_large(path);
        return false;
    }
    std::string data;
    // Comes after the size check, which bounds what is reserved here.
    data.reserve(std::size_t(st.st_size));
    char block[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        // A signal came before any byte was read, so the read is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The message is built before the close, which may change errno.
            error = QStringLiteral("%1: %2").arg(path, cause());
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        // In case the file grew.
        if (data.size() + std::size_t(n) > max_moments_bytes) {
            ::close(fd);
            error = too_large(path);
            return false;
        }
        data.append(block, std::size_t(n));
    }
    ::close(fd);
    text = std::move(data);
    return true;
}

// Whether text has at most max_moments_lines lines; else error says so.
bool lines_within_bound(const std::string& text, const QString& what, QString& error)
{
    std::size_t lines = 0;
    for (const char *p = text.data(), *end = p + text.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))); ++p)
        if (++lines > max_moments_lines) {
            error = QStringLiteral("%1: too many lines (more than %2)").arg(what).arg(max_moments_lines);
            return false;
        }
    return true;
}

} // namespace

bool read_moments_input(const QString& path, std::FILE* stream, std::string& text, QString& error)
{
    const bool from_stream = path == QLatin1String("-");
    std::string data;
    if (!(from_stream ? read_stream(stream, data, error) : read_file(path, data, error)))
        return false;
    if (!lines_within_bound(data, from_stream ? QStringLiteral("standard input") : path, error))
        return false;
    text = std::move(data);
    return true;
}
